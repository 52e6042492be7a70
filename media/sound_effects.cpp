/*
 * Turns effect ids into samples from the archives in memory, and plays speech from files through
 * one buffer. An effect at a map coordinate first gets its volume and pan from its distance to the
 * view, then its row gives the file name and base priority, and the data goes to the sample
 * player. Speech has one waiting place: QueueSpeech fills it, and ServiceSpeech, which must be
 * called regularly, loads and starts the entry once the buffer is no longer playing.
 * AllocateSpeechBuffer has to succeed before speech can load.
 */
#include "media/sound_effects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "core/game_file.h"
#include "core/memory.h"
#include "core/mix_archive.h"
#include "core/special_options.h"
#include "media/aud_codec.h"
#include "media/sound_game_hooks.h"
#include "media/sound_system.h"

namespace {

// The effect table, indexed by effect id: name, base priority, kind.
constexpr SoundEffectRow kSoundEffectTable[] = {
    {"BOMBIT1", 20, EffectKind::Plain},      // 0
    {"CMON1", 20, EffectKind::Plain},        // 1
    {"GOTIT1", 20, EffectKind::Plain},       // 2
    {"KEEPEM1", 20, EffectKind::Plain},      // 3
    {"LAUGH1", 20, EffectKind::Plain},       // 4
    {"LEFTY1", 20, EffectKind::Plain},       // 5
    {"NOPRBLM1", 20, EffectKind::Plain},     // 6
    {"ONIT1", 20, EffectKind::Plain},        // 7
    {"RAMYELL1", 20, EffectKind::Plain},     // 8
    {"ROKROLL1", 20, EffectKind::Plain},     // 9
    {"TUFFGUY1", 20, EffectKind::Plain},     // 10
    {"YEAH1", 20, EffectKind::Plain},        // 11
    {"YES1", 20, EffectKind::Plain},         // 12
    {"YO1", 20, EffectKind::Plain},          // 13
    {"GIRLOKAY", 20, EffectKind::Plain},     // 14
    {"GIRLYEAH", 20, EffectKind::Plain},     // 15
    {"GUYOKAY1", 20, EffectKind::Plain},     // 16
    {"GUYYEAH1", 20, EffectKind::Plain},     // 17
    {"2DANGR1", 10, EffectKind::Responses},  // 18
    {"ACKNO", 10, EffectKind::Responses},    // 19
    {"AFFIRM1", 10, EffectKind::Responses},  // 20
    {"AWAIT1", 10, EffectKind::Responses},   // 21
    {"MOVOUT1", 10, EffectKind::Responses},  // 22
    {"NEGATV1", 10, EffectKind::Responses},  // 23
    {"NOPROB", 10, EffectKind::Responses},   // 24
    {"READY", 10, EffectKind::Responses},    // 25
    {"REPORT1", 10, EffectKind::Responses},  // 26
    {"RITAWAY", 10, EffectKind::Responses},  // 27
    {"ROGER", 10, EffectKind::Responses},    // 28
    {"UGOTIT", 10, EffectKind::Responses},   // 29
    {"UNIT1", 10, EffectKind::Responses},    // 30
    {"VEHIC1", 10, EffectKind::Responses},   // 31
    {"YESSIR1", 10, EffectKind::Responses},  // 32
    {"BAZOOK1", 1, EffectKind::Child},       // 33
    {"BLEEP2", 1, EffectKind::Child},        // 34
    {"BOMB1", 1, EffectKind::Child},         // 35
    {"BUTTON", 1, EffectKind::Child},        // 36
    {"COMCNTR1", 10, EffectKind::Child},     // 37
    {"CONSTRU2", 10, EffectKind::Child},     // 38
    {"CRUMBLE", 1, EffectKind::Child},       // 39
    {"FLAMER2", 4, EffectKind::Child},       // 40
    {"GUN18", 4, EffectKind::Child},         // 41
    {"GUN19", 4, EffectKind::Child},         // 42
    {"GUN20", 4, EffectKind::Child},         // 43
    {"GUN5", 4, EffectKind::Child},          // 44
    {"GUN8", 4, EffectKind::Child},          // 45
    {"GUNCLIP1", 1, EffectKind::Child},      // 46
    {"HVYDOOR1", 5, EffectKind::Child},      // 47
    {"HVYGUN10", 1, EffectKind::Child},      // 48
    {"ION1", 1, EffectKind::Child},          // 49
    {"MGUN11", 1, EffectKind::Child},        // 50
    {"MGUN2", 1, EffectKind::Child},         // 51
    {"NUKEMISL", 1, EffectKind::Child},      // 52
    {"NUKEXPLO", 1, EffectKind::Child},      // 53
    {"OBELRAY1", 1, EffectKind::Child},      // 54
    {"OBELPOWR", 1, EffectKind::Child},      // 55
    {"POWRDN1", 1, EffectKind::Child},       // 56
    {"RAMGUN2", 1, EffectKind::Child},       // 57
    {"ROCKET1", 1, EffectKind::Child},       // 58
    {"ROCKET2", 1, EffectKind::Child},       // 59
    {"SAMMOTR2", 1, EffectKind::Child},      // 60
    {"SCOLD2", 1, EffectKind::Child},        // 61
    {"SIDBAR1C", 1, EffectKind::Child},      // 62
    {"SIDBAR2C", 1, EffectKind::Child},      // 63
    {"SQUISH2", 1, EffectKind::Child},       // 64
    {"TNKFIRE2", 1, EffectKind::Child},      // 65
    {"TNKFIRE3", 1, EffectKind::Child},      // 66
    {"TNKFIRE4", 1, EffectKind::Child},      // 67
    {"TNKFIRE6", 1, EffectKind::Child},      // 68
    {"TONE15", 0, EffectKind::Child},        // 69
    {"TONE16", 0, EffectKind::Child},        // 70
    {"TONE2", 1, EffectKind::Child},         // 71
    {"TONE5", 10, EffectKind::Child},        // 72
    {"TOSS", 1, EffectKind::Child},          // 73
    {"TRANS1", 1, EffectKind::Child},        // 74
    {"TREEBRN1", 1, EffectKind::Child},      // 75
    {"TURRFIR5", 1, EffectKind::Child},      // 76
    {"XPLOBIG4", 5, EffectKind::Child},      // 77
    {"XPLOBIG6", 5, EffectKind::Child},      // 78
    {"XPLOBIG7", 5, EffectKind::Child},      // 79
    {"XPLODE", 1, EffectKind::Child},        // 80
    {"XPLOS", 4, EffectKind::Child},         // 81
    {"XPLOSML2", 5, EffectKind::Child},      // 82
    {"NUYELL1", 10, EffectKind::Plain},      // 83
    {"NUYELL3", 10, EffectKind::Plain},      // 84
    {"NUYELL4", 10, EffectKind::Plain},      // 85
    {"NUYELL5", 10, EffectKind::Plain},      // 86
    {"NUYELL6", 10, EffectKind::Plain},      // 87
    {"NUYELL7", 10, EffectKind::Plain},      // 88
    {"NUYELL10", 10, EffectKind::Plain},     // 89
    {"NUYELL11", 10, EffectKind::Plain},     // 90
    {"NUYELL12", 10, EffectKind::Plain},     // 91
    {"YELL1", 1, EffectKind::Plain},         // 92
    {"MYES1", 10, EffectKind::Plain},        // 93
    {"MCOMND1", 10, EffectKind::Plain},      // 94
    {"MHELLO1", 10, EffectKind::Plain},      // 95
    {"MHMMM1", 10, EffectKind::Plain},       // 96
    {"MPLAN3", 10, EffectKind::Plain},       // 97
    {"MCOURSE1", 10, EffectKind::Plain},     // 98
    {"MYESYES1", 10, EffectKind::Plain},     // 99
    {"MKRYST1", 10, EffectKind::Plain},      // 100
    {"MTHANKS1", 10, EffectKind::Plain},     // 101
    {"CASHTURN", 10, EffectKind::Plain},     // 102
    {"BLEEP2", 10, EffectKind::Plain},       // 103
    {"DINOMOUT", 10, EffectKind::Plain},     // 104
    {"DINOYES", 10, EffectKind::Plain},      // 105
    {"DINOATK1", 10, EffectKind::Plain},     // 106
    {"DINODIE1", 10, EffectKind::Plain},     // 107
};
constexpr int kEffectRowsFull = 108;
constexpr int kEffectRowsOld = 104;  // the builds before the four last rows
// Row 27 has another name in every build but V122; SoundEffectAt exchanges the row.
constexpr int kRenamedRow = 27;
constexpr const char kOldRenamedName[] = "RITWAWA";
// A row added to or removed from the table must be matched in kEffectRowsFull, which bounds the
// ids.
static_assert(sizeof kSoundEffectTable / sizeof kSoundEffectTable[0] == kEffectRowsFull);

// Room for eight letters, a four-character extension and the terminator, with three bytes to
// spare.
constexpr int kFileNameSize = 16;
constexpr int32_t kFullVolume = 255;
constexpr int32_t kFarthestCells = 64;
constexpr int32_t kQuietestVolume = 25;
constexpr int32_t kPanMax = 32767;

// Takes priority and kind from the table row, so that only the name differs.
const SoundEffectRow oldRenamedRow = {kOldRenamedName, kSoundEffectTable[kRenamedRow].priority,
                                      kSoundEffectTable[kRenamedRow].kind};

// The variation matters only for responses, where sign and parity choose one of four files: -1
// gives .V00, 1 gives .V01, -2 gives .V02, and 2 or 0 gives .V03.
const char* EffectExtension(EffectKind kind, int variation) {
    switch (kind) {
        case EffectKind::Child: return SpecialOptionOn(kSpecialChildSounds) ? ".JUV" : ".AUD";
        case EffectKind::Responses: {
            const bool odd = (std::abs(variation) & 1) != 0;
            if (variation < 0) return odd ? ".V00" : ".V02";
            return odd ? ".V01" : ".V03";
        }
        default: return ".AUD";
    }
}

// Id -1 stands for no effect. Other ids outside the table are caught later, when SoundEffectAt
// returns null.
bool EffectsCanPlay(int id) {
    return SoundGame().effectVolume() != 0 && SoundCardId != 0 && SoundStartedFlag && id != -1;
}

// Volume and pan of an effect at a map cell outside the view.
void DistantVolumeAndPan(int32_t cell, int32_t* volume, int32_t* pan) {
    const SoundGameServices& game = SoundGame();
    const int32_t viewCell = game.viewCell();
    int32_t distance = game.cellDistance(viewCell, cell);
    // The volume starts at half and falls by two a cell: distance 0 gives 255 >> 1 = 127, distance
    // 10 gives (255 - 40) >> 1 = 107. From 51 cells on it stays at 25, so a distant effect never
    // fades out completely.
    distance = std::min(distance, kFarthestCells);
    *volume = std::max(kQuietestVolume, (kFullVolume - std::min(distance * 4, kFullVolume)) >> 1);

    const int32_t width = game.viewWidth();
    // The view width counts 256 units to a cell and is rounded to the nearest whole cell: 2560
    // gives 10.
    const int32_t wholeCells = (width + 128) >> 8;
    // Columns are counted from the middle of the view, taking the view cell as its left edge. With
    // the view cell in column 20 and a width of 10 cells, an effect in column 33 has dx = 33 - 25
    // = 8.
    const int32_t dx = game.cellColumn(cell) - (game.cellColumn(viewCell) + wholeCells / 2);
    *pan = 0;
    // An effect above or below the view, within half its width of the middle, stays centred.
    // Further out each cell adds 2048: dx 8 gives 16384, and dx 16 would give 32768, one too many,
    // so it is limited to 32767.
    if (std::abs(dx) > ((width / 2 + 128) >> 8)) *pan = std::clamp(dx * 32768 / 16, -kPanMax, kPanMax);
}

}  // namespace

