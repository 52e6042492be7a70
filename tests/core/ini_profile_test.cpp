/*
 * Checks the INI text functions: reading strings and numbers, listing the keys of a section,
 * storing and removing lines, trimming blanks and reading the sound settings. The texts are
 * NUL-terminated strings in memory, and a store edits the caller's buffer in place, so a later
 * read of that buffer sees the new line. Get and Keys turn what the reader leaves in its buffer
 * into C++ strings to compare. The last test carries a store through a file and compares the bytes
 * written.
 */
#include "core/ini_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "tests/support/file_fixture.h"

namespace {

// The keys of a list: NUL-terminated names ended by an empty one.
std::vector<std::string> Keys(const char* list) {
    std::vector<std::string> keys;
    // Each step passes over one name and its NUL, so the walk relies on the empty name that ends
    // the list.
    for (const char* p = list; *p; p += std::strlen(p) + 1) keys.emplace_back(p);
    return keys;
}

std::string Get(const char* section, const char* key, const std::string& text,
                const char* fallback = "dflt") {
    char buffer[32];
    ProfileGetString(section, key, fallback, buffer, sizeof buffer, text.c_str());
    return buffer;
}

}  // namespace

TEST(IniProfile, GetsValuesByTheRulesOfTheEngine) {
    // The cases below depend on the oddities here: Card stands twice in different case, SoundX
    // begins with the name of Sound, one value looks like a header, and the last line has no line
    // end.
    const std::string text =
        "[Sound]\r\nCard=220\r\nIRQ = 7\r\nDMA=\r\nCaRd=5\r\nPort=\t a b \r\n"
        "\r\n[SoundX]\r\nSpeed=9\r\nName=[Inside]\r\n[Last]\r\nTail=1";
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Sound", "Card", "220"},
        {"sound", "IRQ", "7"},       // blanks around the equals sign; section without case
        {"Sound", "DMA", "dflt"},    // an empty value keeps the default
        {"Sound", "card", "dflt"},   // the first letter is compared exactly
        {"Sound", "CARD", "220"},    // the rest without case; the first such line wins
        {"Sound", "Port", "a b"},    // blanks and tabs trimmed, inner ones kept
        {"Sound", "Speed", "dflt"},  // SoundX is another section
        {"SoundX", "Speed", "9"},
        {"Inside", "X", "dflt"},   // a bracket inside a value is no header
        {"Last", "Tail", "dflt"},  // the last line has no CR
        {"Missing", "Card", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.section, c.key, text), c.expected) << c.section << " " << c.key;

    EXPECT_EQ(ProfileGetHex("Sound", "Card", text.c_str()), 0x220);
    EXPECT_EQ(ProfileGetInt("Sound", "IRQ", 0, text.c_str()), 7);
    EXPECT_EQ(Get("Sound", "CARD", "[Sound]\r\nCaRd=5\r\n"), "5");
    EXPECT_EQ(Get("Sound", "card", "[Sound]\r\nCard=5\r\n"), "dflt");
    EXPECT_EQ(ProfileGetInt("Sound", "Missing", 1, text.c_str()), 1);
    EXPECT_EQ(ProfileGetHex("Sound", "Missing", text.c_str()), 0);
    // The value "a b" is there but is no number, so the answer is 0 and not the default 3.
    EXPECT_EQ(ProfileGetInt("Sound", "Port", 3, text.c_str()), 0);  // does not read

    char buffer[8];
    // The return value tells three outcomes apart: the place of the line in the text when the key
    // is found, null when it is not, and the buffer, holding the default, when no section is
    // given.
    EXPECT_EQ(ProfileGetString("Sound", "IRQ", "d", buffer, sizeof buffer, text.c_str()),
              text.c_str() + text.find("IRQ"));
    EXPECT_EQ(ProfileGetString("Sound", "Nope", "d", buffer, sizeof buffer, text.c_str()), nullptr);
    EXPECT_EQ(ProfileGetString(nullptr, "Nope", "d", buffer, sizeof buffer, text.c_str()), buffer);
    EXPECT_STREQ(buffer, "d");
    ProfileGetString("SoundX", "Name", nullptr, buffer, 4, text.c_str());
    EXPECT_STREQ(buffer, "[In");  // cut to the buffer
}

