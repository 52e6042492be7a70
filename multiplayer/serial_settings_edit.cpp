/*
 * Turns serial port settings into the rows and text fields of an edit dialog and back, and keeps a
 * sorted phone book. The constructor maps a copy of the settings to rows; the Choose and Entered
 * methods keep row, field and remembered custom text in step; Built makes new settings from them.
 * FieldsShown has to run before Built if text was typed without Enter. The init strings sit in a
 * list outside the copy, so adding or deleting one takes effect at once. The phone book works
 * directly on the vector and index it was given by reference.
 */
#include "multiplayer/serial_settings_edit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/serial_link.h"

const char* const kPortRowNames[kPortRows] = {"COM1 - 3F8", "COM2 - 2F8", "COM3 - 3E8", "COM4 - 2E8",
                                              "CUSTOM - ????"};
// One entry shorter than the row names: the custom row has no address, so test for it before
// indexing. The IRQ values and call-waiting prefixes follow the same rule.
const uint16_t kPortRowAddresses[kPortRows - 1] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
const char* const kIrqRowNames[kIrqRows] = {"2 / 9", "3 - [COM2 & 4]", "4 - [COM1 & 3]", "5", "CUSTOM - ??"};
const int32_t kIrqRowValues[kIrqRows - 1] = {2, 3, 4, 5};
const int32_t kBaudRowValues[kBaudRows] = {9600, 14400, 19200, 28800, 38400};
const char* const kCallWaitPrefixes[kCallWaitRows - 1] = {"*70,", "70#,", "1170,"};

namespace {

constexpr const char* kNoCustomPort = "????";
constexpr const char* kNoCustomIrq = "??";
// The usual IRQ row of each COM row: COM1 and COM3 on line 4, COM2 and COM4 on line 3.
constexpr int32_t kUsualIrqRow[kPortRows - 1] = {2, 1, 2, 1};

std::string Upper(const char* text) {
    std::string out = text ? text : "";
    // The cast to unsigned char matters: toupper is undefined for negative values, which a plain
    // char above 127 can be.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A row's name: its text up to the first blank.
std::string RowName(const char* row) {
    const char* blank = std::strchr(row, ' ');
    return blank ? std::string(row, static_cast<size_t>(blank - row)) : std::string(row);
}

std::string ComName(int32_t row) { return "COM" + std::to_string(row + 1); }

std::string Cut(const std::string& text, size_t most) {
    return text.size() > most ? text.substr(0, most) : text;
}

}  // namespace

SerialSettingsEdit::SerialSettingsEdit(const SerialSettings& settings) : copy_(settings) {
    if (copy_.port == 0) copy_.port = 0x2F8;
    if (copy_.irq == -1) copy_.irq = 3;
    if (copy_.baud == -1) copy_.baud = 9600;
    custom_port_ = kNoCustomPort;
    custom_irq_ = kNoCustomIrq;

    const int number = SerialPortNumber(static_cast<uint16_t>(copy_.port));
    // Numbers 0 to 3 are the COM rows. Any other port becomes the custom row with its address in
    // hex, so 0x2A0 shows as "2a0".
    if (number < kPortRows - 1) {
        port_row_ = number;
        port_field_ = ComName(number);
    } else {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(copy_.port));
        port_row_ = kCustomPortRow;
        port_field_ = hex;
        custom_port_ = hex;
    }
    // Starts at the custom row and moves only on a match: IRQ 5 gives row 3, while IRQ 7 stays
    // custom with "7" as its text.
    irq_row_ = kCustomIrqRow;
    for (int32_t row = 0; row < kIrqRows - 1; ++row) {
        if (kIrqRowValues[row] == copy_.irq) irq_row_ = row;
    }
    irq_field_ = std::to_string(copy_.irq);
    if (irq_row_ == kCustomIrqRow) custom_irq_ = irq_field_;
    baud_field_ = std::to_string(copy_.baud);
    // There is no custom baud row, so the last row stands in for an unlisted rate. A rate of 57600
    // selects the 38400 row, but the field still shows 57600 and Built reads the field.
    baud_row_ = kBaudRows - 1;
    for (int32_t row = 0; row < kBaudRows - 1; ++row) {
        if (kBaudRowValues[row] == copy_.baud) baud_row_ = row;
    }
    init_index_ = RefreshInitStringIndex(InitStringList, copy_.init_string_index);
    call_wait_row_ = std::clamp(copy_.call_wait_index, 0, kCallWaitRows - 1);
    custom_call_wait_ = Cut(copy_.call_wait_string, sizeof copy_.call_wait_string - 1);
    call_wait_field_ =
        call_wait_row_ == kCustomCallWaitRow ? custom_call_wait_ : kCallWaitPrefixes[call_wait_row_];
}

