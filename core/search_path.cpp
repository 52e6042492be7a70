/*
 * Keeps a linked list of directory prefixes and resolves file names against it. SetSearchPath
 * splits a list and appends its usable entries; SearchPathFile::SetName tries the plain name
 * first, then the prefixes in order, and leaves the first name found stored in the base file.
 * Opening by name and retrying after an error both go through SetName. The list is shared by all
 * file objects, so it must be filled before a name that depends on it is set.
 */
#include "core/search_path.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/disc.h"

namespace {

std::unique_ptr<SearchPathEntry> search_path_head;

constexpr int kEntryCapacity = sizeof(SearchPathEntry::prefix);
constexpr int kPathNameCapacity = 144;

void AppendEntry(const char* prefix) {
    auto entry = std::make_unique<SearchPathEntry>();
    std::snprintf(entry->prefix, kEntryCapacity, "%s", prefix);
    // Walking the links instead of the entries lets an empty list take its first entry without a
    // special case. Appending at the tail keeps the order in which prefixes are tried.
    std::unique_ptr<SearchPathEntry>* tail = &search_path_head;
    while (*tail) tail = &(*tail)->next;
    *tail = std::move(entry);
}

}  // namespace

const SearchPathEntry* SearchPathHead() { return search_path_head.get(); }

void ClearSearchPath() { search_path_head.reset(); }

bool DriveReady(int drive) { return platform::DosDriveReady(drive); }

int CdDriveList::CdDrivesRead() {
    drives_ = platform::CdDriveNumbers();
    return drives_[0];
}

int FirstCdDrive() {
    CdDriveList list;
    return list.CdDrivesRead();
}

int SetSearchPath(const char* list) {
    if (!list) return 0;
    bool added = false;
    bool last_was_missing_cd = false;
    bool cd_not_ready = false;
    const char* cursor = list;
    for (;;) {
        const char* end = std::strchr(cursor, ';');
        const size_t length = end ? static_cast<size_t>(end - cursor) : std::strlen(cursor);
        // Room for the entry, a backslash that may be appended and the terminator.
        if (length > 0 && length + 2 <= static_cast<size_t>(kEntryCapacity)) {
            char entry[kEntryCapacity];
            std::memcpy(entry, cursor, length);
            entry[length] = '\0';
            if (entry[length - 1] != ':' && entry[length - 1] != '\\') std::strcat(entry, "\\");
            bool keep = true;
            // Each entry that fits clears the mark, so a later one can lift the result 1: without
            // a CD-ROM drive "?:\A;C:\B" gives 0, but "C:\B;?:\A" gives 1.
            last_was_missing_cd = false;
            if (entry[0] == '?' && entry[1] == ':') {
                const int drive = FirstCdDrive();
                const bool ready = drive != 0 && DriveReady(drive);
                if (!ready) {
                    keep = false;
                    if (drive == 0)
                        last_was_missing_cd = true;
                    else
                        cd_not_ready = true;
                } else {
                    // Drive numbers count from 0 = A, so drive 3 turns "?:\DATA\" into "D:\DATA\".
                    entry[0] = static_cast<char>('A' + drive);
                }
            }
            if (keep) {
                AppendEntry(entry);
                added = true;
            }
        }
        if (!end) break;
        cursor = end + 1;
    }
    if (last_was_missing_cd || !added) return 1;
    return cd_not_ready ? 2 : 0;
}

SearchPathFile::SearchPathFile(const char* name) { SearchPathFile::SetName(name); }

const char* SearchPathFile::SetName(const char* new_name) {
    if (!new_name) return DosFile::SetName(nullptr);
    const std::string name = new_name;  // the argument may be the name stored now
    DosFile::SetName(name.c_str());
    if ((search_flags_ & kSearchOff) || !search_path_head || DosFile::IsAvailable(false)) {
        return FileName();
    }
    for (const SearchPathEntry* entry = search_path_head.get(); entry; entry = entry->next.get()) {
        char path[kPathNameCapacity];
        const int written = std::snprintf(path, kPathNameCapacity, "%s%s", entry->prefix, name.c_str());
        // Prefix and name together may have at most 143 characters; a longer path is passed over,
        // since a truncated one could name a different file.
        if (written < 0 || written >= kPathNameCapacity) continue;
        DosFile::SetName(path);
        if (DosFile::IsAvailable(false)) return FileName();
    }
    // The loop leaves the last path it tried in the base file, so the plain name has to be put
    // back.
    DosFile::SetName(name.c_str());
    return FileName();
}

bool SearchPathFile::Open(const char* name, FileRights rights) {
    Close();
    if (!name) {
        Error(FileErrorCode::NoSuchFile, false, nullptr);
        return false;
    }
    SetName(name);
    return Open(rights);
}

bool SearchPathFile::Open(FileRights rights) { return DosFile::Open(rights); }

bool SearchPathFile::Error(FileErrorCode code, bool retry, const char* name) {
    if (!DosFile::Error(code, retry, name)) return false;
    // A name found nowhere is stored as it was passed, so searching it again is the first search once
    // more; a name found on the search path stays as it is when the file is still not there.
    if (FileName()) SetName(FileName());
    return true;
}
