#include "interface/background_work.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "flow/game_flow_install.h"
#include "interface/game_text.h"
#include "interface/message_list.h"
#include "multiplayer/global_packet.h"
#include "multiplayer/network_game.h"
#include "net/ipx_connection.h"
#include "net/ipx_manager.h"
#include "net/serial_link.h"
#include "platform/settings.h"
#include "tests/support/free_ports.h"
#include "tools/lib/strings_writer.h"
#include "world/game_state.h"
#include "world/scenario.h"
#include "world/world_text.h"

namespace {

// The lines of the game's message list, oldest first, and their colours.
std::vector<std::string> Shown() {
    std::vector<std::string> lines;
    for (int32_t i = 0; const TextLabel* line = TheMessageList.Line(i); ++i) lines.push_back(line->Text());
    return lines;
}
std::vector<int32_t> ShownColours() {
    std::vector<int32_t> colours;
    for (int32_t i = 0; const TextLabel* line = TheMessageList.Line(i); ++i) colours.push_back(line->colour);
    return colours;
}

// The program's own network game, alone on a loopback network: it hears its own broadcasts, so every
// packet below arrives from its own address. It plays with Alice (at its own address) and Bob
// (elsewhere).
class BackgroundWorkTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::SetSetting("IPX_PORTS", PortList(FreeUdpPorts(1)));
        std::vector<std::string> texts(340);
        texts[297] = "%s left";
        texts[337] = "%s: %s";
        std::string error;
        ASSERT_TRUE(BuildStringTable(texts, strings_, error)) << error;
        SetGameStrings(strings_);
        ASSERT_TRUE(StartNetwork());
        own_ = TheNetworkGame().OwnAddress();
        uint8_t network[4] = {0, 0, 0, 0};
        const uint8_t bob_node[6] = {9, 9, 9, 9, 9, 9};
        bob_ = IpxAddress(network, bob_node);
        IpxManager& manager = Manager();
        ASSERT_TRUE(manager.IpxCreateConnection(0x03, "ALICE", own_));
        ASSERT_TRUE(manager.IpxCreateConnection(0x14, "BOB", bob_));
        PlayerCount = 3;
        PlayerIds[0] = 0x00;
        PlayerIds[1] = 0x03;
        PlayerIds[2] = 0x14;
        TheMessageList.Reset(0, 0, 10, 28, 7);
        Multiplayer.OwnGameMessagesOnly = true;
        Multiplayer.Connection.InNetSetup = false;
        CopyNetName(Multiplayer.Connection.GameName, "Host");
        GameType = GameMode::Ipx;
        // The background work services the network game through the program's table.
        InstallProgramLoopServices(GameProgramLoopServices());
    }
    void TearDown() override {
        InstallProgramLoopServices(NullProgramLoopServices());
        Manager().IpxDeleteConnection(0x03);
        Manager().IpxDeleteConnection(0x14);
        TheMessageList.Reset(0, 0, 0, 0, 0);
        GameType = GameMode::Single;
        Multiplayer = MultiplayerState();
        SetGameStrings({});
        platform::SetSetting("IPX_PORTS", "");
    }

    static IpxManager& Manager() { return TheNetworkGame().Manager(); }

    static std::vector<uint8_t> Packet(GlobalCommand command, const char* name) {
        std::vector<uint8_t> packet(kGlobalPacketSize, 0);
        packet[0] = static_cast<uint8_t>(command);
        std::memcpy(packet.data() + 1, name, std::min<size_t>(std::strlen(name), kNetNameSize));
        return packet;
    }
    static std::vector<uint8_t> Message(const char* name, const char* text, uint32_t check) {
        std::vector<uint8_t> packet = Packet(GlobalCommand::Message, name);
        std::memcpy(packet.data() + 13, text, std::min<size_t>(std::strlen(text), kChatTextSize));
        packet[41] = 0x21;
        WriteLittle32(packet.data() + 42, check);
        return packet;
    }
    // The packet goes out on the global channel and comes back to this machine; the background work
    // then runs a few times, as the frame's wait would run it.
    static void Handle(const std::vector<uint8_t>& packet) {
        ASSERT_TRUE(
            Manager().IpxSendGlobal(packet.data(), static_cast<int32_t>(packet.size()), false, nullptr));
        for (int i = 0; i < 4; ++i) BackgroundCallback();
    }

    std::vector<uint8_t> strings_;
    IpxAddress own_;
    IpxAddress bob_;
};