// On a listed row the typed text is dropped and the field gets the row's name back. On the custom
// row the text is tried as a known address, then as a COM name, and is otherwise kept as the
// custom port. Typing "3f8" selects COM1 and "COM3" selects row 2; neither changes the IRQ, unlike
// ChoosePortRow.
int32_t SerialSettingsEdit::PortEntered(const char* typed) {
    if (port_row_ != kCustomPortRow) {
        port_field_ = RowName(kPortRowNames[port_row_]);
        return 0;
    }
    const std::string text = Upper(typed);
    for (int32_t row = 0; row < kPortRows - 1; ++row) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", kPortRowAddresses[row]);
        if (text == hex) {
            port_row_ = row;
            port_field_ = ComName(row);
            return 0;
        }
    }
    if (text.rfind("COM", 0) == 0) {
        // "COM" with nothing after it gives digit 0, which fails the range test below. The error
        // return leaves row and field as they were.
        const char digit = text.size() > 3 ? text[3] : 0;
        if (digit < '1' || digit > '4') return serial_settings_text::kBadComName;
        port_row_ = digit - '1';
        port_field_ = ComName(port_row_);
        return 0;
    }
    custom_port_ = typed ? typed : "";
    port_field_ = custom_port_;
    return 0;
}

void SerialSettingsEdit::ChoosePortRow(int32_t row) {
    // Choosing the current row again does nothing, so an IRQ the player has changed since is not
    // reset.
    if (row < 0 || row >= kPortRows || row == port_row_) return;
    port_row_ = row;
    if (row == kCustomPortRow) {
        port_field_ = custom_port_ == kNoCustomPort ? "" : custom_port_;
        return;
    }
    port_field_ = ComName(row);
    irq_row_ = kUsualIrqRow[row];
    irq_field_ = std::to_string(kIrqRowValues[irq_row_]);
}

void SerialSettingsEdit::IrqEntered(const char* typed) {
    if (irq_row_ == kCustomIrqRow) {
        custom_irq_ = typed ? typed : "";
        irq_field_ = custom_irq_;
        return;
    }
    // On a listed row the typed text is dropped: "3 - [COM2 & 4]" is cut at its first blank and
    // the field shows "3".
    irq_field_ = RowName(kIrqRowNames[irq_row_]);
}

void SerialSettingsEdit::ChooseIrqRow(int32_t row) {
    if (row < 0 || row >= kIrqRows || row == irq_row_) return;
    irq_row_ = row;
    if (row == kCustomIrqRow) {
        irq_field_ = custom_irq_ == kNoCustomIrq ? "" : custom_irq_;
    } else {
        irq_field_ = std::to_string(kIrqRowValues[row]);
    }
}

// Enter puts the chosen row's rate back into the field, whatever was typed.
void SerialSettingsEdit::BaudEntered(const char*) { baud_field_ = std::to_string(kBaudRowValues[baud_row_]); }

void SerialSettingsEdit::ChooseBaudRow(int32_t row) {
    if (row < 0 || row >= kBaudRows || row == baud_row_) return;
    baud_row_ = row;
    baud_field_ = std::to_string(kBaudRowValues[row]);
}

