/*
 * Builds the demo set's files from one table and writes them out. Each table row is an output file
 * with its members, and each member pairs a name with the function that makes its bytes.
 * LoadDemoContext fills the palette, texts and letter designs the makers draw on; BuildDemoFile
 * then runs a row's makers in order and hands the results to PackDemoFile, which packs an archive
 * or passes a loose file through. WriteDemoSet runs the whole chain. Failures return false with a
 * message that gains a file or member name on its way up.
 */
#include "tools/lib/demo_set.h"

#include "tools/lib/demo_finales.h"

#include <sys/stat.h>

#include <cerrno>

#include "tools/lib/demo_campaign_maps.h"
#include "tools/lib/demo_cursors.h"
#include "tools/lib/demo_finales.h"
#include "tools/lib/demo_fonts.h"
#include "tools/lib/demo_interface.h"
#include "tools/lib/demo_movies.h"
#include "tools/lib/demo_objects.h"
#include "tools/lib/demo_scores.h"
#include "tools/lib/demo_sounds.h"
#include "tools/lib/demo_theater.h"
#include "tools/lib/demo_title.h"
#include "tools/lib/file_io.h"
#include "tools/lib/mix_writer.h"
#include "tools/lib/picture_writer.h"
#include "tools/lib/scenario_writer.h"
#include "tools/lib/strings_writer.h"