TEST_F(BackgroundWorkTest, SignOffRemovesOnlyTheConnectionOfThatNameAndAddress) {
    Handle(Packet(GlobalCommand::SignOff, "BOB"));  // the name of one, the address of another
    EXPECT_EQ(Manager().IpxConnectionCount(), 2);
    Handle(Packet(GlobalCommand::SignOff, "alice"));  // names compare exactly
    EXPECT_EQ(Manager().IpxConnectionCount(), 2);
    EXPECT_TRUE(Shown().empty());
    Handle(Packet(GlobalCommand::SignOff, "ALICE"));
    EXPECT_EQ(Manager().IpxConnectionCount(), 1);
    EXPECT_EQ(Manager().IpxConnectionIdAt(0), 0x14);
    EXPECT_EQ(PlayerCount, 2);
    EXPECT_EQ(Shown(), std::vector<std::string>{"ALICE left"});
}

TEST_F(BackgroundWorkTest, ChatFromAnotherGameNeedsOutsideMessagesAllowed) {
    Handle(Message("CAROL", "hello", 0x99999999));
    EXPECT_TRUE(Shown().empty());
    Handle(Message("ALICE", "ours", StringCrc("HOST")));
    Multiplayer.OwnGameMessagesOnly = false;
    Handle(Message("CAROL", "hello", 0x99999999));
    // A player's name speaks only from that player's address, even with outside messages let in.
    Handle(Message("BOB", "forged", StringCrc("HOST")));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"ALICE: ours", "CAROL: hello"}));
    // A player's line shows in its connection's colour, an outsider's in the colour it gives.
    EXPECT_EQ(ShownColours(), (std::vector<int32_t>{PlayerTextColor[0x03 >> 4], PlayerTextColor[2]}));
    EXPECT_STREQ(Multiplayer.Connection.LastChatLine, "hello");
}

TEST_F(BackgroundWorkTest, FieldsWithoutTheirEndAreCutInsideThem) {
    Multiplayer.OwnGameMessagesOnly = false;
    std::vector<uint8_t> packet = Message("", "", 0);
    std::memset(packet.data() + 1, 'N', kNetNameSize);
    std::memset(packet.data() + 13, 'T', kChatTextSize);
    Handle(packet);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], std::string(11, 'N') + ": " + std::string(27, 'T'));
    // A packet cut short reads no further than it goes.
    Handle(std::vector<uint8_t>{static_cast<uint8_t>(GlobalCommand::Message), 'A'});
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1], "A: ");
}

TEST_F(BackgroundWorkTest, OtherCommandsAreAnswered) {
    // A "Game?" heard in a running game is answered with the game closed, to the asker (here itself):
    // the answer stands in the global channel's send queue behind the query.
    const std::vector<uint8_t> query = Packet(GlobalCommand::GameQuery, "");
    ASSERT_TRUE(Manager().IpxSendGlobal(query.data(), kGlobalPacketSize, false, nullptr));
    PacketQueue* queue = Manager().GlobalConnection()->Queue();
    GlobalPacket answer;
    bool answered = false;
    for (int i = 0; i < 6 && !answered; ++i) {
        BackgroundCallback();
        for (int32_t e = 0; const SendQueueEntry* entry = queue->SendEntryAt(e); ++e) {
            GlobalPacket packet;
            if (DecodeGlobalPacket(entry->buffer + kGlobalHeaderSize, entry->length - kGlobalHeaderSize,
                                   &packet) &&
                packet.command == GlobalCommand::GameAnswer) {
                answer = packet;
                answered = true;
            }
        }
    }
    ASSERT_TRUE(answered);
    EXPECT_STREQ(answer.name, "Host");
    EXPECT_EQ(answer.flags, 0u);
}

