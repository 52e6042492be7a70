/*
 * Keeps one record of the CD-ROM drive, filled from the settings on first use, and answers the
 * drive and label queries from it. A disc change also rewrites the drive's root directory, so file
 * names and these answers follow the same disc.
 */
#include "platform/disc.h"

#include <cctype>

#include "platform/dos_files.h"
#include "platform/settings.h"

namespace platform {
namespace {

struct DiscDrive {
    int drive = -1;  // -1: no CD-ROM drive
    std::string label;
};

int DriveOf(char letter) {
    const int upper = std::toupper(static_cast<unsigned char>(letter));
    return (upper >= 'A' && upper <= 'Z') ? upper - 'A' : -1;
}

DiscDrive& Disc() {
    static DiscDrive disc = [] {
        DiscDrive initial;
        if (!Setting("DISC_DIR").empty()) {
            initial.drive = DriveOf(Setting("DISC_DRIVE", "D")[0]);
            initial.label = Setting("DISC_LABEL");
        }
        return initial;
    }();
    return disc;
}

}  // namespace

void SetDiscDirectory(const std::string& host_directory, const std::string& volume_label, char drive_letter) {
    DiscDrive& disc = Disc();
    // The old letter loses its root first: a disc moved from D to E leaves nothing behind at D.
    if (disc.drive >= 0) SetDriveRoot(disc.drive, "");
    disc.drive = host_directory.empty() ? -1 : DriveOf(drive_letter);
    disc.label = volume_label;
    if (disc.drive >= 0) SetDriveRoot(disc.drive, host_directory);
}

std::array<uint8_t, 26> CdDriveNumbers() {
    std::array<uint8_t, 26> drives{};
    if (Disc().drive >= 0) drives[0] = static_cast<uint8_t>(Disc().drive);
    return drives;
}

bool DiscVolumeLabel(int drive, std::string& label) {
    // A missing disc directory fails the readiness test, and label then keeps its old value.
    if (drive < 0 || drive != Disc().drive || !DosDriveReady(drive)) return false;
    label = Disc().label;
    return true;
}

}  // namespace platform
