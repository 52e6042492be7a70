#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

// The defenders an unarmed computer object under attack calls to its help: the first six offers are
// kept; after that an offer above the threshold (0 at first) takes the place of every kept defender
// whose value equals the threshold, and the threshold becomes the smallest of the kept values and the
// offer's. The seventh offer thus replaces nothing and only sets the threshold.
template <typename Defender>
class HelpRoster {
  public:
    static constexpr int kCapacity = 6;

    struct Entry {
        Defender defender;
        int32_t value;
    };

    void Offer(Defender defender, int32_t value) {
        if (count_ < kCapacity) {
            entries_[count_++] = {defender, value};
            return;
        }
        if (value <= threshold_) return;
        int32_t smallest = value;
        for (Entry& e : entries_) {
            if (e.value == threshold_) e = {defender, value};
            smallest = std::min(smallest, e.value);
        }
        threshold_ = smallest;
    }

    // The kept defenders by decreasing value; equal values keep the order in which they were kept.
    int SortedByValue(std::array<Entry, kCapacity>& out) const {
        std::copy(entries_.begin(), entries_.begin() + count_, out.begin());
        std::stable_sort(out.begin(), out.begin() + count_,
                         [](const Entry& a, const Entry& b) { return a.value > b.value; });
        return count_;
    }

    int Count() const { return count_; }

  private:
    std::array<Entry, kCapacity> entries_{};
    int count_ = 0;
    int32_t threshold_ = 0;
};
