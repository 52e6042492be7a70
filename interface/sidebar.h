#pragma once

#include <cstdint>

#include "interface/button.h"
#include "interface/power_bar.h"
#include "interface/widget.h"

// The sidebar level of the map display object: the build menu at the right of the battle screen, a
// row of three buttons (repair, sell, map) over two strips of build icons, buildings in the left
// strip and everything else in the right one. The sides add an entry whenever the player may newly
// build something, say which factory builds an entry, and ask for entries that can no longer be
// built to be dropped. Clicks on the icons leave as game events (so that every machine of a
// multiplayer game acts on them at the same frame); only speech, help, the cursor and the targeting
// mode change at once.

class Sidebar;
class SidebarStrip;

// One entry of a strip: a type id (or 1 ion cannon, 2 nuclear missile, 3 air strike for a special
// weapon), its kind (2 infantry, 4 unit, 6 aircraft, 8 building, 24 special weapon) and the index of
// the factory building it in the factory pool, -1 none. 9 bytes in the display image.
struct SidebarEntry {
    int32_t id = 0;
    uint8_t kind = 0;
    int32_t factory = -1;
};
constexpr uint32_t kSidebarEntryImageSize = 9;
constexpr uint8_t kSpecialWeaponKind = 24;

struct Factory;
// The factory of an entry's pool index; null for -1 or a slot not in use.
Factory* EntryFactory(int32_t index);

// One visible cell of a strip: hovering shows the item's name, a left press starts, resumes or
// collects production or arms a special weapon, a right press holds or cancels.
class StripButton : public ControlWidget {
  public:
    static constexpr int32_t kId = 220;
    StripButton() = default;
    void Setup(SidebarStrip& strip, int32_t cell);
    bool Action(uint32_t flags, uint16_t& key) override;

  private:
    // The clicks on a special-weapon entry and on any other entry.
    void SpecialWeaponAction(uint32_t flags, const SidebarEntry& entry);
    void ProductionAction(uint32_t flags, const SidebarEntry& entry);

    SidebarStrip* strip_ = nullptr;
    int32_t cell_ = 0;
};

// An arrow at the foot of a strip: placed once its strip and shape are known; the strip takes back
// its pressed look when it acts on the arrow's report.
class StripArrow : public ShapeButton {
  public:
    void Place(int32_t id, int32_t x, int32_t y);
    void Release();
};

// The sidebar's area behind the cells: the mouse there hides the help.
class SidebarRegion : public Widget {
  public:
    explicit SidebarRegion(Sidebar& sidebar);
    bool Action(uint32_t flags, uint16_t& key) override;

  private:
    Sidebar& sidebar_;
};

class SidebarStrip {
  public:
    static constexpr int32_t kMaxEntries = 25;
    static constexpr int32_t kCellsShown = 4;
    static constexpr int32_t kCellWidth = 32;
    static constexpr int32_t kCellHeight = 24;
    static constexpr int32_t kScrollStep = 8;
    static constexpr int32_t kUpArrowId = 200;
    static constexpr int32_t kDownArrowId = 210;
    // The strip's part of the display image, in bytes.
    static constexpr uint32_t kImageSize = 4 * 4 + 1 + 4 * 3 + kMaxEntries * kSidebarEntryImageSize;

    // The flag byte.
    static constexpr uint8_t kRedraw = 0x01;
    static constexpr uint8_t kProducing = 0x02;
    static constexpr uint8_t kScrollingLater = 0x04;
    static constexpr uint8_t kScrolling = 0x08;

    SidebarStrip() = default;
    SidebarStrip(const SidebarStrip&) = delete;

    // Places the strip on the screen (once, by the sidebar).
    void Setup(Sidebar& sidebar, int32_t index, int32_t x, int32_t y);
    // Empty, at the top, no scroll.
    void Init();
    // Places the arrows and the cells.
    void ResetButtons();
    // False when the strip is full or holds the id of the kind already.
    bool Add(int32_t id, uint8_t kind);
    // Drops every entry that can no longer be built; true when one was dropped.
    bool Recheck();
    // The entry of that id and kind gets the factory; false when none matches.
    bool SetFactory(int32_t id, uint8_t kind, int32_t factory);
    // Every entry of the factory gives its production up (with refund) and its factory; true when one
    // matched.
    bool AbandonFactory(int32_t factory);
    // Scrolling by the arrows and finished production; true when the strip changed.
    bool AI(int32_t key);
    // Asks for one more cell of scrolling: -1 toward earlier entries, +1 toward later ones.
    void RequestScroll(int32_t direction) { scroll_request_ += direction; }
    void Draw(bool complete);
    void FlagToRedraw() { flags_ |= kRedraw; }

    void WriteImage(RecordWriter& writer) const;
    bool ReadImage(RecordReader& reader);

    Sidebar& Owner() const { return *sidebar_; }
    int32_t Index() const { return index_; }
    int32_t X() const { return x_; }
    int32_t Y() const { return y_; }
    int32_t Count() const { return count_; }
    int32_t FirstShown() const { return first_shown_; }
    int32_t ScrollOffset() const { return scroll_offset_; }
    uint8_t Flags() const { return flags_; }
    const SidebarEntry& Entry(int32_t i) const { return entries_[i]; }