// The same text with its lines ended by CR LF, by LF alone or by CR alone reads alike.
TEST(IniProfile, ReadsLinesEndedByCrLfLfOrCrAlike) {
    const std::string crlf = "[Basic]\r\nName=Test\r\nPlayer = GoodGuy\r\n\r\n[MAP]\r\nX=3\r\nY=4\r\n";
    for (const char* ending : {"\r\n", "\n", "\r"}) {
        std::string text;
        // Each line is cut out and given the ending under test. The text must end in CR LF:
        // otherwise find would return npos, end + 2 would wrap round to 1 and the loop would not
        // finish.
        for (size_t at = 0; at < crlf.size();) {
            const size_t end = crlf.find("\r\n", at);
            text += crlf.substr(at, end - at) + ending;
            at = end + 2;
        }
        const std::string name = ending[0] == '\n' ? "LF" : ending[1] ? "CR LF" : "CR";
        EXPECT_EQ(Get("Basic", "Name", text), "Test") << name;
        EXPECT_EQ(Get("Basic", "Player", text), "GoodGuy") << name;
        EXPECT_EQ(ProfileGetInt("MAP", "Y", 0, text.c_str()), 4) << name;
        EXPECT_EQ(Get("MAP", "Name", text), "dflt") << name;
        char list[64];
        ProfileGetString("Basic", nullptr, nullptr, list, sizeof list, text.c_str());
        EXPECT_EQ(Keys(list), (std::vector<std::string>{"Name", "Player"})) << name;

        // A store writes its line with CR LF and replaces the old line whatever ended it.
        char buffer[128] = {};
        std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
        ASSERT_EQ(ProfilePutString("MAP", "X", "12", buffer, sizeof buffer), 1) << name;
        EXPECT_EQ(ProfileGetInt("MAP", "X", 0, buffer), 12) << name;
        EXPECT_EQ(ProfileGetInt("MAP", "Y", 0, buffer), 4) << name;
        EXPECT_NE(std::strstr(buffer, "X=12\r\n"), nullptr) << name;
        EXPECT_EQ(std::strstr(buffer, "X=3"), nullptr) << name;
    }
}

TEST(IniProfile, ListsTheKeysOfASection) {
    const std::string text = "[A]\r\nOne=1\r\n Two =2\r\nloose line\r\nThree=3\r\n\r\n[B]\r\nFour=4\r\n";
    char list[64];
    EXPECT_EQ(ProfileGetString("A", nullptr, nullptr, list, sizeof list, text.c_str()), text.c_str() + 5);
    // Names are trimmed, so " Two " lists as Two. A line without an equals sign is not skipped:
    // the name runs on to the next equals sign, which joins the loose line, its CR LF and Three
    // into one key.
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"One", "Two", "loose line\r\nThree"}));
    ProfileGetString("B", nullptr, nullptr, list, sizeof list, text.c_str());
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"Four"}));
    // A small buffer holds the keys that fit and still ends the list.
    ProfileGetString("A", nullptr, nullptr, list, 10, text.c_str());
    // One and Two with their NULs and the closing empty name would take 9 of the 10 bytes, yet Two
    // is left out: the check for room asks for more than the packed length.
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"One"}));
    const std::string empty = "[E]\r\n[F]\r\nX=1\r\n";
    ProfileGetString("E", nullptr, nullptr, list, sizeof list, empty.c_str());
    EXPECT_TRUE(Keys(list).empty());
}

