/*
 * Runs one frame of the screen: it takes input, passes it on, and redraws a hidden page that is
 * then copied to the screen. Requests to redraw gather in redrawFlags_; Render acts on them and
 * clears them once the page is copied. The shadow buffer holds what the screen is taken to show,
 * so that the copy can pass over equal bytes. OneTimeInit has to allocate it first, since BlitPage
 * does nothing without it. The widgets belong to others: this level links and unlinks them but
 * does not delete them.
 */
#include "world/screen_layer.h"

#include <cstring>

#include "core/draw_primitives.h"
#include "core/keyboard.h"
#include "core/mouse.h"

ScreenLayer::ScreenLayer() = default;

ScreenLayer::~ScreenLayer() { delete shadow_; }

void ScreenLayer::OneTimeInit() {
    widgets_ = nullptr;
    delete shadow_;
    shadow_ = new PixelBuffer(kScreenPixelWidth, kScreenPixelHeight);
    ViewClear(*shadow_, 0);
    ViewClear(HiddenPage, 0);
}

void ScreenLayer::InitAll(int32_t theater) {
    Init();
    ResetButtons();
    LoadTheater(theater);
}

void ScreenLayer::Init() {
    if (shadow_ != nullptr) {
        ViewClear(*shadow_, 0);
        ViewClear(HiddenPage, 0);
    }
    FlagToRedraw(true);
}

void ScreenLayer::ResetButtons() { widgets_ = nullptr; }

void ScreenLayer::LoadTheater(int32_t) {}

void ScreenLayer::GetInput(int32_t& key, int32_t& x, int32_t& y) {
    key = KeyPeek();
    x = MouseX();
    y = MouseY();
    if (widgets_ != nullptr) {
        if (widgets_->IsListDirty()) FlagToRedraw(false);
        // Whatever the widgets draw while they handle input lands on HiddenPage; the earlier
        // surface is put back afterwards.
        PixelView* const previous = SelectDrawSurface(&HiddenPage);
        key = widgets_->DispatchInput(key);
        RestoreDrawSurface(previous);
    } else if (key != 0) {
        // The key was only peeked at above; with no widgets to take it from the queue, it is taken
        // here.
        key = KeyGet();
    }
    AI(key, x, y);
}

void ScreenLayer::AI(int32_t&, int32_t, int32_t) {}

void ScreenLayer::AddButtons(ScreenWidget* widget) {
    if (widget == nullptr) return;
    // The head has to go through RemoveButtons, which moves widgets_ on to the new head; a plain
    // Remove would leave widgets_ at the unlinked widget. Either way, a widget that is added again
    // ends up last.
    if (widget == widgets_) {
        RemoveButtons(widget);
    } else {
        widget->Remove();
    }
    if (widgets_ == nullptr) {
        widgets_ = widget;
    } else {
        widget->AppendTo(widgets_);
    }
}

void ScreenLayer::RemoveButtons(ScreenWidget* widget) {
    if (widget == nullptr || widgets_ == nullptr) return;
    ScreenWidget* const head = widget->Remove();
    if (widget == widgets_) widgets_ = head;
}

void ScreenLayer::FlagToRedraw(bool complete) {
    redrawFlags_ |= kRedrawWanted;
    if (complete) redrawFlags_ |= kRedrawComplete;
}

void ScreenLayer::Render() {
    if (widgets_ != nullptr && widgets_->IsListDirty()) FlagToRedraw(true);
    if (!(redrawFlags_ & (kRedrawComplete | kRedrawWanted))) return;
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    const bool complete = redrawFlags_ & kRedrawComplete;
    if (complete && shadow_ != nullptr) {
        // The shadow takes what the screen shows, so the blit rewrites everything that differs.
        MouseHide();
        // Rows of the screen lie Pitch() bytes apart, those of the shadow kScreenPixelWidth, hence
        // the copy row by row.
        const int32_t pitch = ScreenSurface.Pitch();
        for (int32_t row = 0; row < kScreenPixelHeight; ++row) {
            std::memcpy(shadow_->Offset() + row * kScreenPixelWidth, ScreenSurface.Offset() + row * pitch,
                        kScreenPixelWidth);
        }
        MouseShow();
    }
    Draw(complete);
    if (widgets_ != nullptr) widgets_->DrawAll(complete);
    DrawMessages();
    BlitPage();
    redrawFlags_ &= static_cast<uint8_t>(~(kRedrawComplete | kRedrawWanted));
    RestoreDrawSurface(previous);
}

void ScreenLayer::Draw(bool) {}

void ScreenLayer::BlitPage() {
    if (shadow_ == nullptr) return;
    uint8_t* const screen = ScreenSurface.Offset();
    ShadowBlitToScreen(0, 0, kScreenPixelWidth, kScreenPixelHeight, HiddenPage, &screen, shadow_->Offset());
}

void ScreenLayer::EncodePointers() {}

void ScreenLayer::DecodePointers() {}
