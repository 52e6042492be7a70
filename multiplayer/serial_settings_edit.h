#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/multiplayer_settings.h"

// What the serial settings dialog edits, without its screen: a copy of one SerialSettings with its
// four choice lists (port, IRQ, baud, call-waiting prefix), the typed fields beside them, the
// init-string list and the dial method. The copy goes back only when the player confirms and the
// port check passes.

constexpr int32_t kPortRows = 5, kIrqRows = 5, kBaudRows = 5, kCallWaitRows = 4;
constexpr int32_t kCustomPortRow = 4, kCustomIrqRow = 4, kCustomCallWaitRow = 3;

namespace serial_settings_text {
constexpr int32_t kBadComName = 701;
constexpr int32_t kPortUnusable = 702;
constexpr int32_t kIrqTaken = 703;
}  // namespace serial_settings_text

// The row texts as the dialog shows them.
extern const char* const kPortRowNames[kPortRows];
extern const uint16_t kPortRowAddresses[kPortRows - 1];
extern const char* const kIrqRowNames[kIrqRows];
extern const int32_t kIrqRowValues[kIrqRows - 1];
extern const int32_t kBaudRowValues[kBaudRows];
extern const char* const kCallWaitPrefixes[kCallWaitRows - 1];

class SerialSettingsEdit {
  public:
    // Opens on a copy: no port gives COM2, no IRQ 3, no baud 9600.
    explicit SerialSettingsEdit(const SerialSettings& settings);

    // The rows and fields as they stand.
    int32_t PortRow() const { return port_row_; }
    int32_t IrqRow() const { return irq_row_; }
    int32_t BaudRow() const { return baud_row_; }
    int32_t CallWaitRow() const { return call_wait_row_; }
    const std::string& PortField() const { return port_field_; }
    const std::string& IrqField() const { return irq_field_; }
    const std::string& BaudField() const { return baud_field_; }
    const std::string& CallWaitField() const { return call_wait_field_; }
    const std::string& CustomPortRow() const { return custom_port_; }
    const std::string& CustomIrqRow() const { return custom_irq_; }
    const std::string& CustomCallWaitRow() const { return custom_call_wait_; }
    int32_t InitIndex() const { return init_index_; }
    uint8_t DialMethod() const { return copy_.dial_method; }

    // Enter in the port field with the typed text: 0, or text 701 for "COM" and a digit other than 1
    // to 4 (the field keeps the focus).
    int32_t PortEntered(const char* typed);
    void ChoosePortRow(int32_t row);
    void IrqEntered(const char* typed);
    void ChooseIrqRow(int32_t row);
    void BaudEntered(const char* typed);
    void ChooseBaudRow(int32_t row);
    void CallWaitEntered(const char* typed);
    void ChooseCallWaitRow(int32_t row);
    // The init strings: sorted, the index kept valid (-1 for an empty list).
    void ChooseInitString(int32_t index);
    // Appends the typed string, upper case, at most 40 characters, and selects it.
    void AddInitString(const char* typed);
    void DeleteInitString();
    void SetDialMethod(uint8_t method) { copy_.dial_method = method ? 1 : 0; }

    // The port, IRQ and baud fields as the player left them, typed into without Enter: the copy is
    // built from what they show.
    void FieldsShown(const char* port, const char* irq, const char* baud);
    // The copy built from the rows and fields.
    SerialSettings Built() const;

  private:
    void ShowPort();
    void RefreshInitStrings();

    SerialSettings copy_;
    int32_t port_row_ = 1, irq_row_ = 1, baud_row_ = 0, call_wait_row_ = 3;
    int32_t init_index_ = -1;
    std::string port_field_, irq_field_, baud_field_, call_wait_field_;
    std::string custom_port_, custom_irq_, custom_call_wait_;
};

// The init-string list sorted by bytes and the index kept in range: -1 when the list is empty or the
// index is below -1, 0 when it is beyond the last row.
int32_t RefreshInitStringIndex(std::vector<std::string>& list, int32_t index);

// The phone book: sorted by name, then by number (bytes); each row's text; the index to call kept
// valid.
bool ComparePhoneEntries(const PhoneBookEntry& a, const PhoneBookEntry& b);
// "%s\t%s\t[%s]" with text `default_text` for an entry without its own baud, else "%s\t%s\t%d".
std::string PhoneBookRowText(const PhoneBookEntry& entry, const char* default_text);
// An entry that uses the default settings: port 0, IRQ -1, baud -1, tone, init string 0, call
// waiting 3, no call-waiting string.
PhoneBookEntry NewPhoneBookEntry(const char* name, const char* number);
bool HasOwnSettings(const SerialSettings& settings);

class PhoneBook {
  public:
    PhoneBook(std::vector<PhoneBookEntry>& entries, int32_t& index) : entries_(entries), index_(index) {}

    // Sorts the book and keeps the index valid; the number the field shows.
    std::string Refresh();
    void Select(int32_t row);
    // Adds an entry and selects it.
    void Add(const PhoneBookEntry& entry);
    void Replace(int32_t row, const PhoneBookEntry& entry);
    void DeleteSelected();
    // Call with the number typed: false (the dialog stays) for an empty number with no entry chosen;
    // a number that is not the chosen entry's becomes a new entry "NONAME".
    bool Call(const char* typed);
    bool Changed() const { return changed_; }
    int32_t Index() const { return index_; }

  private:
    std::vector<PhoneBookEntry>& entries_;
    int32_t& index_;
    bool changed_ = false;
};
