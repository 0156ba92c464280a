// Which parts of the game scene take touches: the controls, and the result's backdrop that keeps the round
// behind it from being pressed. A decoration that took touches would swallow the taps meant for a control.
#include "RoundFixture.h"

using namespace roundtest;

namespace {

class RoundTouchTargets : public RoundFixture {};

TEST_F(RoundTouchTargets, OnlyControlsAndTheResultBackdropTakeTouches) {
    Catalogue({{"sun", 1, 1, 1}});
    Boot(1);
    Frame();
    EXPECT_EQ(gametest::TouchTakingDecorations(),
              (std::multiset<std::string>{"Backdrop", "BackdropBackground"}));
}

} // namespace