// Relies on the enumerators being in order of age, as the comparison is by value.
int SoundEffectCount(GameVersion version) {
    return static_cast<int>(version) >= static_cast<int>(GameVersion::V120) ? kEffectRowsFull
                                                                            : kEffectRowsOld;
}

const SoundEffectRow* SoundEffectAt(int id, GameVersion version) {
    if (id < 0 || id >= SoundEffectCount(version)) return nullptr;
    // Tests for V122 alone, not for an age, so V120 has the full table but still the older name.
    // Callers get a pointer to constant data and must not free it.
    if (id == kRenamedRow && version != GameVersion::V122) return &oldRenamedRow;
    return &kSoundEffectTable[id];
}

// True means that the id has a row and a name was written, not that the file exists. A name longer
// than the buffer is cut and still reported as true.
bool SoundEffectFileName(int id, int variation, char* name, int size, GameVersion version) {
    const SoundEffectRow* row = SoundEffectAt(id, version);
    if (row == nullptr || name == nullptr || size <= 0) return false;
    std::snprintf(name, static_cast<size_t>(size), "%s%s", row->name, EffectExtension(row->kind, variation));
    return true;
}

void EffectPlacement(uint32_t coordinate, int32_t* volume, int32_t* pan) {
    *volume = kFullVolume;
    *pan = 0;
    // Coordinate 0 means no place on the map: the effect keeps full volume in the centre, as does
    // one whose cell is in view.
    if (coordinate == 0) return;
    const int32_t cell = SoundGame().cellOf(coordinate);
    if (!SoundGame().cellInView(cell)) DistantVolumeAndPan(cell, volume, pan);
}

