#pragma once

#include <cstdint>
#include <span>

#include "core/list.h"

// Every control of every screen is a Widget: a rectangle of the screen linked into an intrusive list.
// A dialog links its controls into one list and on each pass of its wait loop calls DispatchInput on
// the list's first widget, which takes at most one entry of the key queue, hands it to the one widget
// that wants it, redraws what asked to be redrawn and returns the key code the dialog acts on.

// WidgetInputFlags: what one event is, and what a widget accepts.
constexpr uint32_t kInputLeftPress = 0x01;
constexpr uint32_t kInputLeftHeld = 0x02;
constexpr uint32_t kInputLeftRelease = 0x04;
constexpr uint32_t kInputLeftUp = 0x08;
constexpr uint32_t kInputRightPress = 0x10;
constexpr uint32_t kInputRightHeld = 0x20;
constexpr uint32_t kInputRightRelease = 0x40;
constexpr uint32_t kInputRightUp = 0x80;
constexpr uint32_t kInputKeyboard = 0x100;

// A control's report to its dialog: its id with this bit set.
constexpr uint16_t kWidgetReport = 0x8000;

enum class Sticky { kNo, kYes };

class Widget : public ListNode {
  public:
    Widget() = default;
    // A sticky widget takes the mouse while the left button is held after a press on it, and always
    // accepts left press and release.
    Widget(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t inputMask, Sticky sticky);
    // Gives up the keyboard focus and the mouse, then unlinks.
    ~Widget() override;
    Widget(const Widget&) = delete;

    Widget* NextWidget() const { return static_cast<Widget*>(Next()); }
    Widget* PrevWidget() const { return static_cast<Widget*>(Prev()); }

    // The list operations move the widget's trailing parts (TrailingParts) with it, directly after it.
    ListNode* AddAfter(ListNode& other) override;
    ListNode* AddTail(ListNode& other) override;
    ListNode* AddHead(ListNode& other) override;
    // Gives up the focus and the mouse, then unlinks (with the trailing parts); returns the first widget
    // of what remains.
    ListNode* Remove() override;

    // Called on the first widget of a list: takes one event and returns the key code (0 for none).
    uint16_t DispatchInput();
    // Draws this widget and every later one without taking input.
    void DrawAll(bool forced);
    // Destroys every widget of the list this one belongs to (they must have been made with new).
    void DeleteList();
    // The first widget from this one on whose Id is `id`; null for id 0.
    Widget* FindById(int32_t id);
    // Makes the next dispatch treat its list as new.
    static void ForgetList();

    virtual void Disable();
    virtual void Enable();
    virtual int32_t Id() const { return 0; }
    void FlagToRedraw() { redraw_ = true; }
    // Told of each action of a control whose peer this widget is.
    virtual void PeerChanged(uint32_t flags, uint16_t& key, Widget& source);
    void SetFocus();
    void ClearFocus();
    bool HasFocus() const { return FocusedWidget == this; }
    // True when this widget or a later one asked to be redrawn.
    bool IsListDirty() const;

    // True when drawing is due (forced or asked for); clears the request. Subclasses draw only then.
    virtual bool Draw(bool forced);
    // Takes the mouse on a left press (sticky widgets), gives it up on the left release.
    virtual void UpdateCapture(uint32_t flags);
    // The reaction to an accepted event: false with no flags, else a redraw is asked for and true.
    virtual bool Action(uint32_t flags, uint16_t& key);
    // The hit test, then Action with the flags the widget accepts.
    virtual bool Clicked(uint16_t& key, uint32_t flags, int32_t x, int32_t y);

    bool IsDisabled() const { return disabled_; }
    bool IsSticky() const { return sticky_; }
    bool IsRedrawRequested() const { return redraw_; }
    uint32_t InputMask() const { return inputMask_; }
    int32_t X() const { return x_; }
    int32_t Y() const { return y_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    static Widget* CapturedWidget;  // holds the mouse
    static Widget* CurrentList;     // the list DispatchInput ran on last
    static Widget* FocusedWidget;   // holds the keyboard focus

  protected:
    // Widgets that this one keeps directly after itself in its list, in order (none by default).
    virtual std::span<Widget* const> TrailingParts() const { return {}; }

    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool redraw_ = false;
    bool sticky_ = false;
    bool disabled_ = false;
    uint32_t inputMask_ = 0;

  private:
    void ReleaseHolds();
    void Deliver(Widget* const& holder, uint16_t& key, uint32_t flags, int32_t x, int32_t y);
};

// Parts that a widget keeps directly after itself in whatever list it is linked into (a slider's
// plus and minus buttons, a list box's scroll parts): taken out of their list, and linked after the
// owner in the given order.
void UnlinkParts(std::span<Widget* const> parts);
void LinkPartsAfter(Widget& owner, std::span<Widget* const> parts);

// A widget with an id that it reports to its dialog, and a peer told of each of its actions.
class ControlWidget : public Widget {
  public:
    ControlWidget() = default;
    ControlWidget(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t inputMask,
                  Sticky sticky);

    int32_t Id() const override { return id_; }
    void SetPeer(Widget* peer) { peer_ = peer; }
    Widget* Peer() const { return peer_; }

    // The peer is drawn first.
    bool Draw(bool forced) override;
    // Tells the peer, then reports the id when flags remain.
    bool Action(uint32_t flags, uint16_t& key) override;

  protected:
    int32_t id_ = 0;
    Widget* peer_ = nullptr;
};
