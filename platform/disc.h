#pragma once

#include <array>
#include <cstdint>
#include <string>

// The CD-ROM drive and its data disc. A configured host directory stands for the disc in the drive:
// KORVALD_DISC_DIR names it, KORVALD_DISC_LABEL gives the disc's volume label and KORVALD_DISC_DRIVE
// the drive letter (D when unset). The drive exists whenever a disc directory is configured; it is
// not ready while that directory is missing (the disc taken out). Tests switch the directory to play a
// disc change.

namespace platform {

// Points the CD-ROM drive at another directory with another label; an empty directory removes the
// drive altogether (a machine without CD-ROM drive).
void SetDiscDirectory(const std::string& host_directory, const std::string& volume_label,
                      char drive_letter = 'D');

// The drive numbers (0 = A) of the CD-ROM drives, as the CD-ROM extensions report them: the first byte
// is the disc drive, or 0 when there is none; the rest are 0.
std::array<uint8_t, 26> CdDriveNumbers();

// The volume label of the disc in the drive; false when the drive is no CD-ROM drive or not ready.
bool DiscVolumeLabel(int drive, std::string& label);

}  // namespace platform