    StripArrow& UpArrow() { return up_; }
    StripArrow& DownArrow() { return down_; }
    StripButton& Cell(int32_t i) { return cells_[i]; }
    // The screen's list entries of the arrows and the cells, in the order they join it.
    ScreenButton* ScreenEntries(int32_t i) { return &entries_on_screen_[i]; }
    static constexpr int32_t kScreenEntries = 2 + kCellsShown;

  private:
    void Scroll();
    // Finished production: a unit leaves its factory, a building waits for a click.
    bool CheckProduction();
    void DrawEntry(const SidebarEntry& entry, int32_t x, int32_t y);

    Sidebar* sidebar_ = nullptr;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t index_ = 0;
    uint8_t flags_ = 0;
    int32_t first_shown_ = 0;
    int32_t scroll_request_ = 0;
    int32_t scroll_offset_ = 0;
    int32_t count_ = 0;
    SidebarEntry entries_[kMaxEntries];

    StripArrow up_;
    StripArrow down_;
    StripButton cells_[kCellsShown];
    ScreenButton entries_on_screen_[kScreenEntries] = {ScreenButton(up_),       ScreenButton(down_),
                                                       ScreenButton(cells_[0]), ScreenButton(cells_[1]),
                                                       ScreenButton(cells_[2]), ScreenButton(cells_[3])};
};

class Sidebar : public PowerBar {
  public:
    // The flag byte.
    static constexpr uint8_t kShown = 0x01;
    static constexpr uint8_t kRedraw = 0x02;
    static constexpr uint8_t kBuildingsOwned = 0x04;
    // The widget ids of the three buttons.
    static constexpr int32_t kRepairId = 101;
    static constexpr int32_t kSellId = 103;
    static constexpr int32_t kMapId = 105;
    // The level's part of the display image, in bytes.
    static constexpr uint32_t kImageSize = 2 * SidebarStrip::kImageSize + 1;

    Sidebar();

    void OneTimeInit() override;
    void Init() override;
    void ResetButtons() override;
    void LoadTheater(int32_t theater) override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void Draw(bool complete) override;
    void EncodePointers() override;
    void DecodePointers() override;
    void RefreshCells(CellNumber cell, const int16_t* offsets) override;
    void WriteImage(RecordWriter& writer) const override;
    bool ReadImage(RecordReader& reader) override;
    bool IsSidebarShown() const override { return (sidebar_flags_ & kShown) != 0; }
    // The price line of the next help box: the help level shows it, nothing below it.
    virtual void SetCost(int32_t) {}

    // Kinds 7 and 8 go to strip 0, every other kind to strip 1.
    static int32_t StripIndexForKind(int32_t kind);

    // The calls of the sides and the factories.
    bool AddToStrip(int32_t id, int32_t kind);
    void RecheckStrips();
    bool SetFactory(int32_t id, int32_t kind, int32_t factory);
    void AbandonFactory(int32_t factory, int32_t kind);
    // 1 shows, -1 toggles, anything else hides; returns the previous shown state. Nothing changes
    // while a recording plays back.
    bool Activate(int32_t mode);
    // 1 on, 0 off, -1 toggles whether the player owns any building.
    void SetBuildingsOwned(int32_t mode);
    // The sidebar and every strip redraw at the next render.
    void FlagSidebarRedraw();
    // A finished building of the player goes to the battlefield's placement; false when it cannot.
    bool BeginPlacement(GameObject& product, GameObject& factory);

    SidebarStrip& Strip(int32_t i) { return strips_[i]; }
    const SidebarStrip& Strip(int32_t i) const { return strips_[i]; }
    uint8_t SidebarFlags() const { return sidebar_flags_; }
    TextButton& RepairButton() { return repair_; }
    TextButton& SellButton() { return sell_; }
    TextButton& MapButton() { return map_; }

    // The shapes the strips draw with, and the clock's colour table.
    struct Shapes {
        const uint8_t* strip = nullptr;
        const uint8_t* clock = nullptr;
        const uint8_t* pips = nullptr;
        const uint8_t* weapons[3] = {};
    };
    const Shapes& StripShapes() const { return shapes_; }
    const uint8_t* ClockTable() const { return clock_table_; }

  private:
    // The strips' shapes from the archives (again after they were opened anew).
    void LoadStripShapes();
    void ShowWidgets();
    void HideWidgets();
    void ActOnButtons(int32_t key);
    void ActOnMapButton();
    // The map button enabled while the radar is present or the game is multiplayer, else disabled;
    // true when that changed it.
    bool FollowRadarWithMapButton();

    SidebarStrip strips_[2];
    uint8_t sidebar_flags_ = kRedraw;
    TextButton repair_;
    TextButton sell_;
    TextButton map_;
    SidebarRegion region_;
    ScreenButton repair_entry_{repair_};
    ScreenButton sell_entry_{sell_};
    ScreenButton map_entry_{map_};
    ScreenButton region_entry_{region_};
    Shapes shapes_;
    uint8_t clock_table_[512] = {};
    bool clock_table_loaded_ = false;
    int32_t clock_theater_ = -1;
};
