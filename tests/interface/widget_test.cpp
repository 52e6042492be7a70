#include "interface/widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keyboard.h"
#include "interface/button.h"
#include "tests/interface/interface_fixture.h"

namespace {

// A control that writes down what the dispatch asked of it.
class Probe : public ControlWidget {
  public:
    Probe(std::string name, std::vector<std::string>& log, int32_t id, int32_t x, int32_t y, uint32_t mask,
          Sticky sticky = Sticky::kNo)
        : ControlWidget(id, x, y, 20, 10, mask, sticky), name_(std::move(name)), log_(log) {}
    bool Draw(bool forced) override {
        const bool due = ControlWidget::Draw(forced);
        if (due) log_.push_back("draw " + name_);
        return due;
    }
    bool Action(uint32_t flags, uint16_t& key) override {
        log_.push_back("act " + name_ + " " + std::to_string(flags));
        return ControlWidget::Action(flags, key);
    }

  private:
    std::string name_;
    std::vector<std::string>& log_;
};

class Dispatch : public InterfaceTest {
  protected:
    using Log = std::vector<std::string>;
    Log log_;
    Probe a_{"a", log_, 1, 0, 0, kInputLeftPress | kInputKeyboard};
    Probe b_{"b", log_, 2, 30, 0, kInputLeftPress | kInputLeftRelease, Sticky::kYes};
    Probe c_{"c", log_, 3, 60, 0, kInputLeftPress | kInputRightPress};

    void SetUp() override {
        InterfaceTest::SetUp();
        b_.AddTail(a_);
        c_.AddTail(a_);
    }
    Log Pass(uint16_t& key) {
        log_.clear();
        key = a_.DispatchInput();
        return log_;
    }
};

TEST_F(Dispatch, TheFirstPassOnANewListDrawsUpToTheWidgetThatTakesTheEvent) {
    uint16_t key = 0;
    PressLeft(35, 5);
    EXPECT_EQ(Pass(key), (Log{"draw a", "draw b", "act b 1", "draw b"}));
    EXPECT_EQ(key, 0x8002);
    EXPECT_EQ(Widget::CapturedWidget, &b_);
    // With nothing queued and the button held, only the captured widget hears of it, with no flags of
    // its own; the release anywhere still reaches it and ends the capture.
    MoveMouse(200, 150);
    EXPECT_EQ(Pass(key), (Log{"act b 0"}));
    EXPECT_EQ(key, 0);
    ReleaseLeft(200, 150);
    EXPECT_EQ(Pass(key), (Log{"act b 4"}));
    EXPECT_EQ(key, 0x8002);
    EXPECT_EQ(Widget::CapturedWidget, nullptr);
    // No event taken: the whole list is drawn only where asked, and the key comes back as it was.
    Key('q' - 'a' + 17);
    EXPECT_EQ(Pass(key), (Log{"act a 256", "draw a"}));
    EXPECT_EQ(key, 0x8001);
    Widget::ForgetList();
    PressLeft(300, 190);  // outside every widget
    EXPECT_EQ(Pass(key), (Log{"draw a", "draw b", "draw c"}));
    EXPECT_EQ(key, kKeyLeftButton);
}

TEST_F(Dispatch, InputFlagsComeFromTheExactCodes) {
    struct Case {
        const char* what;
        void (*feed)();
        const char* taker;
        uint16_t key;
    } const cases[] = {
        {"right press on c", [] { PressRight(65, 5); }, "act c 16", 0x8003},
        {"right release: nobody's", [] { ReleaseRight(65, 5); }, nullptr, kKeyRelease | kKeyRightButton},
        {"right press on a (not in its mask)", [] { PressRight(5, 5); }, nullptr, kKeyRightButton},
        {"right release", [] { ReleaseRight(5, 5); }, nullptr, kKeyRelease | kKeyRightButton},
        {"shift + left click: a keyboard event at the click", [] { Key(kKeyShift | kKeyLeftButton); },
         "act a 256", 0x8001},
        {"a key", [] { Key(20); }, "act a 256", 0x8001},
    };
    uint16_t key = 0;
    Pass(key);  // the first pass draws everything
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.feed();
        const Log log = Pass(key);
        if (c.taker != nullptr) {
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.front(), c.taker);
        } else {
            EXPECT_TRUE(log.empty());
        }
        EXPECT_EQ(key, c.key);
    }
    // With the button held and nothing queued, a widget that accepts held sees 0x02.
    Probe held{"held", log_, 4, 100, 0, kInputLeftHeld};
    held.AddTail(a_);
    PressLeft(105, 5);
    Pass(key);
    MoveMouse(105, 5);
    EXPECT_EQ(Pass(key).front(), "act held 2");
}

