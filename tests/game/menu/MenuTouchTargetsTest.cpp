// Which parts of the menu take touches: the controls, the list's view (a drag between two cards scrolls
// too) and the dimming behind the guide and the settings that keeps the page beneath from being pressed. A
// decoration that took touches would swallow the taps meant for a control.
#include "MenuTestWorld.h"

using menutest::MenuTestWorld;

namespace {

class MenuTouchTargets : public MenuTestWorld {};

TEST_F(MenuTouchTargets, OnlyControlsTheListViewAndTheGuidesDimmingTakeTouches) {
    Catalogue();
    Launch();
    // One dimming behind the guide, one behind the settings.
    EXPECT_EQ(gametest::TouchTakingDecorations(), (std::multiset<std::string>{"Dim", "Dim", "LevelScroll"}));
}

} // namespace
