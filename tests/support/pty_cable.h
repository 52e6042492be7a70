#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The null-modem cable between two game programs whose serial ports are pseudo-terminals of their
// own (KORVALD_COMn=pty:LINK): it carries the bytes between the two slave sides, found by their links
// and opened again whenever a program makes its terminal anew. Dropped, it loses every byte until
// both sides are heard asking to reconnect (a frame whose packet is a CONNECT), and then carries
// again. Given the programs' shared clock (platform/shared_clock.h, the path of its file), the cable
// is a passive member of it: it carries what the programs wrote before they waited before the time
// moves on, and looks again at every move, so that no program's time moves on past bytes the cable
// has not yet looked at, and each byte reaches the other program at the same tick on every run.
class PtyCable {
  public:
    PtyCable(std::string a, std::string b, std::string clock = "");
    ~PtyCable();
    PtyCable(const PtyCable&) = delete;
    PtyCable& operator=(const PtyCable&) = delete;

    void Drop();
    bool Dropped() const { return dropped_; }
    // From `from` until `until` (times of the shared clock, in nanoseconds) the cable holds back every
    // byte, and hands on what it held at its first look after `until`: for that while each program
    // hears nothing from the other, as over a line that stalls, without losing a byte. Called before
    // the programs start.
    void HoldBetween(int64_t from, int64_t until);
    int Restorations() const { return restorations_; }

  private:
    void Reopen(int side);
    // The side's terminal, open and not hung up: -1 when there is none.
    int Open(int side) const { return hung_up_[side] ? -1 : fds_[side]; }
    // Carries what each side has written; false when neither had anything.
    bool Carry();
    // True when the cable is dropped: the side's bytes are lost, and a CONNECT from both sides
    // restores the cable.
    bool LostWhileDropped(int side, const uint8_t* bytes, ssize_t count);
    // Writes the bytes to the side's terminal (while it is open).
    void Deliver(int side, const uint8_t* bytes, size_t count);
    void Run();

    std::string paths_[2];
    std::string clock_;
    // The terminal a side's link named when the cable opened it, and the cable's descriptor of it: kept
    // after the terminal hung up (`hung_up_`), until the link names another, so that the terminal's
    // number is nobody's while the cable looks for the next link (see Reopen).
    std::string terminals_[2];
    int fds_[2] = {-1, -1};
    bool hung_up_[2] = {false, false};
    std::atomic<bool> stop_{false};
    // Drop (the test's thread) and the cable's thread both change the drop state: the lock keeps the
    // flags of the sides heard and the dropped flag one state.
    std::mutex drop_lock_;
    std::atomic<bool> dropped_{false};
    std::atomic<int> restorations_{0};
    std::atomic<int64_t> hold_from_{0}, hold_until_{0};
    int64_t now_ = 0;               // the shared clock's time at the cable's last look
    std::vector<uint8_t> held_[2];  // what each side wrote while the cable held it back
    bool heard_connect_[2] = {false, false};
    std::thread thread_;
};
