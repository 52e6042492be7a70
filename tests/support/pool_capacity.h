#pragma once

#include <cstdint>

#include "objects/object_pool.h"

// A pool that a test sizes for itself, put back to the capacity it found when the guard goes (released
// when it had none), so that the tests after it find the pool as the game or their fixture sized it.
// The elements of either size are forgotten, as a reset forgets them.
class KeptPoolCapacity {
  public:
    explicit KeptPoolCapacity(ObjectPool& pool) : pool_(pool), kept_(pool.Capacity()) {}
    ~KeptPoolCapacity() {
        if (kept_ == 0) {
            pool_.ReleasePool();
        } else {
            pool_.SetPoolCapacity(kept_);
        }
    }
    KeptPoolCapacity(const KeptPoolCapacity&) = delete;
    KeptPoolCapacity& operator=(const KeptPoolCapacity&) = delete;

  private:
    ObjectPool& pool_;
    int32_t kept_;
};
