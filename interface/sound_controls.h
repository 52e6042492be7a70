#pragma once

#include <cstdint>
#include <vector>

#include "interface/list_box.h"
#include "media/music_themes.h"

// The sound controls dialog: a list of the available music themes to play, stop, score shuffle and
// score repeat, and the music and effect volumes. Every change goes straight into the options and
// the theme player; nothing is written to the settings file here.

// The theme list: a row "Track n\tm:ss\ttitle" per available theme, the theme of each row kept beside
// the rows (a theme number never travels inside the text).
class MusicList : public ListBox {
  public:
    MusicList(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style,
              const uint8_t* upShape, const uint8_t* downShape);
    ~MusicList() override;

    // Adds a row for every available theme of `player`; the playing theme's row becomes current.
    void Fill(const ThemePlayer& player);
    // The theme of the current row; kNoTheme for an empty list.
    ThemeId CurrentTheme() const;
    ThemeId ThemeOfRow(int32_t row) const;

    // The tab stops of the rows.
    static constexpr int32_t kTabStops[3] = {55, 72, 90};

  private:
    std::vector<char*> texts_;
    std::vector<ThemeId> themes_;
};

void SoundControlsDialog();