TEST(IniProfile, PutsReplacesAndRemoves) {
    struct Case {
        const char* what;
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    };
    // A new key goes directly below its header, and a missing section is added at the end after a
    // blank line. A null value removes the key, and a null key removes the keys of the section but
    // keeps its header. An empty string is not a removal: it stores the key with nothing after the
    // equals sign.
    const Case cases[] = {
        {"missing section", "[A]\r\nX=1\r\n", "New", "Key", "1", "[A]\r\nX=1\r\n\r\n[New]\r\nKey=1\r\n"},
        {"new key first", "[A]\r\nX=1\r\n", "A", "Y", "2", "[A]\r\nY=2\r\nX=1\r\n"},
        {"replace in place", "[A]\r\nX=1\r\nY=2\r\n", "A", "Y", "3", "[A]\r\nX=1\r\nY=3\r\n"},
        {"remove key", "[A]\r\nX=1\r\nY=2\r\n[B]\r\n", "A", "X", nullptr, "[A]\r\nY=2\r\n[B]\r\n"},
        {"empty section", "[A]\r\nX=1\r\nY=2\r\n\r\n[B]\r\nZ=3\r\n", "A", nullptr, nullptr,
         "[A]\r\n\r\n[B]\r\nZ=3\r\n"},
        {"empty last section", "[A]\r\nX=1\r\n[B]\r\nZ=3\r\n", "b", nullptr, nullptr,
         "[A]\r\nX=1\r\n[B]\r\n"},
        {"prefix section", "[AB]\r\nX=1\r\n", "A", "X", "2", "[AB]\r\nX=1\r\n\r\n[A]\r\nX=2\r\n"},
        {"blank line before header", "[A]\r\nX=1\r\n\r\n[B]\r\nX=5\r\n", "A", "Y", "2",
         "[A]\r\nY=2\r\nX=1\r\n\r\n[B]\r\nX=5\r\n"},
        {"empty value", "[A]\r\nX=1\r\n", "A", "X", "", "[A]\r\nX=\r\n"},
    };
    for (const Case& c : cases) {
        char text[128] = {};
        std::snprintf(text, sizeof text, "%s", c.before);
        EXPECT_EQ(ProfilePutString(c.section, c.key, c.value, text, sizeof text), 1) << c.what;
        EXPECT_STREQ(text, c.after) << c.what;
    }
    char text[32] = "[A]\r\n";
    EXPECT_EQ(ProfilePutInt("A", "N", -12, text, sizeof text), 1);
    EXPECT_EQ(ProfileGetInt("A", "N", 0, text), -12);
    EXPECT_EQ(ProfilePutString(nullptr, "K", "V", text, sizeof text), 1);
    EXPECT_EQ(ProfilePutString("A", "K", "V", nullptr, 0), 1);
}

TEST(IniProfile, RefusesWhatDoesNotFitAndLeavesTheTextUnchanged) {
    // The text takes 10 of the 24 bytes. Longer=valuevalue with its CR LF needs 19 more and the
    // NUL one, 30 in all, so it is refused.
    char text[24] = "[A]\r\nX=1\r\n";
    const std::string before = text;
    EXPECT_EQ(ProfilePutString("A", "Longer", "valuevalue", text, sizeof text), 0);
    EXPECT_EQ(ProfilePutString("Another", "K", "V", text, sizeof text), 0);
    EXPECT_EQ(ProfilePutString(std::string(50, 'S').c_str(), "K", "V", text, sizeof text), 0);
    // The 600 bytes have room for both lines, so the limit is on the line itself: 100 + 1 + 149
    // characters and CR LF make 252, which is refused, while 251 is accepted.
    char big[600] = "[A]\r\n";
    EXPECT_EQ(
        ProfilePutString("A", std::string(100, 'k').c_str(), std::string(149, 'v').c_str(), big, sizeof big),
        0);
    EXPECT_EQ(
        ProfilePutString("A", std::string(100, 'k').c_str(), std::string(148, 'v').c_str(), big, sizeof big),
        1);
    EXPECT_EQ(before, text);
    // Replacing with a value of the same length fits exactly.
    char full[11] = "[A]\r\nX=1\r\n";
    // The array holds just the 10 characters and the NUL, so this works because the room of the
    // old line counts as free.
    EXPECT_EQ(ProfilePutString("A", "X", "2", full, sizeof full), 1);
    EXPECT_STREQ(full, "[A]\r\nX=2\r\n");
    // The header is in the text, but a section name of 50 letters is too long for the reader and
    // the default comes back.
    EXPECT_EQ(Get(std::string(50, 'S').c_str(), "K", "[" + std::string(50, 'S') + "]\r\nK=1\r\n"), "dflt");
}