void PlayEffectAt(int id, uint32_t coordinate, int variation) {
    // PlayEffect makes the same test for its direct callers; here it saves working out the
    // placement for nothing.
    if (!EffectsCanPlay(id)) return;
    int32_t volume;
    int32_t pan;
    EffectPlacement(coordinate, &volume, &pan);
    // Scales the placement volume by the volume option, rounding to nearest: 107 at option volume
    // 128 gives (13696 + 128) >> 8 = 54. Full volume at option 255 comes out as 254.
    PlayEffect(id, (volume * SoundGame().effectVolume() + 128) >> 8, variation, pan);
}

// The volume is used as given, so a direct caller must already have applied the volume option.
// Returns -1 when the effect cannot play or its data is not found, otherwise what SamplePlay
// returns.
int PlayEffect(int id, int32_t volume, int variation, int32_t pan) {
    if (!EffectsCanPlay(id)) return -1;
    const SoundEffectRow* row = SoundEffectAt(id);
    char name[kFileNameSize];
    if (row == nullptr || !SoundEffectFileName(id, variation, name, sizeof name)) return -1;
    // Effects come only from the archives held in memory, never from the disk.
    const uint8_t* data = RetrieveMixData(name);
    if (data == nullptr) return -1;
    // Priority falls with the volume, so a distant effect counts for less than a near one. Base
    // priority 20 becomes 20 at volume 254 and 4 at volume 54; base priority 1 rounds to 0 below
    // volume 128.
    return SamplePlay(data, (row->priority * volume + 128) >> 8, volume, pan);
}

