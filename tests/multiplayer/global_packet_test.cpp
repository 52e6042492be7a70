/*
 * Pins down the byte layout of the global packets and the checks made on received ones, along with
 * the small helpers for player ids, protocol versions and name checksums. The golden test encodes
 * a packet for each command, compares it with bytes written by hand, then decodes those bytes and
 * encodes the result again. The tests after it feed the decoder overlong, short and out-of-range
 * packets, and work the checksum through by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "multiplayer/global_packet.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 46 zero bytes with the given runs written in at their offsets.
Bytes Golden(std::initializer_list<std::pair<int, Bytes>> runs) {
    // Bytes that no run covers stay zero, so a golden packet also demands that the encoder clears
    // the fields its command does not use.
    Bytes bytes(kGlobalPacketSize, 0);
    for (const auto& [at, run] : runs) {
        for (size_t i = 0; i < run.size(); ++i) bytes[static_cast<size_t>(at) + i] = run[i];
    }
    return bytes;
}

Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

Bytes Encoded(const GlobalPacket& packet) {
    // Filled with 0xEE and not zero, so that a byte the encoder fails to write shows up as a
    // difference.
    Bytes bytes(kGlobalPacketSize, 0xEE);
    EncodeGlobalPacket(packet, bytes.data());
    return bytes;
}

GlobalPacket Make(GlobalCommand command, const char* name) {
    GlobalPacket packet;
    packet.command = command;
    // A name too long for the field is cut and still ends in a zero.
    std::snprintf(packet.name, sizeof packet.name, "%s", name);
    return packet;
}

// Every command's bytes, written out from the record's layout, and read back to the same fields.
TEST(GlobalPacket, GoldenBytesOfEveryCommand) {
    struct Case {
        GlobalPacket packet;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({Make(GlobalCommand::GameQuery, ""), Golden({{0, {0}}})});
    {
        GlobalPacket p = Make(GlobalCommand::GameAnswer, "Host");
        p.version = 2;
        p.flags = kGameOpenFlag;
        // The name field takes offsets 1 to 12, so a command's own fields start at 13. Here
        // version and flags are four bytes each, lowest byte first.
        cases.push_back({p, Golden({{0, {1}}, {1, Text("Host")}, {13, {2, 0, 0, 0}}, {17, {1, 0, 0, 0}}})});
    }
    cases.push_back({Make(GlobalCommand::PlayerQuery, "Host"), Golden({{0, {2}}, {1, Text("Host")}})});
    {
        GlobalPacket p = Make(GlobalCommand::PlayerAnswer, "Anna");
        p.house = 1;
        p.color = 5;
        p.game_crc = 0x12345678;
        // The one-byte house pushes the colour to offset 14 and the checksum to 18: fields are
        // packed without alignment. 0x12345678 is stored as 78 56 34 12.
        cases.push_back({p, Golden({{0, {3}},
                                    {1, Text("Anna")},
                                    {13, {1}},
                                    {14, {5, 0, 0, 0}},
                                    {18, {0x78, 0x56, 0x34, 0x12}}})});
    }
    {
        GlobalPacket p = Make(GlobalCommand::JoinQuery, "Bert");
        p.house = 0;
        p.color = 3;
        cases.push_back({p, Golden({{0, {4}}, {1, Text("Bert")}, {14, {3, 0, 0, 0}}})});
    }
    {
        GlobalPacket p = Make(GlobalCommand::JoinAnswer, "Host");
        p.house = 1;
        p.color = 2;
        cases.push_back({p, Golden({{0, {5}}, {1, Text("Host")}, {13, {1}}, {14, {2, 0, 0, 0}}})});
    }
    cases.push_back({Make(GlobalCommand::Reject, ""), Golden({{0, {6}}})});
    {
        GlobalPacket p = Make(GlobalCommand::GameOptions, "");
        p.scenario = 7;
        p.credits = 9999;
        p.options = kOptionBases | kOptionCrates;
        p.tech_level = 7;
        p.unit_count = 12;
        p.seed = 0xA1B2C3D4;
        p.special_options = 0x00180100;
        p.game_speed = 4;
        // 9999 is 0x270F, stored as 0F 27 00 00. It is also an accepted credit value, next to the
        // 10000 that the test below sees refused.
        cases.push_back({p, Golden({{0, {7}},
                                    {13, {7}},
                                    {14, {0x0F, 0x27, 0, 0}},
                                    {18, {5, 0, 0, 0}},
                                    {22, {7}},
                                    {23, {12}},
                                    {24, {0xD4, 0xC3, 0xB2, 0xA1}},
                                    {28, {0x00, 0x01, 0x18, 0x00}},
                                    {32, {4, 0, 0, 0}}})});
    }
    cases.push_back({Make(GlobalCommand::SignOff, "Bert"), Golden({{0, {8}}, {1, Text("Bert")}})});
    {
        GlobalPacket p = Make(GlobalCommand::Go, "");
        p.frame_lead = 3;
        cases.push_back({p, Golden({{0, {9}}, {13, {3, 0, 0, 0}}})});
    }
    {
        GlobalPacket p = Make(GlobalCommand::Message, "Anna");
        std::snprintf(p.text, sizeof p.text, "%s", "gg");
        p.sender_id = 0x51;
        p.game_crc = 0xCAFEF00D;
        // The text has offsets 13 to 40, 28 bytes with its closing zero, which puts the sender's
        // id at 41 and the checksum at 42 to 45, the packet's last bytes.
        cases.push_back({p, Golden({{0, {10}},
                                    {1, Text("Anna")},
                                    {13, Text("gg")},
                                    {41, {0x51}},
                                    {42, {0x0D, 0xF0, 0xFE, 0xCA}}})});
    }
    cases.push_back({Make(GlobalCommand::Ping, ""), Golden({{0, {11}}})});
    // A command added to the enumeration and its count without a golden packet here stops the
    // test.
    ASSERT_EQ(cases.size(), static_cast<size_t>(kGlobalCommandCount));

    for (const Case& c : cases) {
        const int command = static_cast<int>(c.packet.command);
        EXPECT_EQ(Encoded(c.packet), c.bytes) << GlobalCommandName(c.packet.command);
        GlobalPacket back;
        ASSERT_TRUE(DecodeGlobalPacket(c.bytes.data(), kGlobalPacketSize, &back)) << command;
        // The decoded packet is compared through its encoding, so a field that was lost or misread
        // on the way in shows up as a wrong byte.
        EXPECT_EQ(Encoded(back), c.bytes) << command;
    }
    EXPECT_STREQ(GlobalCommandName(GlobalCommand::SignOff), "Sign Off");
    EXPECT_STREQ(GlobalCommandName(GlobalCommand::Go), "GO!");
}

TEST(GlobalPacket, ReceivedFieldsAreCheckedBeforeUse) {
    // Names and texts are cut at their fields' ends whatever the bytes hold.
    Bytes message(kGlobalPacketSize, 'x');
    message[0] = 10;
    message[41] = 0x21;
    GlobalPacket p;
    ASSERT_TRUE(DecodeGlobalPacket(message.data(), kGlobalPacketSize, &p));
    // The bytes hold no terminator, so the last place in each field has to become one: 12 bytes
    // give 11 characters, and 28 give 27.
    EXPECT_EQ(std::string(p.name), std::string(11, 'x'));
    EXPECT_EQ(std::string(p.text), std::string(27, 'x'));
    EXPECT_EQ(p.sender_id, 0x21);

    // A short packet reads as zero beyond its end.
    const Bytes go_short = {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    ASSERT_TRUE(DecodeGlobalPacket(go_short.data(), static_cast<int32_t>(go_short.size()), &p));
    EXPECT_EQ(p.frame_lead, 2);

    struct Refused {
        const char* what;
        Bytes bytes;
    };
    // Each entry breaks one rule and keeps the fields checked beside it valid. The GameOptions
    // entries on credits, units and speed set tech level 3 at offset 22, since a level of 0 would
    // be refused by itself and hide the check meant here.
    const Refused refused[] = {
        {"no command", {}},
        {"command 12", Golden({{0, {12}}})},
        {"Player! of house 2", Golden({{0, {3}}, {13, {2}}})},
        {"Player! of colour 6", Golden({{0, {3}}, {14, {6, 0, 0, 0}}})},
        {"Join! of colour -1", Golden({{0, {5}}, {14, {0xFF, 0xFF, 0xFF, 0xFF}}})},
        {"GameOptions with credits 10000", Golden({{0, {7}}, {14, {0x10, 0x27, 0, 0}}, {22, {3}}})},
        {"GameOptions with tech level 0", Golden({{0, {7}}})},
        {"GameOptions with tech level 8", Golden({{0, {7}}, {22, {8}}})},
        {"GameOptions with 51 units", Golden({{0, {7}}, {22, {3}}, {23, {51}}})},
        {"GameOptions with speed 8", Golden({{0, {7}}, {22, {3}}, {32, {8, 0, 0, 0}}})},
        {"GO! with lead 0", Golden({{0, {9}}})},
        {"GO! with lead 256", Golden({{0, {9}}, {13, {0, 1, 0, 0}}})},
    };
    for (const Refused& r : refused)
        EXPECT_FALSE(DecodeGlobalPacket(r.bytes.data(), static_cast<int32_t>(r.bytes.size()), &p)) << r.what;

    // A "Join?" is read as it asks, for the host to refuse.
    const Bytes join = Golden({{0, {4}}, {1, Text("Eve")}, {13, {7}}, {14, {9, 0, 0, 0}}});
    ASSERT_TRUE(DecodeGlobalPacket(join.data(), kGlobalPacketSize, &p));
    EXPECT_EQ(p.house, 7);
    EXPECT_EQ(p.color, 9);
    EXPECT_FALSE(ValidHouseAndColor(p.house, p.color));
}

TEST(MultiplayerState, IdsVersionsAndLevels) {
    // The colour sits in the high four bits and the house in the low four: 5 * 16 + 1 = 0x51.
    EXPECT_EQ(MakeNetPlayerId(5, 1), 0x51);
    EXPECT_EQ(NetPlayerColor(0x51), 5);
    EXPECT_EQ(NetPlayerHouse(0x51), 1);
    EXPECT_EQ(ProtocolVersionFor(GameVersion::V122, false), 2u);
    EXPECT_EQ(ProtocolVersionFor(GameVersion::V122, true), 1u);
    EXPECT_EQ(ProtocolVersionFor(GameVersion::V120, false), 2u);
    EXPECT_EQ(ProtocolVersionFor(GameVersion::V107, false), 1u);
    char level[4];
    TechLevelText(7, level, sizeof level);
    EXPECT_STREQ(level, "7");
    TechLevelText(8, level, sizeof level);
    EXPECT_STREQ(level, "**");
    EXPECT_EQ(MaxPlayers(), 4);
    SetSixPlayers(true);
    EXPECT_EQ(MaxPlayers(), 6);
    // The setting is shared by the whole program, so it is put back for the tests that run later.
    SetSixPlayers(false);
}

TEST(StringCrc, CaseSignedBytesAndLength) {
    EXPECT_EQ(StringCrc(""), 0u);
    EXPECT_EQ(StringCrc("a"), 65u);
    // For each byte the sum is rotated left by one bit, then the upper-case letter is added: 65
    // becomes 130, and 'B' adds 66 to give 196.
    EXPECT_EQ(StringCrc("AB"), 130u + 66u);
    EXPECT_EQ(StringCrc("ab"), StringCrc("AB"));
    EXPECT_EQ(StringCrc("Host Game"), StringCrc("hOST gAME"));
    // A byte of 0x80 or more is added as a negative number.
    EXPECT_EQ(StringCrc("\xE9"), 0xFFFFFFE9u);
    // The literal is split because 'a' is a hex digit and would otherwise be read as part of the
    // \xE9 escape.
    EXPECT_EQ(StringCrc("\xE9"
                        "a"),
              0x14u);  // 0xFFFFFFE9 rotated is 0xFFFFFFD3; + 65 wraps
    // Only the first 80 bytes count.
    EXPECT_EQ(StringCrc(std::string(81, 'q').c_str()), StringCrc(std::string(80, 'q').c_str()));
    // Shows that the 80th byte still counts, so the cut falls after it and not before.
    EXPECT_NE(StringCrc(std::string(80, 'q').c_str()), StringCrc(std::string(79, 'q').c_str()));
}

}  // namespace