void SerialSettingsEdit::CallWaitEntered(const char* typed) {
    // The fixed prefixes cannot be edited; only the custom row accepts text.
    if (call_wait_row_ != kCustomCallWaitRow) return;
    custom_call_wait_ = Cut(typed ? typed : "", sizeof copy_.call_wait_string - 1);
    call_wait_field_ = custom_call_wait_;
}

void SerialSettingsEdit::ChooseCallWaitRow(int32_t row) {
    if (row < 0 || row >= kCallWaitRows || row == call_wait_row_) return;
    call_wait_row_ = row;
    call_wait_field_ = row == kCustomCallWaitRow ? custom_call_wait_ : kCallWaitPrefixes[row];
}

void SerialSettingsEdit::ChooseInitString(int32_t index) {
    init_index_ = RefreshInitStringIndex(InitStringList, index);
}

void SerialSettingsEdit::AddInitString(const char* typed) {
    const std::string text = Cut(Upper(typed), kInitStringMax);
    InitStringList.push_back(text);
    std::sort(InitStringList.begin(), InitStringList.end());
    // Sorting may have moved the new string, so it is looked up by value. With duplicates the
    // first equal one is selected, which reads the same.
    const auto at = std::find(InitStringList.begin(), InitStringList.end(), text);
    init_index_ = RefreshInitStringIndex(InitStringList, static_cast<int32_t>(at - InitStringList.begin()));
}

void SerialSettingsEdit::DeleteInitString() {
    if (init_index_ < 0 || init_index_ >= static_cast<int32_t>(InitStringList.size())) return;
    InitStringList.erase(InitStringList.begin() + init_index_);
    // The index now points at the string that followed the deleted one. Deleting the last row
    // selects row 0, and emptying the list gives -1.
    init_index_ = RefreshInitStringIndex(InitStringList, init_index_);
}

void SerialSettingsEdit::FieldsShown(const char* port, const char* irq, const char* baud) {
    port_field_ = port ? port : "";
    irq_field_ = irq ? irq : "";
    baud_field_ = baud ? baud : "";
}

SerialSettings SerialSettingsEdit::Built() const {
    SerialSettings built = copy_;
    // A listed row supplies its address and ignores the field. The custom field is read as hex, so
    // "3e8" gives 1000 decimal; text without leading hex digits gives 0.
    built.port = port_row_ == kCustomPortRow
                     ? static_cast<int32_t>(std::strtol(port_field_.c_str(), nullptr, 16))
                     : kPortRowAddresses[port_row_];
    built.irq = irq_row_ == kCustomIrqRow ? std::atoi(irq_field_.c_str()) : kIrqRowValues[irq_row_];
    // Baud comes from the field and not from the row, so a typed or unlisted rate survives.
    built.baud = std::atoi(baud_field_.c_str());
    built.init_string_index = init_index_;
    built.call_wait_index = call_wait_row_;
    // The custom prefix is stored whichever row is chosen, so it is still there when the player
    // returns to the custom row.
    std::snprintf(built.call_wait_string, sizeof built.call_wait_string, "%s", custom_call_wait_.c_str());
    return built;
}

// The index is a row number and does not follow its string when the sort moves it. An index of -1
// in a filled list stays -1, meaning none is chosen.
int32_t RefreshInitStringIndex(std::vector<std::string>& list, int32_t index) {
    std::sort(list.begin(), list.end());
    if (list.empty() || index < -1) return -1;
    if (index >= static_cast<int32_t>(list.size())) return 0;
    return index;
}

// ---------------------------------------------------------------------------------------------------

bool ComparePhoneEntries(const PhoneBookEntry& a, const PhoneBookEntry& b) {
    const int names = std::strcmp(a.name, b.name);
    if (names != 0) return names < 0;
    return std::strcmp(a.number, b.number) < 0;
}

