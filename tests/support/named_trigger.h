#pragma once

#include "world/trigger.h"

// One real trigger of a name in an emptied trigger pool, for tests of the readers that attach triggers
// to what they read by name (a trigger's name has at most four characters). The sides' plans, the
// trigger pool among them, are emptied again when it goes.
class NamedTrigger {
  public:
    explicit NamedTrigger(const char* name) {
        ResetPlansState();
        trigger_ = AllocateTrigger();
        if (trigger_ != nullptr) SetTriggerName(*trigger_, name);
    }
    ~NamedTrigger() { ResetPlansState(); }
    NamedTrigger(const NamedTrigger&) = delete;
    NamedTrigger& operator=(const NamedTrigger&) = delete;

    Trigger* get() const { return trigger_; }
    // How many objects, cells and terrains carry the trigger.
    int32_t holders() const { return trigger_ != nullptr ? trigger_->holders : -1; }

  private:
    Trigger* trigger_ = nullptr;
};
