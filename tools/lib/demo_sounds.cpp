/*
 * Makes the sound effects, announcer lines and music themes of the demo set as encoded AUD
 * members. An effect name either has words in VoiceWords and is spoken by the speech synthesiser,
 * or goes to Synthesised, which picks a recipe of noise and tones by the name. Variation comes
 * from a hash of the name instead of a random source, so a name leads to the same parameters on
 * each run. The build functions clear or replace the caller's list, gather members into it and
 * return false with a message on failure. The theme functions share one test of what the older
 * builds know, which splits the themes between the archive and the loose files.
 */
#include "tools/lib/demo_sounds.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "media/music_themes.h"
#include "media/sound_effects.h"
#include "tools/lib/aud_writer.h"
#include "tools/lib/demo_sounds_music.h"
#include "tools/lib/sound_synth.h"
#include "tools/lib/speech_synth.h"

namespace {

constexpr int kRate = 22050;
// Used by Explosion, whose sounds therefore take half the samples of the other effects for the
// same time.
constexpr int kLowRate = 11025;
constexpr int kThemeSeconds = 60;  // the least a theme plays before it comes round again

// Our own wording of each voice effect.
const std::map<std::string, std::string>& VoiceWords() {
    // An entry here is what makes a name spoken: SynthesiseEffect refuses it and
    // BuildDemoSoundFiles queues it for speech. Each row of the Responses kind must have one,
    // because its words are taken straight from the map.
    static const std::map<std::string, std::string> words = {
        {"BOMBIT1", "Charges set!"},
        {"CMON1", "Come on!"},
        {"GOTIT1", "Got it."},
        {"KEEPEM1", "Keep them coming!"},
        {"LAUGH1", "Ha ha ha!"},
        {"LEFTY1", "Moving left."},
        {"NOPRBLM1", "No problem."},
        {"ONIT1", "On it."},
        {"RAMYELL1", "Charge!"},
        {"ROKROLL1", "Let's roll!"},
        {"TUFFGUY1", "Bring it on."},
        {"YEAH1", "Yeah!"},
        {"YES1", "Yes."},
        {"YO1", "Yo."},
        {"GIRLOKAY", "Okay."},
        {"GIRLYEAH", "Yeah."},
        {"GUYOKAY1", "Okay."},
        {"GUYYEAH1", "Yeah."},
        {"2DANGR1", "Danger."},
        {"ACKNO", "Acknowledged."},
        {"AFFIRM1", "Affirmative."},
        {"AWAIT1", "Awaiting orders."},
        {"MOVOUT1", "Moving out."},
        {"NEGATV1", "Negative."},
        {"NOPROB", "No problem."},
        {"READY", "Ready."},
        {"REPORT1", "Reporting."},
        {"RITAWAY", "Right away."},
        {"RITWAWA", "Right away."},
        {"ROGER", "Roger."},
        {"UGOTIT", "You got it."},
        {"UNIT1", "Unit reporting."},
        {"VEHIC1", "Vehicle reporting."},
        {"YESSIR1", "Yes sir."},
        {"NUYELL1", "Aaah!"},
        {"NUYELL3", "Aaargh!"},
        {"NUYELL4", "Ohhh!"},
        {"NUYELL5", "Aiee!"},
        {"NUYELL6", "Uhhh!"},
        {"NUYELL7", "Aaaah!"},
        {"NUYELL10", "Noooo!"},
        {"NUYELL11", "Argh!"},
        {"NUYELL12", "Oww!"},
        {"YELL1", "Yaaah!"},
        {"MYES1", "Yes?"},
        {"MCOMND1", "Your command?"},
        {"MHELLO1", "Hello there."},
        {"MHMMM1", "Hmm."},
        {"MPLAN3", "I have a plan."},
        {"MCOURSE1", "Of course."},
        {"MYESYES1", "Yes, yes."},
        {"MKRYST1", "Crystal clear."},
        {"MTHANKS1", "Thank you."},
        {"KEL_SLCT", "Kel forces."},
        {"ZUR_SLCT", "Zur forces."},
    };
    return words;
}

// Our own wording of the 46 announcer lines, in speech table order.
constexpr const char* kSpeechWords[kSpeechCount] = {
    "Objective complete.",
    "Operation failed.",
    "Building.",
    "Construction complete.",
    "Unit ready.",
    "New options available.",
    "Deploying.",
    "Kel forces destroyed.",
    "Zur forces destroyed.",
    "Civilians lost.",
    "Insufficient credits.",
    "Control ended.",
    "Reinforcements arriving.",
    "Cancelled.",
    "Building in progress.",
    "Power running low.",
    "Not enough power.",
    "More credits needed.",
    "Our base is under attack.",
    "Funds received.",
    "Enemy approaching.",
    "Warhead incoming.",
    "Cannot build here.",
    "Primary building selected.",
    "Zur structure captured.",
    "Kel structure captured.",
    "Ion cannon charging.",
    "Ion cannon ready.",
    "Nuclear weapon available.",
    "Nuclear launch detected.",
    "Unit lost.",
    "Structure lost.",
    "Harvester needed.",
    "Select a target.",
    "Air strike ready.",
    "Not ready.",
    "Transport sighted.",
    "Transport loaded.",
    "Enemy units approaching.",
    "Silos needed.",
    "On hold.",
    "Repairing.",
    "Enemy structure destroyed.",
    "Allied structure destroyed.",
    "Neutral structure destroyed.",
    "Enemy unit destroyed.",
};

// The samples of the screens that are not in the effect table.
constexpr const char* kScreenSamples[] = {"STRUGGLE", "KEL_SLCT", "ZUR_SLCT", "ZOLTFINL", "LOOPIE6M",
                                          "APPEAR1",  "SFX4",     "TEXT2",    "TARGET1",  "TARGET2",
                                          "NEWTARG1", "BEEPY2",   "BEEPY3",   "BEEPY6",   "WORLD2",
                                          "COUNTRY1", "SCOLD1",   "COUNTRY4", "KEYSTROK", "CLOCK1"};

// The four response voices: one speaker each.
const SpokenLine kResponseVoices[4] = {{"", "en-us", 40, 170},
                                       {"", "en-gb", 55, 175},
                                       {"", "en-us+f3", 60, 170},
                                       {"", "en-gb-scotland", 45, 165}};

// The 32-bit FNV-1a hash of the name. The cast to an unsigned byte keeps the result the same
// whether char is signed or not. A change here alters the pitch, timing and noise of nearly all
// the effects.
uint32_t NameSeed(const std::string& name) {
    uint32_t seed = 2166136261u;
    for (const char c : name) seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
    return seed;
}

// rfind from position 0 can match only at the start, so the rest of the name is not searched.
bool StartsWith(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

// Picks one of `count` values from the name, so that like sounds still differ.
int Pick(const std::string& name, int count, int salt = 0) {
    // The salt shifts the hash so that several choices from one name can differ: salt 1 drops 5
    // bits and salt 3 drops 15. Calls with the same salt are tied together: Pick(name, 2) is the
    // lowest bit of Pick(name, 4). The result runs from 0 to count - 1, and count must be above
    // zero.
    return static_cast<int>((NameSeed(name) >> (salt * 5 % 24)) % static_cast<uint32_t>(count));
}

SynthSignal Signal(int milliseconds, int rate = kRate) {
    // Milliseconds become whole samples, rounded down: 250 ms at 22050 is 5512 samples.
    return SynthSignal(rate, rate * milliseconds / 1000);
}

// Shots follow each other every 70 to 100 ms, each a noise burst with a falling sine under it.
PcmSound Gunfire(const std::string& name, int shots) {
    const int gapMs = 70 + 10 * Pick(name, 4);
    // The 180 ms at the end leave room for the last burst of 150 ms: five shots 80 ms apart make
    // 580 ms, and the fifth runs from 320 to 470.
    SynthSignal signal = Signal(gapMs * shots + 180);
    const int gap = signal.Ms(gapMs);
    for (int i = 0; i < shots; ++i) {
        // The shot number goes into the seed, so that the bursts of one gun are not copies of each
        // other.
        signal.AddNoise(i * gap, signal.Ms(150), 26000, 1 + Pick(name, 2), {16, 200, signal.Ms(25)},
                        NameSeed(name) + static_cast<uint32_t>(i));
        signal.AddTone(i * gap, signal.Ms(60), Waveform::Sine, NoteHz16(12 + Pick(name, 8)), NoteHz16(-12),
                       14000, {8, 0, signal.Ms(15)});
    }
    return signal.ToPcm();
}

// A heavy gun or a rocket: a thump, a low falling tone and, for a rocket, a hiss that trails off.
PcmSound Cannon(const std::string& name, bool rocket) {
    SynthSignal signal = Signal(rocket ? 800 : 550);
    signal.AddNoise(0, signal.Ms(400), 24000, 3 + Pick(name, 2), {24, 400, signal.Ms(70)}, NameSeed(name));
    signal.AddTone(0, signal.Ms(300), Waveform::Triangle, NoteHz16(Pick(name, 6)), NoteHz16(-24), 20000,
                   {16, 0, signal.Ms(60)});
    if (rocket)
        signal.AddNoise(signal.Ms(60), signal.Ms(700), 9000, 0, {400, 0, signal.Ms(200)}, NameSeed(name) + 7);
    return signal.ToPcm();
}

// Two layers of noise, the second starting 30 ms later, over a sine that falls to a very low note.
// `darkness` is handed to the noise generator, with 2 more for the later layer.
PcmSound Explosion(const std::string& name, int milliseconds, int darkness) {
    SynthSignal signal = Signal(milliseconds, kLowRate);
    // The fades below are fractions of this, so a longer explosion also dies away more slowly:
    // 2500 ms is 27562 samples, and a fifth of it is 5512, about half a second.
    const int length = signal.Length();
    signal.AddNoise(0, length, 30000, darkness, {40, signal.Ms(40), length / 5}, NameSeed(name));
    signal.AddNoise(signal.Ms(30), length, 16000, darkness + 2, {200, 0, length / 3}, NameSeed(name) + 1);
    signal.AddTone(0, length / 2, Waveform::Sine, NoteHz16(-12 + Pick(name, 5)), NoteHz16(-36), 16000,
                   {20, 0, length / 8});
    return signal.ToPcm();
}

// Two noises of different character laid over each other for the whole 900 ms, with separate seeds
// so that they do not move together.
PcmSound Flame(const std::string& name) {
    SynthSignal signal = Signal(900);
    signal.AddNoise(0, signal.Length(), 18000, 1, {signal.Ms(80), signal.Ms(500), signal.Ms(150)},
                    NameSeed(name));
    signal.AddNoise(0, signal.Length(), 12000, 4, {signal.Ms(40), signal.Ms(400), signal.Ms(150)},
                    NameSeed(name) + 3);
    return signal.ToPcm();
}

// A beam, a charge or a power change: a sweep, rising or falling.
PcmSound Sweep(const std::string& name, int milliseconds, int from, int to, Waveform wave) {
    SynthSignal signal = Signal(milliseconds);
    const int length = signal.Length();
    signal.AddTone(0, length, wave, NoteHz16(from), NoteHz16(to), 12000,
                   {signal.Ms(20), length / 2, length / 6});
    // A second tone keeps 7 notes above the first over the whole sweep, at two thirds of its
    // strength.
    signal.AddTone(0, length, Waveform::Sine, NoteHz16(from + 7), NoteHz16(to + 7), 8000,
                   {signal.Ms(30), length / 2, length / 6});
    // About half of the names, those with an even hash, also get a short burst of noise at the
    // start.
    if (Pick(name, 2) == 0) signal.AddNoise(0, length / 3, 4000, 2, {16, 0, length / 10}, NameSeed(name));
    return signal.ToPcm();
}

// An interface tone: one to three short notes.
PcmSound Tones(const std::string& name, int notes, int noteMs) {
    SynthSignal signal = Signal(notes * noteMs + 40);
    const int base = 24 + Pick(name, 12);
    for (int i = 0; i < notes; ++i) {
        // The first note is the base itself. Later ones step up by 3 to 6 for each place and wrap
        // at 12, so the tune stays within an octave of the base: at place 2 a step of 6 gives 12,
        // which wraps to the base again.
        const int note = base + (i * (3 + Pick(name, 4, i + 1))) % 12;
        signal.AddTone(signal.Ms(i * noteMs), signal.Ms(noteMs),
                       Pick(name, 2, 3) ? Waveform::Square : Waveform::Sine, NoteHz16(note), NoteHz16(note),
                       9000, {32, signal.Ms(noteMs / 3), signal.Ms(noteMs / 4)});
    }
    // Eight bits here, as in Click, is what makes EncodeEffect choose the delta codec.
    return signal.ToPcm(8);
}

// A click or a knock: a very short noise burst over a pitched tick.
PcmSound Click(const std::string& name, int clicks) {
    // Clicks start 90 ms apart and last 25 ms at most, so two of them take 210 ms with a quiet
    // tail.
    SynthSignal signal = Signal(clicks * 90 + 30);
    for (int i = 0; i < clicks; ++i) {
        signal.AddNoise(signal.Ms(i * 90), signal.Ms(25), 16000, 0, {4, 0, signal.Ms(4)}, NameSeed(name) + i);
        signal.AddTone(signal.Ms(i * 90), signal.Ms(20), Waveform::Square, NoteHz16(36 + Pick(name, 6)),
                       NoteHz16(30), 7000, {4, 0, signal.Ms(5)});
    }
    return signal.ToPcm(8);
}

// Machinery: low pulses with a grinding noise.
PcmSound Machine(const std::string& name, int milliseconds) {
    SynthSignal signal = Signal(milliseconds);
    const int length = signal.Length();
    signal.AddTone(0, length, Waveform::Saw, NoteHz16(-24 + Pick(name, 5)), NoteHz16(-20), 9000,
                   {signal.Ms(50), length / 2, length / 5});
    signal.AddNoise(0, length, 9000, 3, {signal.Ms(50), length / 2, length / 5}, NameSeed(name));
    // A knock every 160 ms. In a sound of 1000 ms seven of them fit, and the last starts at 960 ms
    // and ends exactly with the signal. The position is added to the seed, so that the knocks
    // differ.
    for (int at = 0; at < length; at += signal.Ms(160))
        signal.AddNoise(at, signal.Ms(40), 14000, 1, {4, 0, signal.Ms(10)}, NameSeed(name) + at);
    return signal.ToPcm();
}

// A creature: a rough low voice that bends in pitch.
PcmSound Growl(const std::string& name, int milliseconds, int from, int to) {
    SynthSignal signal = Signal(milliseconds);
    const int length = signal.Length();
    signal.AddTone(0, length, Waveform::Saw, NoteHz16(from), NoteHz16(to), 14000,
                   {signal.Ms(60), length / 2, length / 5});
    // The second voice starts one note above the first and ends two below its end, so the pair
    // drifts against each other and sounds rough.
    signal.AddTone(0, length, Waveform::Square, NoteHz16(from + 1), NoteHz16(to - 2), 6000,
                   {signal.Ms(80), length / 2, length / 5});
    signal.AddNoise(0, length, 8000, 2, {signal.Ms(60), length / 2, length / 5}, NameSeed(name));
    // The filter works on what is already in the signal, so it has to come after all the layers.
    signal.LowPass(1);
    return signal.ToPcm();
}

// Chooses a recipe by name; the first match wins, so the order of the tests is part of the result.
// A name that no test knows still gets a sound, the three notes at the end, so there is no failure
// to report.
PcmSound Synthesised(const std::string& name) {
    static const std::set<std::string> machineGuns = {"MGUN11", "MGUN2", "GUN5", "GUN8"};
    // Ahead of the GUN prefix below, which would otherwise take GUN5 and GUN8 and give them one to
    // three shots.
    if (machineGuns.count(name)) return Gunfire(name, 5);
    // GUNCLIP1 is left out here so that it reaches the clicks further down.
    if (StartsWith(name, "GUN") && name != "GUNCLIP1") return Gunfire(name, 1 + Pick(name, 3));
    if (name == "TURRFIR5" || name == "HVYGUN10" || StartsWith(name, "TNKFIRE")) return Cannon(name, false);
    if (name == "BAZOOK1" || StartsWith(name, "ROCKET") || name == "SAMMOTR2" || name == "NUKEMISL")
        return Cannon(name, true);
    if (name == "FLAMER2" || name == "TREEBRN1") return Flame(name);
    if (name == "NUKEXPLO") return Explosion(name, 2500, 5);
    // The longer prefix is tested first: XPLO on the next line matches these names as well.
    if (StartsWith(name, "XPLOBIG")) return Explosion(name, 1400, 4);
    if (StartsWith(name, "XPLO") || name == "BOMB1") return Explosion(name, 900, 3);
    if (name == "CRUMBLE") return Explosion(name, 1600, 6);
    if (name == "SQUISH2") return Explosion(name, 250, 1);
    if (name == "ION1" || name == "OBELRAY1" || name == "RAMGUN2")
        return Sweep(name, 700, 48, 12, Waveform::Saw);
    if (name == "OBELPOWR" || name == "IONCHRG" || name == "APPEAR1")
        return Sweep(name, 900, 0, 36, Waveform::Triangle);
    if (name == "POWRDN1") return Sweep(name, 900, 24, -12, Waveform::Square);
    if (name == "TRANS1" || name == "WORLD2") return Sweep(name, 600, 12, 40, Waveform::Sine);
    if (StartsWith(name, "DINO")) {
        if (name == "DINODIE1") return Growl(name, 1200, -12, -30);
        // Starts at -14 to -9 and rises to -8, where the dying creature above falls from -12 to
        // -30.
        return Growl(name, name == "DINOATK1" ? 600 : 800, -14 + Pick(name, 6), -8);
    }
    if (name == "HVYDOOR1" || name == "CONSTRU2" || name == "COMCNTR1") return Machine(name, 1000);
    if (name == "GUNCLIP1" || name == "KEYSTROK" || name == "TOSS" || name == "CLOCK1") return Click(name, 1);
    if (name == "CASHTURN") return Click(name, 2);
    if (name == "BLEEP2" || name == "BUTTON" || name == "TEXT2") return Tones(name, 1, 90);
    if (StartsWith(name, "SIDBAR") || StartsWith(name, "BEEPY") || StartsWith(name, "TARGET"))
        return Tones(name, 2, 80);
    if (StartsWith(name, "TONE")) return Tones(name, 1 + Pick(name, 3), 120);
    return Tones(name, 3, 110);  // SCOLD, COUNTRY, NEWTARG, SFX4 and the rest
}

// The codec of a synthesised effect: the tones in the delta codec, the rest in ADPCM.
std::vector<uint8_t> EncodeEffect(const PcmSound& sound) {
    // The sample width stands for the recipe: what came from Tones or Click has 8 bits, so a
    // recipe changed to 8 bits changes codec too.
    return EncodeAud(sound, sound.bits == 8 ? AudCodec::Delta8 : AudCodec::Adpcm);
}

// The first member of a name is kept and later ones are dropped without a message, so callers may
// offer the same file twice.
void AddMember(std::vector<MixMember>& files, std::set<std::string>& names, const std::string& name,
               std::vector<uint8_t> bytes) {
    if (names.insert(name).second) files.push_back({name, std::move(bytes)});
}

// Speaks all the lines in one call and stores line i under names[i], so the two lists must run in
// step. The speech comes before any member is added: if it fails, `files` holds just what it held
// before.
bool SpeakInto(const std::vector<SpokenLine>& lines, const std::vector<std::string>& names,
               std::vector<MixMember>& files, std::set<std::string>& taken, std::string& error) {
    std::vector<PcmSound> sounds;
    if (!SpeakLines(lines, sounds, error)) return false;
    for (size_t i = 0; i < names.size(); ++i)
        AddMember(files, taken, names[i], EncodeAud(sounds[i], AudCodec::Adpcm));
    return true;
}

}  // namespace

// Makes one effect by its name, without the extension. False means that the name is a spoken one;
// `aud` is then left as it was and there is no message.
bool SynthesiseEffect(const std::string& name, std::vector<uint8_t>& aud) {
    if (VoiceWords().count(name) != 0) return false;
    aud = EncodeEffect(Synthesised(name));
    return true;
}

// Fills the time with whole beats, so that the end of the loop meets its start on a beat. The
// result may therefore be a little shorter than asked, but has at least one beat.
std::vector<uint8_t> RenderThemeLoop(int seed, int seconds) {
    // A single section as long as asked: the tune of the theme of that seed.
    const PcmSound one = RenderThemeSection(seed, 0, 1);
    // One beat is rendered just to measure it: its bytes over the bytes of a frame give its length
    // in samples. The floor of 1 keeps the division below valid for an empty render.
    const int samplesPerBeat = std::max<int>(1, static_cast<int>(one.bytes.size() / one.FrameBytes()));
    // Rounds down: with beats of 9000 samples at 22050, four seconds are 88200 samples, which
    // gives 9 beats or about 3.7 seconds.
    const int beats = std::max(1, seconds * one.rate / samplesPerBeat);
    return EncodeAud(RenderThemeSection(seed, 0, beats), AudCodec::Adpcm);
}

// Walks the effect table, then the extra response name and the screen samples. Synthesised sounds
// are added at once, while spoken ones are queued in `lines` and `spokenNames` and made together
// at the end, so they come last in the list. Whoever queues a line must queue its name with it.
bool BuildDemoSoundFiles(std::vector<MixMember>& files, std::string& error) {
    files.clear();
    std::set<std::string> taken;
    std::vector<SpokenLine> lines;
    std::vector<std::string> spokenNames;
    for (int id = 0; id < SoundEffectCount(GameVersion::V122); ++id) {
        const SoundEffectRow* row = SoundEffectAt(id, GameVersion::V122);
        const std::string name = row->name;
        const auto words = VoiceWords().find(name);
        // A response becomes four files, one for each voice, READY.V00 to READY.V03, and the
        // `continue` keeps it from getting an AUD file as well.
        if (row->kind == EffectKind::Responses) {
            for (int variant = 0; variant < 4; ++variant) {
                SpokenLine line = kResponseVoices[variant];
                line.text = words->second;
                lines.push_back(line);
                spokenNames.push_back(name + ".V0" + std::to_string(variant));
            }
            continue;
        }
        if (words != VoiceWords().end()) {
            const bool girl = StartsWith(name, "GIRL");
            const bool yell = StartsWith(name, "NUYELL") || name == "YELL1";
            // The hash of the name moves the third value, 45 to 59 for plain lines and 70 to 89
            // for yells, so that lines in the same voice do not all sound alike. GIRL is tested
            // before the M prefix.
            lines.push_back({words->second,
                             girl                    ? "en-us+f3"
                             : StartsWith(name, "M") ? "en-gb"
                                                     : "en-us",
                             yell ? 70 + Pick(name, 20) : 45 + Pick(name, 15), yell ? 150 : 175});
            spokenNames.push_back(name + ".AUD");
            continue;
        }
        AddMember(files, taken, name + ".AUD", EncodeEffect(Synthesised(name)));
    }
    // The older builds name one response file otherwise: both names are in the archive.
    for (int variant = 0; variant < 4; ++variant) {
        SpokenLine line = kResponseVoices[variant];
        line.text = VoiceWords().at("RITWAWA");
        lines.push_back(line);
        // If the table has this name too, its files are already queued and AddMember drops the
        // second set.
        spokenNames.push_back("RITWAWA.V0" + std::to_string(variant));
    }
    for (const char* sample : kScreenSamples) {
        const std::string name = sample;
        // Of the screen samples, the two side selection lines have words and are spoken.
        if (VoiceWords().count(name)) {
            lines.push_back({VoiceWords().at(name), "en-gb", 40, 160});
            spokenNames.push_back(name + ".AUD");
        } else if (name == "STRUGGLE" || name == "ZOLTFINL" || name == "LOOPIE6M") {
            // These are short pieces of music, four seconds each. The hash of the name, cut to 0
            // to 999, serves as the tune's seed.
            AddMember(files, taken, name + ".AUD",
                      RenderThemeLoop(static_cast<int>(NameSeed(name) % 1000), 4));
        } else {
            AddMember(files, taken, name + ".AUD", EncodeEffect(Synthesised(name)));
        }
    }
    return SpeakInto(lines, spokenNames, files, taken, error);
}

// Takes the rows of the Child kind and gives each a JUV member, made from the same recipe as the
// ordinary effect.
bool BuildDemoChildSoundFiles(std::vector<MixMember>& files, std::string& error) {
    files.clear();
    for (int id = 0; id < SoundEffectCount(GameVersion::V122); ++id) {
        const SoundEffectRow* row = SoundEffectAt(id, GameVersion::V122);
        if (row->kind != EffectKind::Child) continue;
        // The same effect a third higher and quicker, over a little rising squeak.
        PcmSound sound = Synthesised(row->name);
        // The samples stay as they are and just play faster: 22050 becomes 29400, which raises the
        // pitch by 4 to 3 and cuts the time to three quarters.
        sound.rate = sound.rate * 4 / 3;
        PcmSound squeak = Sweep(std::string(row->name) + ".JUV", 160, 36, 48, Waveform::Sine);
        // The mixing below reads two bytes a sample, so an 8-bit sound goes without the squeak.
        if (sound.bits == 16 && squeak.bits == 16 && squeak.rate == kRate) {
            // Mixes over the shorter of the two. The squeak of 160 ms has 3528 samples, and what
            // follows it in a longer sound is unchanged. It is added sample for sample, so it
            // plays at the raised rate too.
            const size_t count = std::min(sound.bytes.size(), squeak.bytes.size()) / 2;
            for (size_t i = 0; i < count; ++i) {
                // Samples lie low byte first; the cast to 16 bits brings back the sign.
                const int a = static_cast<int16_t>(sound.bytes[2 * i] | sound.bytes[2 * i + 1] << 8);
                const int b = static_cast<int16_t>(squeak.bytes[2 * i] | squeak.bytes[2 * i + 1] << 8);
                // The squeak goes in at half strength and the sum is held to the 16-bit range:
                // 30000 with 10000 would be 35000 and becomes 32767.
                const int mixed = std::clamp(a + b / 2, -32768, 32767);
                sound.bytes[2 * i] = static_cast<uint8_t>(mixed & 0xFF);
                sound.bytes[2 * i + 1] = static_cast<uint8_t>((mixed >> 8) & 0xFF);
            }
        }
        files.push_back({std::string(row->name) + ".JUV", EncodeEffect(sound)});
    }
    if (files.empty()) return error = "no child sounds", false;
    return true;
}

// Line `id` of kSpeechWords is stored under entry `id` of SpeechTable, so a change of order in one
// needs the same change in the other.
bool BuildDemoSpeechFiles(std::vector<MixMember>& files, std::string& error) {
    files.clear();
    std::vector<SpokenLine> lines;
    std::vector<std::string> names;
    for (int id = 0; id < kSpeechCount; ++id) {
        lines.push_back({kSpeechWords[id], "en-us", 38, 170});
        names.push_back(std::string(SpeechTable[id]) + ".AUD");
    }
    std::set<std::string> taken;
    if (!SpeakInto(lines, names, files, taken, error)) return false;
    for (const MixMember& file : files) {
        // The encoded file, not the raw sound, is measured. One that fills the buffer exactly
        // passes; a longer one fails the whole build, so a new wording has to be short enough.
        if (file.data.size() > static_cast<size_t>(kSpeechBufferSize))
            return error = file.name + " is longer than the speech buffer", false;
    }
    return true;
}

namespace {

// The themes the older builds know: they never open the music archive, so these lie loose on the
// data path, where every build finds them.
bool OlderBuildsKnow(const char* name) {
    const ThemePlayer older(GameVersion::V119);
    // Themes are matched by name, because an index in the older table need not mean the same theme
    // in the newer one.
    for (int theme = 0; theme < older.ThemeCount(); ++theme)
        if (std::strcmp(older.Row(static_cast<ThemeId>(theme))->name, name) == 0) return true;
    return false;
}

// The theme files of the table: those of the music archive (the themes only the newer builds know
// and every variant), or all of them.
enum class ThemeFiles { kArchive, kAll };

// The theme's index is also its tune seed, so moving a row in the table changes its music.
std::vector<MixMember> ThemeFilesOf(ThemeFiles which) {
    std::vector<MixMember> files;
    const ThemePlayer themes(GameVersion::V122);
    for (int theme = 0; theme < themes.ThemeCount(); ++theme) {
        const ThemeInfo* row = themes.Row(static_cast<ThemeId>(theme));
        if (which == ThemeFiles::kAll || !OlderBuildsKnow(row->name))
            files.push_back({std::string(row->name) + ".AUD", RenderThemeSong(theme, kThemeSeconds)});
        if (row->variant)
            files.push_back({std::string(row->name) + ".VAR", RenderThemeSong(theme + 100, kThemeSeconds)});
    }
    return files;
}

}  // namespace

bool BuildDemoScoreFiles(std::vector<MixMember>& files, std::string& error) {
    files = ThemeFilesOf(ThemeFiles::kAll);
    // The right side is reached only for an empty list; it sets the message and yields false.
    return !files.empty() || (error = "no themes", false);
}

bool BuildDemoScoreArchiveFiles(std::vector<MixMember>& files, std::string& error) {
    files = ThemeFilesOf(ThemeFiles::kArchive);
    return !files.empty() || (error = "no themes", false);
}

// Lists by the same test that ThemeFilesOf uses to leave themes out of the archive, so each plain
// theme is either in this list or in the archive.
std::vector<std::string> DemoLooseThemeNames() {
    std::vector<std::string> names;
    const ThemePlayer themes(GameVersion::V122);
    for (int theme = 0; theme < themes.ThemeCount(); ++theme)
        if (OlderBuildsKnow(themes.Row(static_cast<ThemeId>(theme))->name))
            names.push_back(std::string(themes.Row(static_cast<ThemeId>(theme))->name) + ".AUD");
    return names;
}

// Finds the theme whose name with .AUD equals `name` and renders it with the seed and length that
// ThemeFilesOf uses, so both places hold the same tune. Any theme of the table is accepted, not
// just the loose ones. A VAR name or an unknown one gives false, with `aud` untouched and no
// message.
bool MakeDemoLooseTheme(const std::string& name, std::vector<uint8_t>& aud) {
    const ThemePlayer themes(GameVersion::V122);
    for (int theme = 0; theme < themes.ThemeCount(); ++theme)
        if (name == std::string(themes.Row(static_cast<ThemeId>(theme))->name) + ".AUD") {
            aud = RenderThemeSong(theme, kThemeSeconds);
            return true;
        }
    return false;
}
