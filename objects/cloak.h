#pragma once

#include <cstdint>

// Cloaking: a cloakable object fades out over 38 stages, stays invisible, and fades back in over 38.
enum class CloakState : uint8_t { Visible = 0, Cloaking = 1, Cloaked = 2, Uncloaking = 3 };

// A cloak state as a field of a saved record: its byte, where a byte past the last state reads as
// Visible.
struct CloakStateField {
    static uint32_t Save(CloakState state) { return static_cast<uint32_t>(state); }
    static bool Load(uint32_t raw, CloakState& state) {
        state = raw <= static_cast<uint32_t>(CloakState::Uncloaking) ? static_cast<CloakState>(raw)
                                                                     : CloakState::Visible;
        return true;
    }
};

// Stages of one full cloak or uncloak, one frame each.
constexpr int kCloakStages = 38;
// The cloak stage from which a shot or a shimmer restarts cloaking halfway.
constexpr uint16_t kShimmerStage = 19;

// How much of the object shows, 0 (all) to 5 (nothing), for drawing and for the cloak logic.
// `seen_as_owner` is true when the local player owns the object and ownership is not ignored: he
// sees his own cloaked objects as a shimmer (3) where everyone else sees nothing (5).
constexpr int CloakLevelOf(CloakState state, uint16_t stage, bool seen_as_owner) {
    switch (state) {
        case CloakState::Visible: return 0;
        case CloakState::Cloaked: return seen_as_owner ? 3 : 5;
        case CloakState::Cloaking:
        case CloakState::Uncloaking: break;
    }
    const int c = state == CloakState::Uncloaking ? kCloakStages - stage : stage;
    if (c <= 0) return 0;
    const int d = c * 256 / kCloakStages;
    if (d < 64) return 1;
    if (d < 128) return 2;
    if (d < 192 || seen_as_owner) return 3;
    if (d > 254) return 5;
    return 4;
}

// The passes that draw an object at a cloak level: the body through the owner's colours and the
// theater's ghost table (levels 0 to 2), a translucent tint (level 2 with the owner's colours, level 3
// without, in place of the body), and a shimmer (levels 1 to 4). Level 5 draws nothing.
enum class CloakFade : uint8_t { None, OwnerRemap };
enum class CloakGhost : uint8_t { None, UnitsTable, ShadeTable };
struct CloakPass {
    uint16_t flags;  // frame blitter flag word
    CloakFade fade;
    CloakGhost ghost;
};
constexpr uint16_t kCloakBodyFlags = 4400;
constexpr uint16_t kCloakTintFlags = 816;
constexpr uint16_t kCloakShimmerFlags = 560;

// Fills `passes` in drawing order; returns how many.
constexpr int CloakPassesFor(int level, CloakPass (&passes)[3]) {
    int n = 0;
    if (level >= 0 && level <= 2)
        passes[n++] = {kCloakBodyFlags, CloakFade::OwnerRemap, CloakGhost::UnitsTable};
    if (level == 2) passes[n++] = {kCloakTintFlags, CloakFade::OwnerRemap, CloakGhost::ShadeTable};
    if (level == 3) passes[n++] = {kCloakTintFlags, CloakFade::None, CloakGhost::ShadeTable};
    if (level >= 1 && level <= 4) passes[n++] = {kCloakShimmerFlags, CloakFade::None, CloakGhost::None};
    return n;
}