// ---------------------------------------------------------------------------------------------------
// Speech

const char* const SpeechTable[kSpeechCount] = {
    "ACCOM1",   "FAIL1",    "BLDG1",    "CONSTRU1", "UNITREDY", "NEWOPT1",  "DEPLOY1",  "KELDEAD1",
    "ZURDEAD1", "CIVDEAD1", "NOCASH1",  "BATLCON1", "REINFOR1", "CANCEL1",  "BLDGING1", "LOPOWER1",
    "NOPOWER1", "MOCASH1",  "BASEATK1", "INCOME1",  "ENEMYA",   "NUKE1",    "NOBUILD1", "PRIBLDG1",
    "ZURCAPT1", "KELCAPT1", "IONCHRG1", "IONREDY1", "NUKAVAIL", "NUKLNCH1", "UNITLOST", "STRCLOST",
    "NEEDHARV", "SELECT1",  "AIRREDY1", "NOREDY1",  "TRANSSEE", "TRANLOAD", "ENMYAPP1", "SILOS1",
    "ONHOLD1",  "REPAIR1",  "ESTRUCX",  "GSTRUC1",  "NSTRUC1",  "ENMYUNIT"};

SpeechState TheSpeech;
// These names are references to the members of TheSpeech, so a change through either is seen by
// both.
uint8_t*& SpeechBuffer = TheSpeech.buffer;
SpeechId& QueuedSpeech = TheSpeech.queued;
SpeechId& PlayingSpeech = TheSpeech.playing;
SpeechId& LoadedSpeech = TheSpeech.loaded;