TEST(IniProfile, TrimsBlanksAndTabsOnly) {
    char a[] = " \t value \t";
    TrimBlanks(a);
    EXPECT_STREQ(a, "value");
    char b[] = "   ";
    TrimBlanks(b);
    EXPECT_STREQ(b, "");
    char c[] = "\r\nx ";
    TrimBlanks(c);
    EXPECT_STREQ(c, "\r\nx");
    TrimBlanks(nullptr);
}

TEST(IniProfile, ReadsTheSoundSettings) {
    const char* text =
        "[Sound]\r\nCard=E020\r\nPort=220\r\nIRQ=5\r\nDMA=1\r\nBitsPerSample=16\r\nChannels=2\r\nReverse="
        "1\r\n"
        "Speed=22050\r\n[Language]\r\nLanguage=ENG\r\n";
    SoundSettings settings{};
    EXPECT_FALSE(ReadSoundSettings(text, settings));
    EXPECT_EQ(settings.card, 0xE020);
    EXPECT_EQ(settings.port, 0x220);
    EXPECT_EQ(settings.irq, 5);
    EXPECT_EQ(settings.dma, 1);
    EXPECT_EQ(settings.bits_per_sample, 16);
    EXPECT_EQ(settings.channels, 2);
    EXPECT_EQ(settings.reverse, 1);
    EXPECT_EQ(settings.speed, 22050);
    EXPECT_STREQ(settings.language, "EN");
    // The answer is false for the full text above and true here, where only Port is given.
    EXPECT_TRUE(ReadSoundSettings("[Sound]\r\nPort=220\r\n", settings));
}

class IniFileTest : public FileTest {};

TEST_F(IniFileTest, WrittenBackSettingsKeepEveryUntouchedSectionByteForByte) {
    const std::string untouched_head = "[Options]\r\nGameSpeed=4\r\nScrollRate = 3 \r\n\r\n";
    const std::string touched = "[Intro]\r\nPlayIntro=Yes\r\n";
    const std::string untouched_tail = "\r\n[Serial]\r\nPort=3F8\r\nPhone=555\t1234\r\n[Empty]\r\n";
    WriteHostFile("KORVALD.INI", untouched_head + touched + untouched_tail);

    char text[512] = {};
    // The file is found although its name is given in another case. One byte is held back from the
    // load so that the zero-filled array stays NUL-terminated, which the store and strlen below
    // need.
    const int32_t size = FileLoadInto("korvald.ini", text, sizeof text - 1);
    ASSERT_GT(size, 0);
    ASSERT_EQ(ProfilePutString("Intro", "PlayIntro", "No", text, sizeof text), 1);
    // The length is taken after the store, because No is one character shorter than Yes.
    ASSERT_EQ(FileSaveFrom("KORVALD.INI", text, static_cast<int32_t>(std::strlen(text))),
              static_cast<int32_t>(std::strlen(text)));

    const std::vector<uint8_t> written = ReadHostFile("KORVALD.INI");
    const std::string after(written.begin(), written.end());
    EXPECT_EQ(after, untouched_head + "[Intro]\r\nPlayIntro=No\r\n" + untouched_tail);
}
