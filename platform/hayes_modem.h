#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An emulated Hayes-compatible modem, the device behind a serial port configured as `modem`. The
// computer's side is a byte stream (Write, Read); the telephone line is TCP on loopback.
//
// Command mode takes lines beginning "AT" and ended by CR: E0/E1 echo, V0/V1 verbose or numeric
// replies, Q0/Q1 replies on or off, Z the stored profile, H hang up, A answer, D[T|P]host:port dial
// (the part after the last comma: a dotted address or a host name, a colon and the port; any host
// is reached, so that two machines can play over a network as over a telephone line), O back on line, Sn? and
// Sn=v the registers, I, L, M, X and &x accepted; anything else is ERROR. Replies: OK 0, CONNECT 1, RING 2,
// NO CARRIER 3, ERROR 4, BUSY 7 (a refused connection).
//
// A call that comes in on the listening port rings (RING every 6 seconds; register S0 > 0 answers
// after that many rings); ATA answers it, or waits S7 seconds for one. Dialling waits S7 seconds for
// the other modem to answer. On line, bytes pass through; the escape sequence (three S2 characters,
// with S12 × 20 ms of silence before and after) returns to command mode with the call kept; dropping
// DTR or the other side hanging up ends the call (NO CARRIER). All waits run on the platform clock.

namespace platform {

class HayesModem {
  public:
    struct Profile {
        bool verbose = true;
        bool echo = true;
        bool quiet = false;
        bool silent = false;      // a modem that answers nothing at all
        bool has_s38 = true;      // without it, S38 is ERROR
        bool ignore_dtr = false;  // dropping DTR does not end a call
        int32_t connect_speed = 14400;
        uint8_t registers[39] = {0, 0, 43, 13, 10, 8, 2, 50, 2, 6, 14, 95, 50};  // S0 to S12; the rest 0
        Profile() { registers[38] = 20; }
    };

    // Listens for calls on `listen_address`:`listen_port` (0: a port of the system's choice;
    // negative: no incoming calls). The address is dotted, 127.0.0.1 by default; 0.0.0.0 takes calls
    // from other machines.
    explicit HayesModem(int listen_port, const char* listen_address = "127.0.0.1");
    ~HayesModem();
    HayesModem(const HayesModem&) = delete;
    HayesModem& operator=(const HayesModem&) = delete;

    // Stores the profile and resets to it, as ATZ does.
    void SetProfile(const Profile& profile);

    // The computer's side.
    int32_t Write(const uint8_t* bytes, int32_t count);
    int32_t Read(uint8_t* buffer, int32_t count);
    int32_t Available();
    void SetDtr(bool on);
    uint8_t ModemStatus();

    bool OnLine();  // a call is up and the modem passes data
    bool InCall();  // a call is up (on line, or in command mode after the escape)
    int ListenPort() const { return listen_port_; }
    // The descriptor the other modem's bytes or call arrive on (-1 none).
    int WaitDescriptor() const;
    // The command lines taken, oldest first (the last 64).
    const std::vector<std::string>& Commands() const { return commands_; }
    int Register(int index) const { return index >= 0 && index < 39 ? registers_[index] : -1; }

  private:
    enum class State { kCommand, kDialing, kAnswering, kOnLine, kCallCommand };

    void Poll();
    void Execute(const std::string& line);
    bool ExecuteRegister(const std::string& line, size_t* i);
    void Reply(int code, const char* text);
    void ReplyLine(const std::string& text);
    void Hear(const std::string& text);
    void StartDial(const std::string& number);
    void StartAnswer();
    void Connect(int fd);
    void EndCall(bool report);
    void PollRinging(int64_t now);
    void PollDialing(int64_t now);
    void PollOnLine(int64_t now);
    int64_t GuardNanoseconds() const { return int64_t{registers_[12]} * 20'000'000; }

    Profile profile_;
    bool verbose_ = true;
    bool echo_ = true;
    bool quiet_ = false;
    uint8_t registers_[39] = {};
    State state_ = State::kCommand;
    std::string to_host_;
    std::string line_;
    std::string to_line_;
    std::vector<std::string> commands_;
    int listener_ = -1;
    int listen_port_ = -1;
    int incoming_ = -1;  // a call that rings
    int call_ = -1;      // the call being dialled, answered or held
    bool connecting_ = false;
    int rings_ = 0;
    int64_t next_ring_ = 0;
    int64_t deadline_ = 0;
    int64_t last_data_time_ = 0;
    int64_t escape_time_ = 0;
    int escape_count_ = 0;
    bool dtr_ = true;
};

}  // namespace platform