std::string PhoneBookRowText(const PhoneBookEntry& entry, const char* default_text) {
    char name[kPhoneFieldSize];
    std::snprintf(name, sizeof name, "%s", entry.name[0] ? entry.name : " ");
    char number[kPhoneFieldSize];
    if (!entry.number[0]) {
        std::snprintf(number, sizeof number, " ");
    } else if (std::strlen(entry.number) > 13) {
        std::snprintf(number, sizeof number, "%.12s...", entry.number);
    } else {
        std::snprintf(number, sizeof number, "%s", entry.number);
    }
    char row[96];
    if (entry.settings.baud == -1) {
        std::snprintf(row, sizeof row, "%s\t%s\t[%s]", name, number, default_text ? default_text : "");
    } else {
        std::snprintf(row, sizeof row, "%s\t%s\t%d", name, number, static_cast<int>(entry.settings.baud));
    }
    return row;
}

// Fills only the two texts, cut to their fields; the settings keep the defaults of the entry type.
PhoneBookEntry NewPhoneBookEntry(const char* name, const char* number) {
    PhoneBookEntry entry;
    std::snprintf(entry.name, sizeof entry.name, "%s", name ? name : "");
    std::snprintf(entry.number, sizeof entry.number, "%s", number ? number : "");
    return entry;
}

// All three values must be set; a single default among them makes the whole entry count as using
// the default settings.
bool HasOwnSettings(const SerialSettings& settings) {
    return settings.port != 0 && settings.irq != -1 && settings.baud != -1;
}

std::string PhoneBook::Refresh() {
    std::stable_sort(entries_.begin(), entries_.end(), ComparePhoneEntries);
    const int32_t count = static_cast<int32_t>(entries_.size());
    // The empty book is handled first: otherwise an index of 0 would be kept at 0 by the next test
    // and an entry read that does not exist.
    if (count == 0 || index_ < -1) index_ = -1;
    if (index_ >= count) index_ = 0;
    return index_ >= 0 ? entries_[static_cast<size_t>(index_)].number : "";
}

void PhoneBook::Select(int32_t row) {
    if (row >= 0 && row < static_cast<int32_t>(entries_.size())) index_ = row;
}

// Sorts and finds the entry again by its place in memory order after the sort.
void PhoneBook::Add(const PhoneBookEntry& entry) {
    entries_.push_back(entry);
    const size_t added = entries_.size() - 1;
    std::vector<size_t> order(entries_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts positions instead of entries so the new one can be followed. Adding "Bo" to "Al" and
    // "Cy" gives the order 0, 2, 1, and position 2 lands in row 1, which becomes the index. An
    // exact duplicate goes after the older one because the sort is stable.
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return ComparePhoneEntries(entries_[a], entries_[b]); });
    std::vector<PhoneBookEntry> sorted;
    sorted.reserve(entries_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(entries_[order[i]]);
        if (order[i] == added) index_ = static_cast<int32_t>(i);
    }
    entries_ = std::move(sorted);
    changed_ = true;
}

void PhoneBook::Replace(int32_t row, const PhoneBookEntry& entry) {
    if (row < 0 || row >= static_cast<int32_t>(entries_.size())) return;
    // The entry passed in must not be an element of this book, since the erase would shift or
    // destroy it before Add copies it.
    entries_.erase(entries_.begin() + row);
    Add(entry);
}

void PhoneBook::DeleteSelected() {
    if (index_ < 0 || index_ >= static_cast<int32_t>(entries_.size())) return;
    entries_.erase(entries_.begin() + index_);
    // Brings the index back into range: deleting row 2 of three leaves two entries and selects row
    // 0.
    Refresh();
    changed_ = true;
}

bool PhoneBook::Call(const char* typed) {
    const bool chosen = index_ >= 0 && index_ < static_cast<int32_t>(entries_.size());
    // Comes before the empty test, so a chosen entry with an empty number is accepted when the
    // field is empty too. The typed text must not be null.
    if (chosen && std::strcmp(typed, entries_[static_cast<size_t>(index_)].number) == 0) return true;
    if (!typed[0]) return false;
    char number[kPhoneFieldSize];
    std::snprintf(number, sizeof number, "%s", typed);
    for (char* c = number; *c; ++c) {
        if (*c == '|') *c = ' ';
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    // Add selects the new entry, so after a true result the index names the entry to call in
    // either case.
    Add(NewPhoneBookEntry("NONAME", number));
    return true;
}
