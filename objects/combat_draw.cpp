/*
 * Draws what lies over a combat object's picture (health bar, selection brackets and pips) and,
 * separately, the picture itself in the passes its cloak level asks for. Draw hands DrawPips the
 * position that the brackets give back, so the brackets must come first. The bar and brackets go
 * to the current drawing surface through a clipped view, while pips and cloaked bodies go through
 * the front end's shape drawer.
 */
#include "core/special_options.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "objects/combat_object.h"
#include "objects/combat_overlay.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

// The text window's rectangle on the current drawing surface, as a view that clips to it.
PixelView WindowView(int32_t window) {
    // A window number outside the table falls back to window 0 instead of reading past the array.
    const TextWindow& w = TextWindows[window >= 0 && window < kTextWindowCount ? window : 0];
    // x and width are kept in columns and need scaling to pixels; y and height are used as they
    // are.
    return PixelView(CurrentDrawSurface, w.x * kTextWindowColumnPixels, w.y,
                     w.width * kTextWindowColumnPixels, w.height);
}

void DrawFrame(const uint8_t* shape, int32_t frame, int32_t x, int32_t y, int32_t window, uint32_t flags,
               const uint8_t* fade, const uint8_t* ghost) {
    FrontEnd().draw_shape(shape, frame, x, y, window, flags, fade, ghost);
}

const uint8_t* FadeTable(const char* name) { return FrontEnd().fade_table(name); }

}  // namespace

void CombatObject::Draw(int32_t x, int32_t y, int32_t window) {
    // Done before the early returns, so the change mark is cleared for an unselected object too.
    door.ClearChanged();
    if (!IsSelected() && !SpecialOptionOn(kSpecialShowAllStatus)) return;
    if (CurrentDrawSurface == nullptr) return;

    if (Kind() == ObjectKind::Infantry) y -= 6;
    if (Kind() == ObjectKind::Building && CombatTypeOf()->id == 15) y -= 5;
    int32_t w = 0, h = 0;
    CombatTypeOf()->Dimensions(w, h);

    const HouseId player = LocalPlayerHouseId();
    const bool friendly =
        owner == player || HousesAllied(owner, player) || SpecialOptionOn(kSpecialEveryHealthBar);
    PixelView view = WindowView(window);
    if (strength != 0 && friendly) DrawHealthBar(view, x, y, w, h, HealthRatio(), FadeTable("SHADE"));
    if (IsSelected()) {
        int32_t pip_x = 0, pip_y = 0;
        DrawSelectBrackets(view, x, y, w, h, friendly, pip_x, pip_y);
        // The option that opens every health bar does not open the pips: those stay with own and
        // allied objects.
        if (owner == player || HousesAllied(owner, player)) DrawPips(pip_x, pip_y, window);
    }
}

int32_t CombatObject::PassengerPip() const { return kPipFull; }

void CombatObject::DrawPips(int32_t x, int32_t y, int32_t window) {
    const int32_t pips = CombatTypeOf()->MaxPips();
    if (CombatTypeOf()->HasCombatFlag(CombatTypeFlag::kTransporter)) {
        const GameObject* passenger = cargo.first;
        for (int32_t i = 0; i < pips; ++i) {
            int32_t frame = kPipEmpty;
            if (passenger != nullptr) {
                frame = passenger->IsCombatObject()
                            ? static_cast<const CombatObject*>(passenger)->PassengerPip()
                            : kPipFull;
                // Once the chain ends the pointer stays null and the remaining pips are empty: two
                // passengers with five pips leave three empty.
                passenger = passenger->next;
            }
            DrawFrame(PipsShape, frame, x + i * kPipSpacing, y, window, 0, nullptr, nullptr);
        }
    } else {
        const int32_t full = PipCount();
        for (int32_t i = 0; i < pips; ++i) {
            DrawFrame(PipsShape, i < full ? kPipFull : kPipEmpty, x + i * kPipSpacing, y, window, 0, nullptr,
                      nullptr);
        }
    }
    if (HasCombatFlag(CombatFlag::kPrimary))
        DrawFrame(PipsShape, kPipPrimary, x - 2, y - 3, window, 0, nullptr, nullptr);
}

const uint8_t* CombatObject::RemapTable() const { return HouseColorRemapOf(owner, flash.Toggled()); }

void DrawCloaked(const CombatObject& object, const uint8_t* shape, int32_t frame, int32_t x, int32_t y,
                 int32_t window) {
    CloakPass passes[3]{};
    // Ownership counts here: the player's own cloaked object is at level 3 and gets a tint and a
    // shimmer, while for others level 5 gives no pass at all.
    const int count = CloakPassesFor(object.CloakLevel(false), passes);
    for (int i = 0; i < count; ++i) {
        const CloakPass& pass = passes[i];
        const uint8_t* fade = pass.fade == CloakFade::OwnerRemap ? object.RemapTable() : nullptr;
        const uint8_t* ghost = nullptr;
        if (pass.ghost == CloakGhost::UnitsTable) ghost = FadeTable("UNITS");
        if (pass.ghost == CloakGhost::ShadeTable) ghost = FadeTable("SHADE");
        DrawFrame(shape, frame, x, y, window, pass.flags, fade, ghost);
    }
}
