/*
 * Moves a weapon's charge between absent, charging, on hold and ready, with the state kept as bits
 * in flags. EnableCharge starts the countdown through RestartCharge, UpdateCharge sets the ready
 * bit when it runs out, and UseCharge either restarts the charge or removes a one-shot one.
 * InitCharge comes first, because the other calls test the flags and use the full time and
 * speeches it stores.
 */
#include "world/special_weapon.h"

#include "objects/game_sound.h"

namespace {

void Speak(uint8_t speech) {
    if (speech != kNoSpeech) SaySpeech(speech);
}

}  // namespace

void InitCharge(SpecialWeaponCharge& charge, int32_t full_time, uint8_t ready, uint8_t charging,
                uint8_t status, uint8_t on_hold) {
    // Clears the four state bits and leaves the upper four as they were.
    charge.flags &= 0xF0;
    charge.countdown.Set(0);
    charge.last_progress = -1;
    charge.held_frames = 0;
    charge.ready_speech = ready;
    charge.charging_speech = charging;
    charge.status_speech = status;
    charge.hold_speech = on_hold;
    charge.full_time = full_time;
}

bool EnableCharge(SpecialWeaponCharge& charge, bool one_shot, bool speak, bool held) {
    if (charge.IsPresent()) return false;
    charge.Set(ChargeFlag::kPresent, true);
    charge.Set(ChargeFlag::kOneShot, one_shot);
    const bool restarted = RestartCharge(charge, speak && !held);
    // The hold follows the restart, which would clear it and which sets the countdown whose
    // remaining frames HoldCharge saves. HoldCharge refuses a one-shot charge, so that one goes on
    // charging even when held is true.
    if (held) HoldCharge(charge, true);
    return restarted;
}

bool DisableCharge(SpecialWeaponCharge& charge, bool force) {
    if (!charge.IsPresent()) return false;
    if (charge.IsOneShot() && !force && !DisableRemovesOneShotUnforced(GameBuild::Version())) return false;
    charge.Set(ChargeFlag::kPresent, false);
    charge.Set(ChargeFlag::kReady, false);
    return true;
}

bool RestartCharge(SpecialWeaponCharge& charge, bool speak) {
    if (!charge.IsPresent() || charge.IsReady()) return false;
    charge.Set(ChargeFlag::kOnHold, false);
    // No progress value equals -1, so the next UpdateCharge is sure to report a change.
    charge.last_progress = -1;
    charge.countdown.Set(charge.full_time);
    if (speak) Speak(charge.charging_speech);
    return true;
}

bool HoldCharge(SpecialWeaponCharge& charge, bool hold) {
    if (!charge.IsPresent() || charge.IsReady() || charge.IsOneShot() || charge.IsOnHold() == hold)
        return false;
    if (hold) {
        charge.held_frames = charge.countdown.Remaining();
    } else {
        charge.countdown.Set(charge.held_frames);
    }
    charge.Set(ChargeFlag::kOnHold, hold);
    return true;
}

bool UseCharge(SpecialWeaponCharge& charge, bool speak) {
    if (charge.IsOnHold() || !charge.IsPresent() || !charge.IsReady()) return false;
    charge.Set(ChargeFlag::kReady, false);
    if (charge.IsOneShot()) {
        // With the one-shot bit still set, the unforced DisableCharge below would refuse in builds
        // where DisableRemovesOneShotUnforced is false.
        charge.Set(ChargeFlag::kOneShot, false);
        DisableCharge(charge, false);
        return true;
    }
    RestartCharge(charge, speak);
    return false;
}

bool UpdateCharge(SpecialWeaponCharge& charge, bool speak) {
    if (!charge.IsPresent() || charge.IsReady()) return false;
    if (charge.IsOnHold()) {
        // A hold is reported once: the first call stores -1 and returns true, later ones return
        // false.
        if (charge.last_progress == -1) return false;
        charge.last_progress = -1;
        return true;
    }
    if (!charge.countdown.RunOut()) {
        const int32_t progress = ChargeProgress(charge);
        if (progress == charge.last_progress) return false;
        charge.last_progress = progress;
        return true;
    }
    charge.Set(ChargeFlag::kReady, true);
    if (speak) Speak(charge.ready_speech);
    return true;
}

int32_t ChargeProgress(const SpecialWeaponCharge& charge) {
    if (!charge.IsPresent()) return 0;
    if (charge.IsReady()) return kChargeReadyProgress;
    int32_t left = charge.IsOnHold() ? charge.held_frames : charge.countdown.Remaining();
    if (left < 0) left = 0;
    const uint32_t elapsed = static_cast<uint32_t>(charge.full_time - left);
    uint32_t scaled = elapsed;
    // The elapsed share is first scaled to 256, then to 102 with rounding. With full_time 1000 and
    // 750 frames left, 250 * 256 / 1000 gives 64, and (64 * 102 + 128) / 256 gives 26. A full_time
    // of 0 skips the division.
    if (charge.full_time != 0) scaled = elapsed * 256u / static_cast<uint32_t>(charge.full_time);
    return static_cast<int32_t>((scaled * 102u + 128u) / 256u);
}

void SpeakChargeStatus(const SpecialWeaponCharge& charge) {
    Speak(charge.IsOnHold() ? charge.hold_speech : charge.status_speech);
}

void ForceChargeReady(SpecialWeaponCharge& charge, bool speak) {
    if (!charge.IsPresent()) return;
    charge.Set(ChargeFlag::kOnHold, false);
    charge.Set(ChargeFlag::kReady, true);
    if (speak) Speak(charge.ready_speech);
}

bool DisableRemovesOneShotUnforced(GameVersion build) { return static_cast<int>(build) <= 119; }
