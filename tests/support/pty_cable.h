#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

// The null-modem cable between two game programs whose serial ports are pseudo-terminals of their
// own (KORVALD_COMn=pty:LINK): it carries the bytes between the two slave sides, found by their links
// and opened again whenever a program makes its terminal anew. Dropped, it loses every byte until
// both sides are heard asking to reconnect (a frame whose packet is a CONNECT), and then carries
// again.
class PtyCable {
  public:
    PtyCable(std::string a, std::string b);
    ~PtyCable();
    PtyCable(const PtyCable&) = delete;
    PtyCable& operator=(const PtyCable&) = delete;

    void Drop();
    bool Dropped() const { return dropped_; }
    int Restorations() const { return restorations_; }

  private:
    void Reopen(int side);
    void Run();

    std::string paths_[2];
    std::filesystem::path targets_[2];
    int fds_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> dropped_{false};
    std::atomic<int> restorations_{0};
    bool heard_connect_[2] = {false, false};
    std::thread thread_;
};