TEST_F(BackgroundWorkTest, NetworkGamesTakeOneGlobalMessagePerCallExceptDuringTheSetup) {
    Multiplayer.OwnGameMessagesOnly = false;
    // Two texts: the message list shows a repeated line once.
    const std::vector<uint8_t> chat = Message("ME", "hi", 0);
    const std::vector<uint8_t> again = Message("ME", "ho", 0);
    ASSERT_TRUE(Manager().IpxSendGlobal(chat.data(), kGlobalPacketSize, false, nullptr));
    ASSERT_TRUE(Manager().IpxSendGlobal(again.data(), kGlobalPacketSize, false, nullptr));
    GameType = GameMode::Single;
    for (int i = 0; i < 20; ++i) BackgroundCallback();
    EXPECT_TRUE(Shown().empty());  // single play leaves the network alone
    GameType = GameMode::Ipx;
    Multiplayer.Connection.InNetSetup = true;
    for (int i = 0; i < 20; ++i) BackgroundCallback();
    EXPECT_TRUE(Shown().empty());  // the setup screens read the channel themselves
    Multiplayer.Connection.InNetSetup = false;
    BackgroundCallback();
    EXPECT_EQ(Shown().size(), 1u);
    BackgroundCallback();
    EXPECT_EQ(Shown().size(), 2u);
}

// A serial link that only counts the background work's services.
class CountedSerialLink : public SerialLink {
  public:
    CountedSerialLink() : SerialLink(4, 4, 32, 0x1234) {}
    bool SerialService() override {
        ++services;
        return true;
    }
    int services = 0;
};

// The background work services the serial link of a serial game, a modem game's only while no modem
// call or hang-up has the port.
TEST(BackgroundSerialWork, ServicesTheLinkOfASerialGameUnlessItsModemIsBusy) {
    struct Case {
        GameMode mode;
        bool modem_service_on;
        int services;
    };
    const Case cases[] = {
        {GameMode::NullModem, true, 1}, {GameMode::NullModem, false, 1}, {GameMode::Modem, true, 1},
        {GameMode::Modem, false, 0},    {GameMode::Single, true, 0},
    };
    SerialLink* const kept_link = ActiveSerialLink;
    const GameMode kept_mode = GameType;
    for (const Case& test : cases) {
        CountedSerialLink link;
        link.SetModemServiceOn(test.modem_service_on);
        ActiveSerialLink = &link;
        GameType = test.mode;
        BackgroundCallback();
        EXPECT_EQ(link.services, test.services)
            << "mode " << static_cast<int>(test.mode) << ", modem service " << test.modem_service_on;
    }
    GameType = kept_mode;
    ActiveSerialLink = kept_link;
}

}  // namespace

// A dialog's pass runs the program loop's frame in a multiplayer game and answers with it; in single
// play it runs the background work only and answers with the window's close.
TEST(DialogGamePass, RunsTheGameFrameOnlyInAMultiplayerGame) {
    struct Case {
        GameMode mode;
        bool frame_over;
        bool quit;
        int frames;
        bool answer;
    };
    const Case cases[] = {
        {GameMode::Single, true, false, 0, false}, {GameMode::Single, false, true, 0, true},
        {GameMode::Ipx, true, false, 1, true},     {GameMode::Ipx, false, true, 1, false},
        {GameMode::Modem, false, false, 1, false}, {GameMode::NullModem, true, false, 1, true},
    };
    static int frames = 0;
    static bool frame_over = false;
    ProgramLoopServices counted = NullProgramLoopServices();
    counted.game_frame = [] {
        ++frames;
        return frame_over;
    };
    InstallProgramLoopServices(counted);
    const GameMode kept_mode = GameType;
    SerialLink* const kept_link = ActiveSerialLink;
    ActiveSerialLink = nullptr;
    for (const Case& test : cases) {
        frames = 0;
        frame_over = test.frame_over;
        GameType = test.mode;
        QuitRequested = test.quit;
        EXPECT_EQ(DialogGamePass(), test.answer) << "mode " << static_cast<int>(test.mode);
        EXPECT_EQ(frames, test.frames) << "mode " << static_cast<int>(test.mode);
    }
    QuitRequested = false;
    GameType = kept_mode;
    ActiveSerialLink = kept_link;
    InstallProgramLoopServices(NullProgramLoopServices());
}
