/*
 * Tests the values behind a serial settings dialog, the port check made on confirm, the phone book
 * and the text fields of a setup packet. A dialog test builds an edit from a settings record,
 * feeds it row choices or typed text, then reads back the row and field shown or the copy from
 * Built. The edit also works on the shared InitStringList, so the fixture refills that list before
 * a test and clears it afterwards. The phone book changes a vector and an index that the caller
 * owns, and its tests read the results there.
 */
#include "multiplayer/serial_settings_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "multiplayer/serial_packet.h"
#include "net/serial_link.h"
#include "platform/serial_port.h"
#include "platform/settings.h"

namespace {

class SerialSettingsEditTest : public testing::Test {
  protected:
    // The strings go in out of order, so a test can see that building an edit sorts the shared
    // list.
    void SetUp() override { InitStringList = {"ATZ", "AT&F"}; }
    void TearDown() override {
        InitStringList.clear();
        for (const char* name : {"COM1", "COM3", "MOUSE_IRQ"}) platform::SetSetting(name, "");
    }
};

TEST_F(SerialSettingsEditTest, SettingsWithoutAPortOpenOnCom2Irq3And9600) {
    // The braces matter: with parentheses around SerialSettings() this line would declare a
    // function. Being const does not stop the construction from reordering InitStringList, which
    // lies outside the object.
    const SerialSettingsEdit edit{SerialSettings()};
    EXPECT_EQ(edit.PortRow(), 1);
    EXPECT_EQ(edit.PortField(), "COM2");
    EXPECT_EQ(edit.IrqRow(), 1);
    EXPECT_EQ(edit.IrqField(), "3");
    EXPECT_EQ(edit.BaudRow(), 0);
    EXPECT_EQ(edit.BaudField(), "9600");
    // The init strings are sorted: AT&F before ATZ.
    EXPECT_EQ(InitStringList, (std::vector<std::string>{"AT&F", "ATZ"}));
    const SerialSettings built = edit.Built();
    EXPECT_EQ(built.port, 0x2F8);
    EXPECT_EQ(built.irq, 3);
    EXPECT_EQ(built.baud, 9600);
}

TEST_F(SerialSettingsEditTest, UnknownValuesShowInTheCustomRows) {
    SerialSettings settings;
    settings.port = 0x2A0;
    settings.irq = 7;
    settings.baud = 57600;
    const SerialSettingsEdit edit(settings);
    EXPECT_EQ(edit.PortRow(), kCustomPortRow);
    // A port shows as lower-case hex without a prefix, an IRQ as decimal.
    EXPECT_EQ(edit.PortField(), "2a0");
    EXPECT_EQ(edit.CustomPortRow(), "2a0");
    EXPECT_EQ(edit.IrqRow(), kCustomIrqRow);
    EXPECT_EQ(edit.CustomIrqRow(), "7");
    EXPECT_EQ(edit.BaudRow(), 4);  // any other rate chooses the last row
    EXPECT_EQ(edit.Built().port, 0x2A0);
    EXPECT_EQ(edit.Built().irq, 7);
}

// The confirm builds the copy from the fields as they show: the baud field always, the port and IRQ
// fields on their custom rows only (a COM or IRQ row keeps its own value).
TEST_F(SerialSettingsEditTest, TheConfirmReadsTheFieldsAsTyped) {
    SerialSettings custom;
    custom.port = 0x2A0;
    custom.irq = 7;
    custom.baud = 9600;
    // The first case reads "2b0" as hex, giving 0x2B0, and "10" as decimal. The second starts on
    // the COM2 and IRQ 3 rows, so the same typed port and IRQ are ignored and just the baud
    // changes. In the third, empty fields build zeros; the starting 0x2A0, 7 and 9600 do not
    // survive.
    const struct {
        SerialSettings settings;
        const char *port, *irq, *baud;
        int32_t built_port, built_irq, built_baud;
    } cases[] = {
        {custom, "2b0", "10", "2400", 0x2B0, 10, 2400},
        {SerialSettings(), "2b0", "10", "19200", 0x2F8, 3, 19200},
        {custom, "", "", "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " " + c.irq + " " + c.baud);
        SerialSettingsEdit edit(c.settings);
        edit.FieldsShown(c.port, c.irq, c.baud);
        const SerialSettings built = edit.Built();
        EXPECT_EQ(built.port, c.built_port);
        EXPECT_EQ(built.irq, c.built_irq);
        EXPECT_EQ(built.baud, c.built_baud);
    }
}

TEST_F(SerialSettingsEditTest, TypedCustomPorts) {
    // A typed address or name is matched to a COM row without regard to case: "3e8" is COM3's
    // address, so it moves to row 2 and shows the name. "COM7" and "COM" match no row, return 701
    // and leave the custom row with an emptied field. "330" matches no row either, but is accepted
    // as a custom address.
    const struct {
        const char* typed;
        int32_t result;
        int32_t row;
        const char* field;
    } cases[] = {
        {"3e8", 0, 2, "COM3"}, {"2F8", 0, 1, "COM2"}, {"com4", 0, 3, "COM4"},
        {"COM7", 701, 4, ""},  {"COM", 701, 4, ""},   {"330", 0, 4, "330"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SerialSettingsEdit edit{SerialSettings()};
        edit.ChoosePortRow(kCustomPortRow);
        EXPECT_EQ(edit.PortEntered(c.typed), c.result);
        EXPECT_EQ(edit.PortRow(), c.row);
        EXPECT_EQ(edit.PortField(), c.field);
    }
}

TEST_F(SerialSettingsEditTest, AComRowBringsItsUsualIrq) {
    SerialSettingsEdit edit{SerialSettings()};
    edit.ChoosePortRow(0);
    EXPECT_EQ(edit.PortField(), "COM1");
    // Row and IRQ number differ: row 1 is IRQ 3 and row 2 is IRQ 4, so choosing COM1 moves this
    // from row 1 to row 2.
    EXPECT_EQ(edit.IrqRow(), 2);
    EXPECT_EQ(edit.IrqField(), "4");
    edit.ChooseBaudRow(2);
    EXPECT_EQ(edit.BaudField(), "19200");
    edit.ChooseCallWaitRow(1);
    EXPECT_EQ(edit.CallWaitField(), "70#,");
    const SerialSettings built = edit.Built();
    EXPECT_EQ(built.port, 0x3F8);
    EXPECT_EQ(built.irq, 4);
    EXPECT_EQ(built.baud, 19200);
    // The copy carries the chosen row's index, not its text "70#,".
    EXPECT_EQ(built.call_wait_index, 1);
}

TEST_F(SerialSettingsEditTest, AnAddedInitStringIsSortedInUpperCaseAndChosen) {
    SerialSettingsEdit edit{SerialSettings()};
    edit.AddInitString("at&f1 e0 v1 s0=0 &c1 &d2 x4 m1 l1 q0 w2 b0 &k3");
    ASSERT_EQ(InitStringList.size(), 3u);
    // The 40 characters include the space after W2, which is not trimmed. The string sorts second
    // because "AT&F" is its prefix and '&' comes before 'Z'.
    EXPECT_EQ(InitStringList[1], "AT&F1 E0 V1 S0=0 &C1 &D2 X4 M1 L1 Q0 W2 ");  // cut at 40
    EXPECT_EQ(edit.InitIndex(), 1);
    // Deletes the chosen string; the add had chosen the new one, so the two original strings
    // remain.
    edit.DeleteInitString();
    EXPECT_EQ(InitStringList, (std::vector<std::string>{"AT&F", "ATZ"}));
}

// The confirm's check: an IRQ above 15 or a port that does not open refuses with 702, an IRQ the
// mouse or the system has with 703; the dialog stays open on both.
TEST_F(SerialSettingsEditTest, ThePortCheckOfTheConfirm) {
    platform::SetSetting("COM3", "pty");
    platform::SetSetting("MOUSE_IRQ", "5");
    SerialLink link(16, 16, 202, 0x1234);
    // The last case shows that 0x3E8 opens, so the three refusals on that port come from the IRQ
    // alone.
    const struct {
        uint16_t port;
        int irq;
        int check;
    } cases[] = {
        {0x3E8, 16, kPortUnusable}, {0x3F8, 4, kPortUnusable},  // no device on COM1
        {0x3E8, 5, kPortIrqTaken},  {0x3E8, 14, kPortIrqTaken}, {0x3E8, 4, kPortUsable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.irq);
        EXPECT_EQ(link.SerialPortCheck(c.port, c.irq, 9600), c.check);
    }
    // Leaves port 2, which is COM3 counted from zero, on address 0x3E8 and IRQ 4; TearDown resets
    // settings but makes no such call.
    platform::SetSerialPortHardware(2, 0x3E8, 4);
}

// ---------------------------------------------------------------------------------------------------

TEST(PhoneBook, SortedByNameThenNumberWithLongNumbersCut) {
    std::vector<PhoneBookEntry> entries = {NewPhoneBookEntry("ZED", "555"), NewPhoneBookEntry("AL", "9"),
                                           NewPhoneBookEntry("AL", "12345678901234"),
                                           NewPhoneBookEntry("", "")};
    // Set before the sort, so the rate must travel with its entry: "AL" with "9" ends up third and
    // still shows 19200.
    entries[1].settings.baud = 19200;
    int32_t index = 7;
    PhoneBook book(entries, index);
    book.Refresh();
    EXPECT_EQ(index, 0);  // beyond the last row
    std::vector<std::string> rows;
    for (const PhoneBookEntry& entry : entries) rows.push_back(PhoneBookRowText(entry, "DEF"));
    // Numbers compare as text, so "1234..." comes before "9". The 14-digit number is cut to 12
    // digits plus dots, and an empty name or number shows as one space.
    EXPECT_EQ(rows, (std::vector<std::string>{" \t \t[DEF]", "AL\t123456789012...\t[DEF]", "AL\t9\t19200",
                                              "ZED\t555\t[DEF]"}));
    // Thirteen characters still show whole; the cut starts at fourteen.
    EXPECT_EQ(PhoneBookRowText(NewPhoneBookEntry("X", "1234567890123"), "D"), "X\t1234567890123\t[D]");
}

TEST(PhoneBook, CallingAnUnknownNumberAddsItAsNoname) {
    std::vector<PhoneBookEntry> entries = {NewPhoneBookEntry("BOB", "555")};
    int32_t index = -1;
    PhoneBook book(entries, index);
    EXPECT_FALSE(book.Call(""));  // nothing to call: the dialog stays
    EXPECT_FALSE(book.Changed());
    EXPECT_TRUE(book.Call("127.0.0.1:9|9"));
    ASSERT_EQ(entries.size(), 2u);
    // The call also chooses the entry it added, which sorts after BOB.
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(entries[1].name, "NONAME");
    EXPECT_STREQ(entries[1].number, "127.0.0.1:9 9");  // a bar cannot split the file's line
    EXPECT_EQ(entries[1].settings.baud, -1);
    EXPECT_TRUE(book.Changed());
    // The chosen entry's own number calls it, unchanged.
    book.Select(0);
    EXPECT_TRUE(book.Call("555"));
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(index, 0);
}

// ---------------------------------------------------------------------------------------------------

TEST(SerialSetupPacket, NamesAndTextsAreCutAndTerminatedInTheirFields) {
    SerialSetupPacket packet;
    // Filling with a nonzero byte proves that the terminators checked below are written by PutName
    // and PutText, not left over from a zeroed packet.
    std::memset(packet.bytes, 0xEE, sizeof packet.bytes);
    packet.PutName("ABCDEFGHIJKLMNOP");
    packet.PutText("a chat line far longer than its field");
    EXPECT_EQ(packet.bytes[serial_field::kName + 11], 0);
    EXPECT_EQ(packet.bytes[serial_field::kText + 27], 0);
    EXPECT_EQ(packet.bytes[serial_field::kVersion], 0xEE);  // the next field keeps its stale byte
    char name[kNetNameSize];
    char text[kChatTextSize];
    packet.Name(name);
    packet.Text(text);
    EXPECT_STREQ(name, "ABCDEFGHIJK");
    EXPECT_STREQ(text, "a chat line far longer than");

    // A received name without its terminator still reads as at most 11 characters.
    uint8_t received[kSerialSetupPacketSize];
    std::memset(received, 'Z', sizeof received);
    ASSERT_TRUE(packet.Take(received, sizeof received));
    packet.Name(name);
    EXPECT_STREQ(name, "ZZZZZZZZZZZ");
    // Short ones read as zero past their end; longer ones are refused and leave the packet alone.
    ASSERT_TRUE(packet.Take(received, 5));
    // This byte held 'Z' from the full-size packet before, so a zero here shows that Take clears
    // what a short packet does not cover.
    EXPECT_EQ(packet.bytes[serial_field::kKind], 0);
    uint8_t oversize[kSerialSetupPacketSize + 1] = {1};
    EXPECT_FALSE(packet.Take(oversize, sizeof oversize));
    // Byte 1 of the oversize packet is 0, so 'Z' shows that the refused Take copied nothing over
    // it.
    EXPECT_EQ(packet.bytes[1], 'Z');
}

}  // namespace
