/*
 * Runs the input and drawing of a linked list of widgets. DispatchInput takes at most one key,
 * turns it into input flags and passes it to the widget holding the mouse, else, for the keyboard,
 * to the focused one, else along the list until a widget takes it. Clicked filters the flags by
 * mask and rectangle, Action reacts, and Draw tells whether a repaint is due. Static pointers to
 * the current list, the capture and the focus are shared by all widgets, so a widget must let go
 * of them when it leaves.
 */
#include "interface/widget.h"

#include "core/keyboard.h"
#include "core/mouse.h"

Widget* Widget::CapturedWidget = nullptr;
Widget* Widget::CurrentList = nullptr;
Widget* Widget::FocusedWidget = nullptr;

Widget::Widget(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t inputMask, Sticky sticky)
    : x_(x), y_(y), width_(width), height_(height), sticky_(sticky == Sticky::kYes), inputMask_(inputMask) {
    // Capture starts with the press and ends with the release, so both have to pass the mask in
    // Clicked.
    if (sticky_) inputMask_ |= kInputLeftPress | kInputLeftRelease;
}

Widget::~Widget() {
    ReleaseHolds();
    if (CurrentList == this) CurrentList = nullptr;
}

void Widget::ReleaseHolds() {
    ClearFocus();
    // A widget that goes away while it holds the mouse must not be handed the next event.
    if (CapturedWidget == this) CapturedWidget = nullptr;
}

ListNode* Widget::AddAfter(ListNode& other) {
    // The base call links this node alone. Its parts are therefore taken out first and put back
    // behind it at the new place, here and in AddTail and AddHead.
    UnlinkParts(TrailingParts());
    ListNode* const first = ListNode::AddAfter(other);
    LinkPartsAfter(*this, TrailingParts());
    return first;
}

ListNode* Widget::AddTail(ListNode& other) {
    UnlinkParts(TrailingParts());
    ListNode* const first = ListNode::AddTail(other);
    LinkPartsAfter(*this, TrailingParts());
    return first;
}

ListNode* Widget::AddHead(ListNode& other) {
    UnlinkParts(TrailingParts());
    ListNode* const first = ListNode::AddHead(other);
    LinkPartsAfter(*this, TrailingParts());
    return first;
}

ListNode* Widget::Remove() {
    ReleaseHolds();
    UnlinkParts(TrailingParts());
    ListNode* const head = ListNode::Remove();
    // The list goes on under its new head, so the next DispatchInput on that head does not take it
    // for a new list and redraw everything.
    if (CurrentList == this) CurrentList = static_cast<Widget*>(head);
    return head;
}

// `holder` refers to the static pointer itself, so the last test sees whether Clicked gave up the
// capture or the focus; a copy would always still match.
void Widget::Deliver(Widget* const& holder, uint16_t& key, uint32_t flags, int32_t x, int32_t y) {
    Draw(false);
    Clicked(key, flags, x, y);
    // Still holding the mouse (or the focus), the widget shows at once what the event changed.
    if (holder == this) Draw(false);
}

uint16_t Widget::DispatchInput() {
    bool forced = false;
    // A different list has come up: its widgets are drawn by force, and a capture or focus left
    // from the former list is dropped so that no event goes there.
    if (CurrentList != this) {
        CurrentList = this;
        forced = true;
        CapturedWidget = nullptr;
        if (FocusedWidget != nullptr) FocusedWidget->ClearFocus();
    }
    uint16_t key = KeyPeek() != 0 ? KeyGet() : 0;
    // The low byte alone is compared, so a button's release also counts and uses the recorded
    // click position instead of the present one.
    const uint8_t number = key & 0xFF;
    const bool button = number == kKeyLeftButton || number == kKeyRightButton;
    const int32_t x = button ? MouseClickX : MouseX();
    const int32_t y = button ? MouseClickY : MouseY();

    uint32_t flags = 0;
    if (key == kKeyLeftButton) {
        flags = kInputLeftPress;
    } else if (key == kKeyRightButton) {
        flags = kInputRightPress;
    } else if (key == (kKeyRelease | kKeyLeftButton)) {
        flags = kInputLeftRelease;
    } else if (key == (kKeyRelease | kKeyRightButton)) {
        flags = kInputRightRelease;
    } else if (key != 0) {
        flags = kInputKeyboard;
    } else {
        // Without a key there are still two flags, one for each button, so widgets whose mask asks
        // for held or up states are served on every idle pass.
        flags = (KeyIsDown(kKeyLeftButton) ? kInputLeftHeld : kInputLeftUp) |
                (KeyIsDown(kKeyRightButton) ? kInputRightHeld : kInputRightUp);
    }

    if (CapturedWidget != nullptr) {
        CapturedWidget->Deliver(CapturedWidget, key, flags, x, y);
    } else if (FocusedWidget != nullptr && (flags & kInputKeyboard)) {
        FocusedWidget->Deliver(FocusedWidget, key, flags, x, y);
    } else {
        for (Widget* widget = this; widget != nullptr; widget = widget->NextWidget()) {
            widget->Draw(forced);
            // The first enabled widget whose Action returns true ends the walk. A widget that
            // returns false, such as a text field just clicked, lets the event go on to the next.
            if (!widget->IsDisabled() && widget->Clicked(key, flags, x, y)) {
                widget->Draw(false);
                break;
            }
        }
    }
    return key;
}

