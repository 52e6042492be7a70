#pragma once

#include <cstdint>

#include "core/game_build.h"
#include "media/sound_effects.h"  // kNoSpeech
#include "objects/record_stream.h"
#include "world/game_state.h"

// One special weapon of a side: whether it is there, how far it has charged, whether it waits on
// low power or goes after one shot, and the speeches of its changes. The side's AI step keeps it
// charging; firing uses it up; triggers grant it. The sidebar draws its clock from ChargeProgress.

namespace ChargeFlag {
constexpr uint8_t kPresent = 1u << 0;
constexpr uint8_t kOneShot = 1u << 1;  // removed after use
constexpr uint8_t kReady = 1u << 2;
constexpr uint8_t kOnHold = 1u << 3;
}  // namespace ChargeFlag

constexpr int32_t kChargeRecordSize = 28;
constexpr int32_t kChargeReadyProgress = 102;

struct SpecialWeaponCharge {
    uint8_t flags;
    FrameCountdown countdown;
    int32_t last_progress;  // the progress last reported to the display, -1 none
    int32_t held_frames;    // frames left when put on hold
    uint8_t ready_speech;
    uint8_t charging_speech;
    uint8_t status_speech;
    uint8_t hold_speech;
    int32_t full_time;

    bool Has(uint8_t flag) const { return (flags & flag) != 0; }
    void Set(uint8_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    bool IsPresent() const { return Has(ChargeFlag::kPresent); }
    bool IsReady() const { return Has(ChargeFlag::kReady); }
    bool IsOneShot() const { return Has(ChargeFlag::kOneShot); }
    bool IsOnHold() const { return Has(ChargeFlag::kOnHold); }

    // The record, kChargeRecordSize bytes.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        io.U8(self.flags);
        io.Zero(3);
        CountdownFields(io, self.countdown);
        io.U32(self.last_progress);
        io.U32(self.held_frames);
        io.U8(self.ready_speech);
        io.U8(self.charging_speech);
        io.U8(self.status_speech);
        io.U8(self.hold_speech);
        io.U32(self.full_time);
    }
};

void InitCharge(SpecialWeaponCharge& charge, int32_t full_time, uint8_t ready, uint8_t charging,
                uint8_t status, uint8_t on_hold);
bool EnableCharge(SpecialWeaponCharge& charge, bool one_shot, bool speak, bool held);
bool DisableCharge(SpecialWeaponCharge& charge, bool force);
bool RestartCharge(SpecialWeaponCharge& charge, bool speak);
bool HoldCharge(SpecialWeaponCharge& charge, bool hold);
// After firing: true when a one-shot charge was removed, false otherwise (also when refused).
bool UseCharge(SpecialWeaponCharge& charge, bool speak);
// Once per frame: true when the display must redraw the charge's clock.
bool UpdateCharge(SpecialWeaponCharge& charge, bool speak);
// 0 absent, 102 ready, else 0..102 rounded from the time charged.
int32_t ChargeProgress(const SpecialWeaponCharge& charge);
void SpeakChargeStatus(const SpecialWeaponCharge& charge);
void ForceChargeReady(SpecialWeaponCharge& charge, bool speak);

// Builds up to 1.19 remove a one-shot charge even when not forced.
bool DisableRemovesOneShotUnforced(GameVersion build);