TEST_F(Dispatch, TheFocusedWidgetAloneHearsKeysButClicksWalkTheList) {
    uint16_t key = 0;
    Pass(key);
    c_.SetFocus();
    EXPECT_TRUE(c_.HasFocus());
    EXPECT_TRUE(c_.InputMask() & kInputKeyboard);
    Key(16);  // Tab reaches the focused widget, not the first one that takes keys
    EXPECT_EQ(Pass(key), (Log{"act c 256", "draw c"}));
    // Moving the focus redraws the widget that lost it.
    a_.SetFocus();
    EXPECT_FALSE(c_.HasFocus());
    EXPECT_FALSE(c_.InputMask() & kInputKeyboard);
    EXPECT_TRUE(c_.IsRedrawRequested());
    PressLeft(65, 5);
    EXPECT_EQ(Pass(key), (Log{"draw c", "act c 1", "draw c"}));
    ReleaseLeft(65, 5);
    Pass(key);
    // Disabling gives up the focus; a disabled widget is drawn but never asked.
    a_.Disable();
    EXPECT_EQ(Widget::FocusedWidget, nullptr);
    PressLeft(5, 5);
    EXPECT_EQ(Pass(key), (Log{"draw a"}));
    EXPECT_EQ(key, kKeyLeftButton);
    // A dispatch on another list drops the focus.
    c_.SetFocus();
    Probe other{"other", log_, 9, 0, 100, 0};
    other.DispatchInput();
    EXPECT_EQ(Widget::FocusedWidget, nullptr);
    EXPECT_FALSE(c_.InputMask() & kInputKeyboard);
}

TEST_F(Dispatch, AWidgetRemovedWhileItHoldsTheMouseHearsNoMore) {
    uint16_t key = 0;
    PressLeft(35, 5);
    Pass(key);
    ASSERT_EQ(Widget::CapturedWidget, &b_);
    b_.Remove();
    EXPECT_EQ(Widget::CapturedWidget, nullptr);
    ReleaseLeft(35, 5);
    EXPECT_EQ(Pass(key), Log{});
    EXPECT_EQ(key, kKeyRelease | kKeyLeftButton);
    // FindById walks on from the widget it is asked of; id 0 finds nothing.
    EXPECT_EQ(a_.FindById(3), &c_);
    EXPECT_EQ(a_.FindById(2), nullptr);
    EXPECT_EQ(a_.FindById(0), nullptr);
    EXPECT_FALSE(a_.IsListDirty());
    c_.FlagToRedraw();
    EXPECT_TRUE(a_.IsListDirty());
}

TEST_F(Dispatch, AStickyButtonReportsOnlyAReleaseOverIt) {
    ToggleButton button(7, 40, 40, 30, 12);
    struct Step {
        const char* what;
        void (*feed)();
        uint16_t key;
        bool pressed;
    } const steps[] = {
        {"press", [] { PressLeft(45, 45); }, 0, true},
        {"held off the button", [] { MoveMouse(5, 5); }, 0, false},
        {"released off it: the raw release", [] { ReleaseLeft(5, 5); }, kKeyRelease | kKeyLeftButton, false},
        {"press again", [] { PressLeft(45, 45); }, 0, true},
        {"off", [] { MoveMouse(5, 5); }, 0, false},
        {"and back on", [] { MoveMouse(50, 45); }, 0, true},
        {"released over it: the id", [] { ReleaseLeft(50, 45); }, 0x8007, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.feed();
        EXPECT_EQ(button.DispatchInput(), step.key);
        EXPECT_EQ(button.IsPressed(), step.pressed);
    }
    EXPECT_EQ(Widget::CapturedWidget, nullptr);
}

TEST_F(Dispatch, DeleteListDestroysEveryWidget) {
    auto* first = new TextButton(1, "One", 2, 0, 0, 40, 12);
    auto* second = new TextButton(2, "Two", 2, 50, 0, 40, 12);
    auto* third = new ShapeButton(3, nullptr, 100, 0);
    second->AddTail(*first);
    third->AddTail(*first);
    second->SetFocus();
    third->DeleteList();  // from any widget of the list
    EXPECT_EQ(Widget::FocusedWidget, nullptr);
}

}  // namespace