namespace {

// Copies the bytes unchanged, so line ends reach the parsers just as they stand in the file.
bool ReadSource(const std::string& path, std::string& text, std::string& error) {
    std::vector<uint8_t> bytes;
    // The assignment binds tighter than the comma, so the message is stored first and the function
    // then returns false. The same form serves for failures throughout.
    if (!ReadWholeFile(path, bytes)) return error = "cannot read " + path, false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// The settings file: no intro on the first start, digital sound and music on (a machine without an
// audio device, or a headless run, plays on the silent device), and the defaults of the options.
// Lines end with CR LF, the last one too.
bool MakeSettings(const DemoContext&, const std::string&, DemoBytes& out, std::string&) {
    // The empty strings become blank lines between the sections.
    static constexpr const char* kLines[] = {
        "[Intro]",
        "PlayIntro=No",
        "",
        "[Sound]",
        "Card=1",
        "Port=0",
        "IRQ=0",
        "DMA=0",
        "BitsPerSample=16",
        "Channels=1",
        "Reverse=0",
        "Speed=0",
        "",
        "[Language]",
        "Language=EN",
        "",
        "[Options]",
        "GameSpeed=4",
        "ScrollRate=4",
        "Brightness=128",
        "Volume=160",
        "ScoreVolume=255",
        "Contrast=128",
        "Color=128",
        "Tint=128",
        "AutoScroll=1",
        "IsScoreRepeat=0",
        "IsScoreShuffle=0",
        "DeathAnnounce=0",
        "FreeScrolling=0",
        "SlowPalette=1",
    };
    out.clear();
    for (const char* line : kLines) {
        // The length leaves out the terminating zero, so no zero byte gets into the file.
        out.insert(out.end(), line, line + std::char_traits<char>::length(line));
        out.push_back('\r');
        out.push_back('\n');
    }
    return true;
}

bool MakeStrings(const DemoContext& context, const std::string&, DemoBytes& out, std::string& error) {
    return BuildStringTable(context.texts, out, error);
}

// The member's name selects the font by exact comparison, case included, so the spellings in
// LocalMembers must match what DemoFontName gives.
bool MakeFont(const DemoContext& context, const std::string& name, DemoBytes& out, std::string& error) {
    static constexpr DemoFont kFonts[] = {DemoFont::k6Point, DemoFont::k8Point, DemoFont::k3Point,
                                          DemoFont::kLed,    DemoFont::kVcr,    DemoFont::kGrad6,
                                          DemoFont::kScore};
    const DemoLetterDesigns designs{context.smallLetters, context.largeLetters};
    for (const DemoFont font : kFonts)
        if (name == DemoFontName(font)) return BuildFontFile(MakeDemoFontDesign(designs, font), out, error);
    return error = "no font named " + name, false;
}

// An empty result is the sign of failure here; the parenthesised comma expression sets the message
// and yields false.
bool MakeCursors(const DemoContext&, const std::string&, DemoBytes& out, std::string& error) {
    out = MakeCursorFile();
    return !out.empty() || (error = "a cursor does not fit a shape", false);
}

// One maker serves every name from InterfaceShapeNames; the name decides which frames are drawn.
bool MakeInterfaceShape(const DemoContext& context, const std::string& name, DemoBytes& out,
                        std::string& error) {
    out = KeyframeFile(InterfaceFrames(context, name));
    return !out.empty() || (error = "no frames of one size", false);
}

bool MakePlacement(const DemoContext&, const std::string&, DemoBytes& out, std::string&) {
    out = MakePlacementIcons();
    return true;
}

bool MakeTitle(const DemoContext& context, const std::string&, DemoBytes& out, std::string&) {
    out = WriteCps(TitlePicture(context).Pixels(), 4, context.palette.data());
    return true;
}

// A scenario's INI or BIN from its description, scenarios/NAME.txt in the sources.
bool MakeScenario(const DemoContext& context, const std::string& name, DemoBytes& out, std::string& error) {
    // The name must contain a dot: the part before it names the description and the part from it
    // on picks the output. With no dot, the later substr(dot) would throw. GeneralMembers appends
    // .INI or .BIN to each name it gives this maker.
    const size_t dot = name.rfind('.');
    const std::string base = name.substr(0, dot);
    std::string text;
    // The INI and the BIN are separate members, so the same description is read and encoded once
    // for each. Neither depends on the other having been made first.
    if (!ReadSource(context.sourceDir + "/scenarios/" + base + ".txt", text, error)) return false;
    ScenarioFiles files;
    // The encoder's message doesn't say which source it concerns, so the path is put in front;
    // ReadSource's message already holds it.
    if (!EncodeScenario(text, files, error)) return error = "scenarios/" + base + ".txt: " + error, false;
    if (name.substr(dot) == ".BIN") {
        // A description may encode without a binary part. That is accepted for the .INI member but
        // is an error when the .BIN is asked for.
        if (!files.has_binary) return error = "scenarios/" + base + ".txt makes no .BIN", false;
        out = files.binary;
    } else {
        out.assign(files.ini.begin(), files.ini.end());
    }
    return true;
}

// A scenario laid out by the map maker (demo_campaign_maps.h), its INI or BIN.
bool MakeGeneratedScenario(const DemoContext&, const std::string& name, DemoBytes& out, std::string& error) {
    const size_t dot = name.rfind('.');
    const std::string base = name.substr(0, dot);
    std::string text;
    if (!GeneratedScenarioDescription(base, text)) return error = "no map maker scenario " + base, false;
    ScenarioFiles files;
    if (!EncodeScenario(text, files, error)) return error = base + ": " + error, false;
    if (name.substr(dot) == ".BIN") {
        out = files.binary;
    } else {
        out.assign(files.ini.begin(), files.ini.end());
    }
    return true;
}

bool MakeExpansionMarker(const DemoContext&, const std::string&, DemoBytes& out, std::string&) {
    out = ExpansionMarker();
    return true;
}

// Both scenario loops add an INI and BIN pair under one base name, which the makers split again at
// the dot. Adding a name to either list therefore adds two members to the archive.
std::vector<DemoMember> GeneralMembers() {
    std::vector<DemoMember> members = {{"TITLE.CPS", MakeTitle}, {"EXPAND.DAT", MakeExpansionMarker}};
    for (DemoMember& finale : FinaleMembers()) members.push_back(std::move(finale));
    for (const char* scenario : kDemoScenarios) {
        members.push_back({std::string(scenario) + ".INI", MakeScenario});
        members.push_back({std::string(scenario) + ".BIN", MakeScenario});
    }
    for (const std::string& scenario : GeneratedScenarioNames()) {
        members.push_back({scenario + ".INI", MakeGeneratedScenario});
        members.push_back({scenario + ".BIN", MakeGeneratedScenario});
    }
    return members;
}

// Makes a row's members from a list of names that share one maker, which must tell them apart by
// the name it is passed.
std::vector<DemoMember> Members(const std::vector<std::string>& names, DemoMaker make) {
    std::vector<DemoMember> members;
    for (const std::string& name : names) members.push_back({name, make});
    return members;
}

std::vector<DemoMember> LocalMembers() {
    std::vector<DemoMember> members;
    for (const char* font :
         {"6point.fnt", "8point.fnt", "3point.fnt", "LED.FNT", "VCR.FNT", "GRAD6FNT.FNT", "SCOREFNT.FNT"})
        members.push_back({font, MakeFont});
    members.push_back({"MOUSE.SHP", MakeCursors});
    members.push_back({"TEMPERAT.PAL", MakeTheaterPalette});
    members.push_back({"KORVALD.ENG", MakeStrings});
    return members;
}

std::vector<DemoMember> GameArchiveMembers() {
    std::vector<DemoMember> members;
    for (const std::string& name : InterfaceShapeNames()) members.push_back({name, MakeInterfaceShape});
    members.push_back({"TRANS.ICN", MakePlacement});
    for (DemoMember& overlay : SharedMapMembers()) members.push_back(std::move(overlay));
    for (DemoMember& shape : ObjectShapeMembers()) members.push_back(std::move(shape));
    // The loop keeps the returned vector alive until it ends, so its elements can be moved out
    // instead of copied.
    for (DemoMember& screen : ScoreScreenMembers()) members.push_back(std::move(screen));
    return members;
}

// The sound archives are made whole: their files come from one synthesiser run (the voices are
// spoken several at a time), so each is one loose file of its packed members.
using SoundFilesBuilder = bool (*)(std::vector<MixMember>& files, std::string& error);

// Packing runs after a successful build and is skipped otherwise, so the message comes from
// whichever step failed.
bool PackSoundArchive(SoundFilesBuilder build, DemoBytes& out, std::string& error) {
    std::vector<MixMember> files;
    return build(files, error) && PackMixArchive(files, out, error);
}

// This and the three makers after it return an archive already packed. Their rows are therefore
// marked as loose files in the table; marking them as archives would pack them a second time.
bool MakeSoundsArchive(const DemoContext&, const std::string&, DemoBytes& out, std::string& error) {
    return PackSoundArchive(BuildDemoSoundFiles, out, error);
}

bool MakeChildSoundsArchive(const DemoContext&, const std::string&, DemoBytes& out, std::string& error) {
    return PackSoundArchive(BuildDemoChildSoundFiles, out, error);
}

bool MakeSpeechArchive(const DemoContext&, const std::string&, DemoBytes& out, std::string& error) {
    return PackSoundArchive(BuildDemoSpeechFiles, out, error);
}

bool MakeScoresArchive(const DemoContext&, const std::string&, DemoBytes& out, std::string& error) {
    return PackSoundArchive(BuildDemoScoreArchiveFiles, out, error);
}

bool MakeLooseTheme(const DemoContext&, const std::string& name, DemoBytes& out, std::string& error) {
    return MakeDemoLooseTheme(name, out) || (error = "no theme named " + name, false);
}

}  // namespace

// The whole set. A new file is one member in its archive's row (or a new row for a loose file); a new
// archive is one row. Rows are written in this order; members are stored in the order given.
const std::vector<DemoOutput>& DemoSetTable() {
    // Built on the first call and kept for the life of the program, so references to rows stay
    // valid and a row's index is the same for each caller. Nothing called while it is being built
    // may call DemoSetTable itself.
    static const std::vector<DemoOutput> table = [] {
        // The flag after the folder says whether PackDemoFile packs the members into an archive.
        // Where it is false the row must have exactly one member, whose bytes become the file.
        std::vector<DemoOutput> rows = {
            {"KORVALD.INI", DemoFolder::kProgram, false, {{"KORVALD.INI", MakeSettings}}},
            {"LOCAL.MIX", DemoFolder::kProgram, true, LocalMembers()},
            {"GENERAL.MIX", DemoFolder::kData, true, GeneralMembers()},
            {"KORVALD.MIX", DemoFolder::kData, true, GameArchiveMembers()},
            {"TEMPERAT.MIX", DemoFolder::kData, true, TheaterMembers(Theater::Temperate)},
            {"DESERT.MIX", DemoFolder::kData, true, TheaterMembers(Theater::Desert)},
            {"WINTER.MIX", DemoFolder::kData, true, TheaterMembers(Theater::Winter)},
            {"JUNGLE.MIX", DemoFolder::kData, true, TheaterMembers(Theater::Jungle)},
            {"TRANSIT.MIX", DemoFolder::kData, true, Members(DemoAnimationNames(), MakeDemoAnimation)},
            {"MOVIES.MIX", DemoFolder::kData, true, Members(DemoMovieNames(), MakeDemoMovie)},
            {"SCORES.MIX", DemoFolder::kData, false, {{"SCORES.MIX", MakeScoresArchive}}},
            {"SOUNDS.MIX", DemoFolder::kData, false, {{"SOUNDS.MIX", MakeSoundsArchive}}},
            {"SPEECH.MIX", DemoFolder::kData, false, {{"SPEECH.MIX", MakeSpeechArchive}}},
            {"ZOUNDS.MIX", DemoFolder::kData, false, {{"ZOUNDS.MIX", MakeChildSoundsArchive}}},
        };
        // Themes follow the 14 fixed rows, so the first of them has index 14.
        for (const std::string& theme : DemoLooseThemeNames())
            rows.push_back({theme, DemoFolder::kData, false, {{theme, MakeLooseTheme}}});
        return rows;
    }();
    return table;
}

// Stops at the first source that can't be read or parsed, leaving the context partly filled; it is
// fit for use after a true result.
bool LoadDemoContext(const std::string& sourceDir, DemoContext& context, std::string& error) {
    context.sourceDir = sourceDir;
    std::string text;
    if (!ReadSource(sourceDir + "/palette.txt", text, error)) return false;
    if (!ParsePaletteSource(text, context.palette, error)) return error = "palette.txt: " + error, false;
    if (!ReadSource(sourceDir + "/texts.txt", text, error)) return false;
    if (!ParseStringsSource(text, context.texts, error)) return error = "texts.txt: " + error, false;
    if (!ReadSource(sourceDir + "/fonts/small.txt", text, error)) return false;
    if (!ParseLetterDesign(text, context.smallLetters, error))
        return error = "fonts/small.txt: " + error, false;
    if (!ReadSource(sourceDir + "/fonts/large.txt", text, error)) return false;
    if (!ParseLetterDesign(text, context.largeLetters, error))
        return error = "fonts/large.txt: " + error, false;
    return true;
}

// The path is relative to the output folder: data files go in the data subfolder, the others
// directly in it.
std::string DemoFilePath(const DemoOutput& output) {
    return (output.folder == DemoFolder::kData ? std::string(kDemoDataFolder) + "/" : "") + output.name;
}

bool MakeDemoMember(const DemoContext& context, size_t index, size_t member, DemoBytes& bytes,
                    std::string& error) {
    const std::vector<DemoOutput>& table = DemoSetTable();
    // The index is tested first, so the table is not read past its end when the member is tested.
    if (index >= table.size() || member >= table[index].members.size())
        return error = "no member " + std::to_string(member) + " of output " + std::to_string(index), false;
    const DemoOutput& output = table[index];
    const DemoMember& made = output.members[member];
    bytes.clear();
    // Messages build up from the inside out: a failed font lookup would read "LOCAL.MIX VCR.FNT:
    // no font named VCR.FNT".
    if (!made.make(context, made.name, bytes, error))
        return error = output.name + " " + made.name + ": " + error, false;
    return true;
}

// The members must come in the table's order, because names are joined to bytes by position alone.
// The count is checked but a swapped pair would go unnoticed. They are taken by value so that
// their bytes can be moved into the file.
bool PackDemoFile(size_t index, std::vector<DemoBytes> members, DemoFile& file, std::string& error) {
    const std::vector<DemoOutput>& table = DemoSetTable();
    if (index >= table.size()) return error = "no output " + std::to_string(index) + " in the set", false;
    const DemoOutput& output = table[index];
    if (members.size() != output.members.size())
        return error = output.name + ": " + std::to_string(members.size()) + " members made", false;
    file.path = DemoFilePath(output);
    file.bytes.clear();
    if (!output.archive) {
        if (members.size() != 1) return error = output.name + ": a loose file has one generator", false;
        file.bytes = std::move(members[0]);
        return true;
    }
    std::vector<MixMember> mix;
    for (size_t i = 0; i < members.size(); ++i)
        mix.push_back({output.members[i].name, std::move(members[i])});
    if (!PackMixArchive(mix, file.bytes, error)) return error = output.name + ": " + error, false;
    return true;
}

bool BuildDemoFile(const DemoContext& context, size_t index, DemoFile& file, std::string& error) {
    // Checked here as well as in the functions called below, because the next statement already
    // indexes the table to size the vector.
    if (index >= DemoSetTable().size())
        return error = "no output " + std::to_string(index) + " in the set", false;
    std::vector<DemoBytes> members(DemoSetTable()[index].members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        if (!MakeDemoMember(context, index, i, members[i], error)) return false;
    }
    return PackDemoFile(index, std::move(members), file, error);
}

// Holds the whole set in memory. On failure the list keeps the files finished before the one that
// failed.
bool BuildDemoFiles(const DemoContext& context, std::vector<DemoFile>& files, std::string& error) {
    files.clear();
    for (size_t i = 0; i < DemoSetTable().size(); ++i) {
        DemoFile file;
        if (!BuildDemoFile(context, i, file, error)) return false;
        files.push_back(std::move(file));
    }
    return true;
}

bool WriteDemoSet(const std::string& sourceDir, const std::string& outDir, std::string& error) {
    DemoContext context;
    std::vector<DemoFile> files;
    // Everything is loaded and built before the first folder is made, so a bad source leaves the
    // output folder untouched.
    if (!LoadDemoContext(sourceDir, context, error) || !BuildDemoFiles(context, files, error)) return false;
    // The outer folder comes first because mkdir makes a single level; its own parent must already
    // exist. A folder that is already there is accepted, so the set can be written again to the
    // same place.
    for (const std::string& dir : {outDir, outDir + "/" + kDemoDataFolder}) {
        if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return error = "cannot make " + dir, false;
    }
    // A failed write stops the loop, and the files written before it stay on disk.
    for (const DemoFile& file : files) {
        if (!WriteWholeFile(outDir + "/" + file.path, file.bytes))
            return error = "cannot write " + outDir + "/" + file.path, false;
    }
    return true;
}
