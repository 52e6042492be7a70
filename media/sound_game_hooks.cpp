/*
 * Holds the one table of game callbacks that the sound code reads through SoundGame. It starts as
 * a copy of the constant null forms, and InstallSoundGameServices overwrites it entry by entry, so
 * that an entry can be called without a null test at any time.
 */
#include "media/sound_game_hooks.h"

namespace {

uint8_t DefaultEffectVolume() { return 224; }
uint8_t DefaultMusicVolume() { return 144; }
uint32_t DefaultOptionFlags() { return 0x01; }
int32_t Zero() { return 0; }
const char* NoText(int32_t) { return nullptr; }
int32_t CellZero(uint32_t) { return 0; }
bool EveryCellInView(int32_t) { return true; }
// Cell 130 gives column 2, since 130 = 2 * 64 + 2.
int32_t ColumnOfRow64(int32_t cell) { return cell & 63; }
int32_t NoDistance(int32_t, int32_t) { return 0; }

constexpr SoundGameServices kNullServices = {
    .effectVolume = DefaultEffectVolume,
    .musicVolume = DefaultMusicVolume,
    .optionFlags = DefaultOptionFlags,
    .gameType = Zero,
    .scenarioNumber = Zero,
    .text = NoText,
    .cellOf = CellZero,
    .cellInView = EveryCellInView,
    .viewCell = Zero,
    .viewWidth = Zero,
    .cellColumn = ColumnOfRow64,
    .cellDistance = NoDistance,
};

SoundGameServices Installed = kNullServices;

// An entry given as null keeps its null form.
template <typename Entry>
void Take(Entry& installed, Entry given, Entry null_form) {
    // The fallback is the null form and not the entry installed before, so a second install that
    // leaves an entry null undoes the first one's function.
    installed = given != nullptr ? given : null_form;
}

}  // namespace

const SoundGameServices& SoundGame() { return Installed; }

const SoundGameServices& NullSoundGameServices() { return kNullServices; }

// Entries are copied one at a time: a field added to SoundGameServices needs its own line here, or
// a function given for it never takes effect.
void InstallSoundGameServices(const SoundGameServices& services) {
    Take(Installed.effectVolume, services.effectVolume, kNullServices.effectVolume);
    Take(Installed.musicVolume, services.musicVolume, kNullServices.musicVolume);
    Take(Installed.optionFlags, services.optionFlags, kNullServices.optionFlags);
    Take(Installed.gameType, services.gameType, kNullServices.gameType);
    Take(Installed.scenarioNumber, services.scenarioNumber, kNullServices.scenarioNumber);
    Take(Installed.text, services.text, kNullServices.text);
    Take(Installed.cellOf, services.cellOf, kNullServices.cellOf);
    Take(Installed.cellInView, services.cellInView, kNullServices.cellInView);
    Take(Installed.viewCell, services.viewCell, kNullServices.viewCell);
    Take(Installed.viewWidth, services.viewWidth, kNullServices.viewWidth);
    Take(Installed.cellColumn, services.cellColumn, kNullServices.cellColumn);
    Take(Installed.cellDistance, services.cellDistance, kNullServices.cellDistance);
}