void Widget::DrawAll(bool forced) {
    for (Widget* widget = this; widget != nullptr; widget = widget->NextWidget()) widget->Draw(forced);
}

void Widget::DeleteList() {
    // Starts from the head, so any member of the list may be used for the call.
    Widget* head = static_cast<Widget*>(Head());
    while (head != nullptr) {
        Widget* const widget = head;
        // Remove takes any parts a widget keeps beside itself out of the list with it.
        head = static_cast<Widget*>(widget->Remove());
        delete widget;
    }
}

Widget* Widget::FindById(int32_t id) {
    // Id 0 marks a widget without an id and is never found.
    if (id == 0) return nullptr;
    for (Widget* widget = this; widget != nullptr; widget = widget->NextWidget())
        if (widget->Id() == id) return widget;
    return nullptr;
}

// The next DispatchInput then treats its list as new, which redraws it and drops capture and
// focus.
void Widget::ForgetList() { CurrentList = nullptr; }

void Widget::Disable() {
    disabled_ = true;
    redraw_ = true;
    // DispatchInput does not ask a focused widget whether it is disabled, so keeping the focus
    // would keep the keys coming.
    ClearFocus();
}

void Widget::Enable() {
    disabled_ = false;
    redraw_ = true;
    ClearFocus();
}

void Widget::PeerChanged(uint32_t, uint16_t&, Widget&) {}

void Widget::SetFocus() {
    if (FocusedWidget != nullptr && FocusedWidget != this) {
        // The former holder is redrawn so that it stops showing itself as focused.
        FocusedWidget->FlagToRedraw();
        FocusedWidget->ClearFocus();
    }
    // Clicked filters by this mask, so without the bit the keys sent to the focused widget would
    // be lost.
    inputMask_ |= kInputKeyboard;
    FocusedWidget = this;
}

void Widget::ClearFocus() {
    // A widget without the focus keeps its mask, including a keyboard bit it was constructed with.
    if (FocusedWidget != this) return;
    inputMask_ &= ~kInputKeyboard;
    FocusedWidget = nullptr;
}

bool Widget::IsListDirty() const {
    for (const Widget* widget = this; widget != nullptr; widget = widget->NextWidget())
        if (widget->redraw_) return true;
    return false;
}

bool Widget::Draw(bool forced) {
    const bool due = forced || redraw_;
    // Asking clears the flag, so an overriding Draw calls this once and paints only on true; a
    // second call would find nothing due.
    redraw_ = false;
    return due;
}

void Widget::UpdateCapture(uint32_t flags) {
    if (sticky_ && (flags & kInputLeftPress)) CapturedWidget = this;
    if (CapturedWidget == this && (flags & kInputLeftRelease)) CapturedWidget = nullptr;
}

bool Widget::Action(uint32_t flags, uint16_t&) {
    if (flags == 0) return false;
    redraw_ = true;
    UpdateCapture(flags);
    return true;
}

bool Widget::Clicked(uint16_t& key, uint32_t flags, int32_t x, int32_t y) {
    flags &= inputMask_;
    // Compared unsigned, so that points left of or above the rectangle are outside too.
    const bool inside = static_cast<uint32_t>(x - x_) < static_cast<uint32_t>(width_) &&
                        static_cast<uint32_t>(y - y_) < static_cast<uint32_t>(height_);
    // The holder of the capture gets every event, even outside its rectangle or with all flags
    // masked out. Keyboard input has no position and skips the rectangle as well.
    if (CapturedWidget == this || (flags & kInputKeyboard) || (flags != 0 && inside))
        return Action(flags, key);
    return false;
}

ControlWidget::ControlWidget(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                             uint32_t inputMask, Sticky sticky)
    : Widget(x, y, width, height, inputMask, sticky), id_(id) {}

bool ControlWidget::Draw(bool forced) {
    if (peer_ != nullptr) peer_->Draw(false);
    return Widget::Draw(forced);
}

bool ControlWidget::Action(uint32_t flags, uint16_t& key) {
    // The peer is told first, while the key is still the original one and not the report set
    // below.
    if (peer_ != nullptr) peer_->PeerChanged(flags, key, *this);
    // The caller of DispatchInput learns from the key which control acted: id 7 gives 7 |
    // kWidgetReport. Without an id the key is consumed as 0.
    if (flags != 0) key = id_ != 0 ? static_cast<uint16_t>((id_ & 0xFFFF) | kWidgetReport) : 0;
    return Widget::Action(flags, key);
}

void UnlinkParts(std::span<Widget* const> parts) {
    for (Widget* part : parts)
        if (part != nullptr) part->ListNode::Remove();
}

void LinkPartsAfter(Widget& owner, std::span<Widget* const> parts) {
    // Each part goes behind the one before it, so the list keeps the order of the span; null
    // entries are skipped.
    Widget* previous = &owner;
    for (Widget* part : parts) {
        if (part == nullptr) continue;
        part->ListNode::AddAfter(*previous);
        previous = part;
    }
}
