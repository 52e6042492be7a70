/*
 * Runs SerialLink through modem set-up, dialling, answering, hang-up and echo capture, and checks
 * the results against emulated modems or a bare TCP peer played by the test. The fixture writes a
 * device spec into a COM setting, opens a link on it and gives every link the same fake wait box.
 * ModemDial and ModemAnswer block, so the far side of a call has to act inside that box's on_poll,
 * which runs while the link waits. Outcomes are read from return codes, from the modem's list of
 * received commands and from the text ids shown. A separate table at the end checks the reply
 * budgets per game version.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "net/serial_link.h"
#include "platform/hayes_modem.h"
#include "platform/modem_commands.h"
#include "platform/serial_port.h"
#include "platform/settings.h"
#include "platform/timer_service.h"
#include "tests/support/tick_clock.h"

namespace {

using Profile = platform::HayesModem::Profile;

// A wait box that records what it was asked to show and runs a step of the test on every poll.
class FakeWaitBox : public ModemWaitBox {
  public:
    void Show(int text_id, bool cancel_button, bool again) override {
        shown.push_back(text_id);
        button = cancel_button;
        this->again = again;
    }
    // The returned value goes back to the waiting modem call: 0 lets it wait on, while
    // kModemCancelButton or kModemEscKey ends it as cancelled.
    uint16_t Poll() override {
        ++polls;
        return on_poll ? on_poll() : 0;
    }
    void Remove() override { ++removed; }

    // Text ids in the order shown. Nothing clears the list during a test, so front() belongs to
    // the first call made and back() to the latest.
    std::vector<int> shown;
    bool button = false;
    bool again = false;
    int polls = 0;
    int removed = 0;
    // May be left empty, in which case Poll reports 0. The box outlives the locals of a test body,
    // so a callback that refers to such locals must be replaced or cleared before it can be polled
    // again without them.
    std::function<uint16_t()> on_poll;
};

std::string Take(platform::SerialPort* port);

class ModemTest : public testing::Test {
  protected:
    // Open leaves its spec in the platform settings, which are not part of the fixture, so the
    // three ports it can use are reset here before the next test.
    void TearDown() override {
        for (const char* name : {"COM1", "COM2", "COM3"}) platform::SetSetting(name, "");
    }

    // A link on COMn with the device `spec`, its modem (when there is one) set to `profile`.
    SerialLink* Open(int com, const char* spec, const Profile& profile = Profile()) {
        // Both tables are indexed by com - 1, so com must be 1, 2 or 3.
        static const uint16_t kAddress[] = {0x3F8, 0x2F8, 0x3E8};
        static const int kIrq[] = {4, 3, 5};
        platform::SetSetting(("COM" + std::to_string(com)).c_str(), spec);
        // Links are held by pointer, so the raw pointer handed out stays valid when the vector
        // grows. A closed link also stays allocated until the fixture goes.
        links_.push_back(std::make_unique<SerialLink>(16, 16, 202, 0x1234));
        SerialLink* link = links_.back().get();
        // EXPECT rather than ASSERT, because the fatal form needs a function that returns void.
        EXPECT_TRUE(link->SerialLinkOpen(kAddress[com - 1], kIrq[com - 1], 9600, 'N', 8, 1));
        // The profile has to be in place before ModemInit, which probes the modem and adapts to
        // what it finds. A "tcp:" device may have no modem object, hence the guard.
        if (link->Port() && link->Port()->Modem()) link->Port()->Modem()->SetProfile(profile);
        link->SetModemWaitBox(&box_);
        return link;
    }

    // Compares whole commands, without the closing CR, against everything this modem has received
    // since it was opened. The link must be on a modem device, as Modem() is used unchecked.
    static bool Sent(SerialLink* link, const std::string& command) {
        const auto& commands = link->Port()->Modem()->Commands();
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }

    // Members are destroyed in reverse order: the links go first, while the wait box they point to
    // and the ticks still exist.
    VirtualTicks ticks_;
    FakeWaitBox box_;
    std::vector<std::unique_ptr<SerialLink>> links_;
};

// Takes the profile by value and returns the changed copy, so calls nest: WithRegister(10, 40,
// WithRegister(9, 12)) sets both S9 and S10.
Profile WithRegister(int index, uint8_t value, Profile profile = Profile()) {
    profile.registers[index] = value;
    return profile;
}

TEST_F(ModemTest, InitAdaptsToEveryProfile) {
    Profile numeric;
    numeric.verbose = false;
    // The copy is taken before echo is switched off on the next line. So numeric_echo still echoes
    // while numeric does not, and that is the difference between the two numeric cases below.
    Profile numeric_echo = numeric;
    numeric.echo = false;
    Profile quiet;
    quiet.quiet = true;
    Profile no_s38;
    no_s38.has_s38 = false;
    Profile silent;
    silent.silent = true;

    const struct {
        const char* name;
        Profile profile;
        const char* init;
        // ModemInit gives 1 for a modem that is ready, -1 when the init string is refused and 0
        // when nothing answers.
        int result;
        // ATE1 is expected only where no earlier ATV1 or ATQ0 came back echoed, since such an echo
        // already shows that echo is on. An S2 of 200 is replaced by 043, the decimal code of '+'.
        std::vector<std::string> sent;      // commands that must have been sent
        std::vector<std::string> not_sent;  // and those that must not
    } cases[] = {
        {"verbose, echoing",
         Profile(),
         "ATZ",
         1,
         {"ATE1", "ATS02?", "ATS09=010", "ATS10=030"},
         {"ATV1", "ATQ0"}},
        {"numeric replies", numeric, "ATZ", 1, {"ATV1", "ATE1"}, {}},
        {"numeric, ATV1 echoed", numeric_echo, "ATZ", 1, {"ATV1"}, {"ATE1"}},
        {"quiet, ATQ0 echoed", quiet, "ATZ", 1, {"ATQ0"}, {"ATE1"}},
        {"S2 above 127", WithRegister(2, 200), "ATZ", 1, {"ATS02=043"}, {}},
        {"S9 and S10 high enough",
         WithRegister(10, 40, WithRegister(9, 12)),
         "ATZ",
         1,
         {},
         {"ATS09=010", "ATS10=030"}},
        {"no S38", no_s38, "ATZ", 1, {"ATS38?"}, {}},
        {"init string refused", Profile(), "ATFOO", -1, {}, {"ATS02?"}},
        {"no init string", Profile(), nullptr, 1, {}, {}},
        {"silent", silent, "ATZ", 0, {}, {}},
    };
    for (const auto& c : cases) {
        // Each case opens COM1 afresh with its own modem, so the command list starts empty. The
        // close at the end of the round frees the port for the next one.
        SerialLink* link = Open(1, "modem", c.profile);
        EXPECT_EQ(link->ModemInit(c.init, false), c.result) << c.name;
        for (const std::string& command : c.sent)
            EXPECT_TRUE(Sent(link, command)) << c.name << ": " << command;
        for (const std::string& command : c.not_sent)
            EXPECT_FALSE(Sent(link, command)) << c.name << ": " << command;
        if (c.result == 1) {
            EXPECT_TRUE(link->ModemVerbose()) << c.name;
            EXPECT_TRUE(link->ModemEcho()) << c.name;
            // Ten is a floor, not a fixed value: a modem that starts with 12 in S9 keeps 12, and
            // one with less is raised to 10.
            EXPECT_EQ(link->Port()->Modem()->Register(9), std::max<int>(c.profile.registers[9], 10))
                << c.name;
        }
        link->SerialLinkClose();
    }
    // The box is shared by all the cases, so this is the text of the first ModemInit, while button
    // holds what the latest Show passed.
    EXPECT_EQ(box_.shown.front(), 680);
    EXPECT_FALSE(box_.button);
}

TEST_F(ModemTest, InitReadsTheRegistersIntoTheWaits) {
    Profile profile = WithRegister(7, 45, WithRegister(12, 50, WithRegister(2, 27, WithRegister(38, 9))));
    SerialLink* link = Open(1, "modem", profile);
    ASSERT_EQ(link->ModemInit("ATZ", true), 1);
    // One second is added to the register: S7 = 45 gives 46 s and S38 = 9 gives 10 s, both in
    // milliseconds. S12 counts fiftieths of a second, so 50 is 1000 ms, and the guard time comes
    // out 200 ms above that.
    EXPECT_EQ(link->CarrierWait(), 46000);
    EXPECT_EQ(link->GuardTime(), 1200);
    EXPECT_EQ(link->EscapeCharacter(), 27);
    EXPECT_EQ(link->HangUpWait(), 10000);

    Profile no_s38;
    no_s38.has_s38 = false;
    SerialLink* other = Open(2, "modem", no_s38);
    ASSERT_EQ(other->ModemInit("ATZ", false), 1);
    // With no S38 to read, the hang-up wait takes a fixed 21 s, and the untouched S2 yields the
    // usual '+'.
    EXPECT_EQ(other->HangUpWait(), 21000);
    EXPECT_EQ(other->EscapeCharacter(), '+');
}

TEST(ModemNumberReply, AcceptsOnlyDigits) {
    // Leading zeros do not make the number octal: "043" is 43, not 35. An empty reply counts as 0,
    // whereas a space, a sign or a value too large gives -1, which no accepted reply can produce.
    EXPECT_EQ(ModemNumberReply("043"), 43);
    EXPECT_EQ(ModemNumberReply(""), 0);
    EXPECT_EQ(ModemNumberReply("4 3"), -1);
    EXPECT_EQ(ModemNumberReply("-1"), -1);
    EXPECT_EQ(ModemNumberReply("99999999999999"), -1);
}

// Everything the port has for the computer, as text.
std::string Take(platform::SerialPort* port) {
    std::string text;
    // Reading consumes the bytes, one at a time, until Read returns something other than 1. A
    // second call therefore yields only what has arrived since.
    char c;
    while (port->Read(&c, 1) == 1) text += c;
    return text;
}

// The answering modem of a call, driven by hand: it answers when it rings.
class HandAnswer {
  public:
    explicit HandAnswer(platform::SerialPort* port) : port_(port) {}
    uint16_t operator()() {
        // Text is gathered across polls, because "RING" may arrive in pieces. As it then stays in
        // heard_, the answered_ flag is what keeps ATA from being written again on every later
        // poll.
        heard_ += Take(port_);
        if (!answered_ && heard_.find("RING") != std::string::npos) {
            port_->Write("ATA\r", 4);
            answered_ = true;
        }
        return 0;
    }

  private:
    platform::SerialPort* port_;
    std::string heard_;
    bool answered_ = false;
};

TEST_F(ModemTest, DialAndAnswerReachConnectAndCarryTheLink) {
    SerialLink* caller = Open(1, "modem");
    SerialLink* answerer = Open(2, "modem:0");
    // The spec asks for port 0, so the number to dial has to be fetched from the modem.
    const int port = answerer->Port()->Modem()->ListenPort();
    ASSERT_GT(port, 0);
    ASSERT_EQ(caller->ModemInit("ATZ", false), 1);
    ASSERT_EQ(answerer->ModemInit("ATZ", false), 1);

    HandAnswer hand(answerer->Port());
    // std::function would copy the object; std::ref makes it call this one, whose state lives on
    // between polls.
    box_.on_poll = std::ref(hand);
    // The "*70," prefix must reach the modem unchanged in front of the address. The second
    // argument of ModemDial, 0 here, is the mode that produces ATDT.
    const std::string number = "*70,127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(caller->ModemDial(number.c_str(), 0, false), kModemConnected);
    EXPECT_STREQ(caller->ModemConnectText(), "CONNECT 14400");
    EXPECT_EQ(box_.shown.back(), 595);
    EXPECT_TRUE(box_.button);
    // Counted from the start of the test, so neither ModemInit took the box down; only the dial
    // did.
    EXPECT_EQ(box_.removed, 1);
    EXPECT_TRUE(Sent(caller, "ATDT*70,127.0.0.1:" + std::to_string(port)));
    box_.on_poll = nullptr;
    ASSERT_TRUE(answerer->Port()->Modem()->OnLine());
    Take(answerer->Port());  // the CONNECT line the answering side has read by hand

    // The links talk through the modems.
    ASSERT_TRUE(caller->SerialLinkSend("over the line", 13, true));
    char buffer[32];
    int32_t length = 0;
    bool got = false;
    // The payload travels as a frame over a real socket, so both ends are serviced repeatedly and
    // given idle time until it arrives. The limit of 200 rounds turns a lost packet into a failure
    // instead of an endless loop.
    for (int round = 0; round < 200 && !got; ++round) {
        caller->SerialService();
        answerer->SerialService();
        got = answerer->SerialLinkReceive(buffer, sizeof buffer, &length);
        platform::IdleWait();
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(buffer, length), "over the line");
    EXPECT_NE(caller->ModemCarrierStatus() & platform::kModemStatusCarrier, 0);

    // Hang-up: "AT" goes out as data, then the DTR drop ends the call.
    EXPECT_TRUE(caller->ModemHangUp());
    EXPECT_TRUE(caller->ModemServiceOn());
    EXPECT_FALSE(caller->Port()->Modem()->InCall());
    EXPECT_EQ(caller->ModemCarrierStatus() & platform::kModemStatusCarrier, 0);
    // The far end learns of the hang-up only through the connection, so it gets a few rounds to
    // notice.
    for (int round = 0; round < 10 && answerer->Port()->Modem()->InCall(); ++round) platform::IdleWait();
    EXPECT_FALSE(answerer->Port()->Modem()->InCall());
    EXPECT_NE(Take(answerer->Port()).find("NO CARRIER"), std::string::npos);
}

TEST_F(ModemTest, ANumberNamesAnyHostByAddressOrName) {
    // "localhost" goes through the name lookup; a number that names no host finds no carrier.
    const struct {
        const char* host;
        int result;
    } cases[] = {
        {"localhost", kModemConnected}, {"127.0.0.1", kModemConnected}, {"no host!", kModemNoCarrier}};
    int com = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        SerialLink* caller = Open(com, "modem");
        SerialLink* answerer = Open(com + 1, "modem:0");
        ASSERT_EQ(caller->ModemInit("ATZ", false), 1);
        ASSERT_EQ(answerer->ModemInit("ATZ", false), 1);
        HandAnswer hand(answerer->Port());
        box_.on_poll = std::ref(hand);
        // The port is appended in the bad case too, giving "no host!:" and a number, so the lookup
        // itself has to fail.
        const std::string number =
            std::string(c.host) + ":" + std::to_string(answerer->Port()->Modem()->ListenPort());
        EXPECT_EQ(caller->ModemDial(number.c_str(), 0, false), c.result);
        // The hand belongs to this round of the loop, while the box lives on into the next one.
        box_.on_poll = nullptr;
        caller->SerialLinkClose();
        answerer->SerialLinkClose();
    }
}

TEST_F(ModemTest, HangUpUsesTheEscapeWhenDtrIsIgnored) {
    Profile stubborn;
    // Dropping DTR has no effect on this modem, so ModemHangUp has to return it to command mode
    // with the escape and then send ATH.
    stubborn.ignore_dtr = true;
    SerialLink* caller = Open(1, "modem", stubborn);
    SerialLink* answerer = Open(2, "modem:0");
    const int port = answerer->Port()->Modem()->ListenPort();
    ASSERT_EQ(caller->ModemInit("ATZ", false), 1);
    HandAnswer hand(answerer->Port());
    box_.on_poll = std::ref(hand);
    ASSERT_EQ(caller->ModemDial(("127.0.0.1:" + std::to_string(port)).c_str(), 2, false), kModemConnected);
    box_.on_poll = nullptr;
    EXPECT_TRUE(caller->ModemHangUp());
    EXPECT_TRUE(Sent(caller, "ATH"));
    EXPECT_TRUE(Sent(caller, "ATZ"));
    EXPECT_FALSE(caller->Port()->Modem()->InCall());
}

TEST_F(ModemTest, AnswerTakesACallThatRings) {
    SerialLink* answerer = Open(2, "modem:0");
    SerialLink* caller = Open(1, "modem");
    const int port = answerer->Port()->Modem()->ListenPort();
    ASSERT_EQ(answerer->ModemInit("ATZ", false), 1);
    bool dialled = false;
    // The caller dials by raw command on the first poll, when ModemAnswer is already waiting.
    // Later polls only drain the caller's replies.
    box_.on_poll = [&]() -> uint16_t {
        if (!dialled) {
            const std::string dial = "ATD127.0.0.1:" + std::to_string(port) + "\r";
            caller->Port()->Write(dial.data(), static_cast<int32_t>(dial.size()));
            dialled = true;
        }
        Take(caller->Port());
        return 0;
    };
    EXPECT_EQ(answerer->ModemAnswer(false), kModemConnected);
    // 680 comes from ModemInit; 597 and then 679 are shown by ModemAnswer itself.
    EXPECT_EQ(box_.shown, (std::vector<int>{680, 597, 679}));
    EXPECT_TRUE(Sent(answerer, "ATA"));
    EXPECT_TRUE(caller->Port()->Modem()->OnLine());
}

TEST_F(ModemTest, AnswerWaitsThroughManyBudgetsUntilCancelled) {
    SerialLink* answerer = Open(2, "modem:0");
    const int64_t start = platform::ClockTime();
    box_.on_poll = [&]() -> uint16_t {
        // ClockTime counts nanoseconds, so the cancel button is pressed after 200 seconds on that
        // clock.
        return platform::ClockTime() - start > 200'000'000'000 ? kModemCancelButton : 0;
    };
    EXPECT_EQ(answerer->ModemAnswer(true), kModemCancelled);
    EXPECT_EQ(box_.shown.back(), 302);
    EXPECT_EQ(box_.removed, 1);
    EXPECT_EQ(answerer->Port()->modem_calls.abort, nullptr);  // the abort check is removed again
}

// With no wait box from the interface, answering gives up once it has waited the unattended limit
// for a ring, and Esc from the keyboard cancels a call at once.
TEST_F(ModemTest, WithoutAWaitBoxAnsweringIsBoundedAndEscCancels) {
    SerialLink* answerer = Open(2, "modem:0");
    // Open has installed the fake box; removing it makes ModemAnswer rely on its own time limit
    // and the keyboard.
    answerer->SetModemWaitBox(nullptr);
    const int64_t start = platform::ClockTime();
    EXPECT_EQ(answerer->ModemAnswer(false), kModemCancelled);
    const int64_t waited_ms = (platform::ClockTime() - start) / 1000000;
    EXPECT_GE(waited_ms, kModemUnattendedWaitMs);
    // Up to a minute beyond the limit is accepted.
    EXPECT_LT(waited_ms, kModemUnattendedWaitMs + 60000);
    EXPECT_EQ(answerer->Port()->modem_calls.abort, nullptr);

    KeyQueueClear();
    // The key is queued beforehand, because nothing else runs while ModemAnswer blocks. The queue
    // is cleared first so that an old key cannot be the cause, and afterwards so that none is left
    // over.
    KeyQueuePut(kModemEscKey);
    const int64_t again = platform::ClockTime();
    EXPECT_EQ(answerer->ModemAnswer(true), kModemCancelled);
    EXPECT_LT((platform::ClockTime() - again) / 1000000, 1000) << "Esc cancels at the first poll";
    KeyQueueClear();
}

TEST_F(ModemTest, DialResultsFromTheModemsReplies) {
    // The modem is the test, at the other end of a TCP port.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    // The address was zeroed, so bind got port 0 and the system picked a free one; getsockname
    // reads back which.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string spec = "tcp:" + std::to_string(ntohs(address.sin_port));

    const std::string long_connect = "CONNECT 14400/ARQ/V42BIS" + std::string(80, '.');
    const struct {
        // Sent in this order. The first case shows that NO DIALTONE and RINGING do not end the
        // dial when a CONNECT follows, and the empty list leaves the modem mute until the dial
        // times out.
        std::vector<std::string> lines;
        int result;
    } cases[] = {
        {{"NO DIALTONE", "RINGING", long_connect}, kModemConnected},
        {{"BUSY"}, kModemBusy},
        {{"NO CARRIER"}, kModemNoCarrier},
        {{"ERROR"}, kModemDialError},
        {{}, kModemTimedOut},
    };
    for (const auto& c : cases) {
        SerialLink* link = Open(3, spec.c_str());
        // The link can connect before accept runs, because the kernel completes connections into
        // the listen backlog. That lets a single thread play both ends.
        const int peer = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        bool replied = false;
        box_.on_poll = [&]() -> uint16_t {
            // Replies go out on the first poll, once the dial is waiting, and only once.
            if (!replied) {
                for (const std::string& line : c.lines)
                    ::send(peer, (line + "\r\n").data(), line.size() + 2, 0);
                replied = true;
            }
            return 0;
        };
        EXPECT_EQ(link->ModemDial("5551234", 1, true), c.result) << c.lines.size();
        if (c.result == kModemConnected) {
            // The line is 104 characters long, 24 of text and 80 dots. The first 79 are kept, so
            // the text ends after 55 dots.
            EXPECT_EQ(std::string(link->ModemConnectText()), long_connect.substr(0, 79));
        }
        ::close(peer);
        link->SerialLinkClose();
    }
    // Esc in the wait box cancels.
    SerialLink* link = Open(3, spec.c_str());
    const int peer = ::accept(listener, nullptr, nullptr);
    // Also replaces the callback of the last case, which refers to variables of a finished loop
    // round.
    box_.on_poll = []() -> uint16_t { return kModemEscKey; };
    EXPECT_EQ(link->ModemDial("5551234", 0, false), kModemCancelled);
    ::close(peer);
    ::close(listener);
}

TEST_F(ModemTest, EchoCaptureKeepsWhatTheModemSaid) {
    SerialLink* link = Open(1, "modem");
    link->SetModemEcho();
    char reply[81];
    EXPECT_EQ(link->ModemCommand("AT", 13, reply, sizeof reply, 6000, 1), kModemOk);
    link->ClearModemEcho();
    // The echoed "AT\r" is followed by the modem's "\r\nOK\r". The text stays readable after
    // ClearModemEcho, until ClearSerialText empties it.
    EXPECT_STREQ(link->SerialText(), "AT\r\r\nOK\r");
    // Returns the length of the text, 8, not the number of line ends, which is 4. Each CR becomes
    // \x01 and each LF \x02 in place.
    EXPECT_EQ(link->MarkEchoLineEnds(), 8);
    EXPECT_STREQ(link->SerialText(), "AT\x01\x01\x02OK\x01");
    link->ClearSerialText();
    EXPECT_EQ(link->SerialTextLength(), 0);
}

}  // namespace

namespace {

// From V120 on, the tested waits are all 6000. V119 depends on the kind: 1500 for a reply, 300 for
// the first probe and 5000 for a reset.
TEST(ModemReplyBudget, OlderBuildsWaitLessForReplies) {
    const struct {
        GameVersion version;
        ModemWaitKind kind;
        int32_t budget;
    } cases[] = {
        {GameVersion::V122, ModemWaitKind::kReply, 6000},
        {GameVersion::V122, ModemWaitKind::kFirstProbe, 6000},
        {GameVersion::V122, ModemWaitKind::kReset, 6000},
        {GameVersion::V120, ModemWaitKind::kReply, 6000},
        {GameVersion::V119, ModemWaitKind::kReply, 1500},
        {GameVersion::V119, ModemWaitKind::kFirstProbe, 300},
        {GameVersion::V119, ModemWaitKind::kReset, 5000},
        {GameVersion::V107, ModemWaitKind::kReply, 1500},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModemReplyBudget(c.version, c.kind), c.budget) << static_cast<int>(c.version);
    }
}

}  // namespace