// May be called again: an existing buffer is kept, but its contents are forgotten, so the next
// speech is read from its file.
bool AllocateSpeechBuffer() {
    if (SpeechBuffer == nullptr) SpeechBuffer = static_cast<uint8_t*>(MemAllocate(kSpeechBufferSize, 0));
    LoadedSpeech = kNoSpeech;
    return SpeechBuffer != nullptr;
}

void QueueSpeech(SpeechId id) {
    if (SoundGame().effectVolume() == 0 || SoundCardId == 0) return;
    // The first speech to wait keeps its place and later ones are dropped. A speech is also
    // refused while it is itself marked as playing, a mark that lasts until ServiceSpeech finds
    // the buffer finished.
    if (id == kNoSpeech || id == QueuedSpeech || id == PlayingSpeech || QueuedSpeech != kNoSpeech) return;
    QueuedSpeech = id;
}

namespace {

// Reads the speech file into the buffer; false when nothing playable was read. A file longer than the
// buffer is cut there, and the header then claims only the bytes that were read.
bool LoadSpeech(SpeechId id) {
    if (id >= kSpeechCount || SpeechBuffer == nullptr) return false;
    char name[kFileNameSize];
    std::snprintf(name, sizeof name, "%s.AUD", SpeechTable[id]);
    LoadedSpeech = kNoSpeech;  // the buffer is overwritten from here on
    GameFile file(name);
    if (!file.IsAvailable() || !file.Open(FileRights::Read)) return false;
    const int32_t read = file.Read(SpeechBuffer, kSpeechBufferSize);
    file.Close();
    // A file with nothing after its header has no sound. Leaving here keeps LoadedSpeech at none,
    // so the overwritten buffer is not taken for the speech it held before.
    if (read <= kAudHeaderSize) return false;
    // The size field is the four little-endian bytes at offset 2. If it claims 5000 bytes and only
    // 4000 were read after the header, 4000 is written back; a smaller claim is left as it is.
    const uint32_t claimed = ReadLittle32(SpeechBuffer + 2);
    WriteLittle32(SpeechBuffer + 2,
                  std::min<uint32_t>(claimed, static_cast<uint32_t>(read - kAudHeaderSize)));
    LoadedSpeech = id;
    return true;
}

}  // namespace

// Nothing is loaded while the buffer is still playing, because LoadSpeech would overwrite the
// sound being heard.
void ServiceSpeech() {
    if (SoundCardId == 0 || SamplePlaying(SpeechBuffer)) return;
    PlayingSpeech = kNoSpeech;
    if (QueuedSpeech == kNoSpeech) return;
    // A speech still in the buffer is played again without reading its file.
    if (QueuedSpeech == LoadedSpeech || LoadSpeech(QueuedSpeech)) {
        if (SamplePlay(SpeechBuffer, kSpeechPriority, SoundGame().effectVolume(), 0) != -1)
            PlayingSpeech = QueuedSpeech;
    }
    // The entry is cleared even if loading or starting failed, so a speech that cannot be played
    // is dropped and does not block the ones after it.
    QueuedSpeech = kNoSpeech;
}

// The buffer keeps its contents, so the same speech can start again without a read. PlayingSpeech
// is not reset here but at the next ServiceSpeech.
void StopSpeech() {
    QueuedSpeech = kNoSpeech;
    // These two builds pass the stop on even when there is no sound card.
    const bool unchecked = GameBuild::Is118() || GameBuild::Is107();
    if (SoundCardId != 0 || unchecked) SampleStop(SpeechBuffer);
}

// Services the queue before answering, so a loop that only waits on this function still gets a
// queued speech started and ends after it.
bool SpeechPlaying() {
    ServiceSpeech();
    return SoundCardId != 0 && (QueuedSpeech != kNoSpeech || SamplePlaying(SpeechBuffer));
}
