// The round's HUD: the countdowns, the patterned covers, the finish buttons and the star meter.
#include "RoundFixture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/CountdownUI.h"
#include "ui/HUDController.h"
#include "ui/StarsProgression.h"

using namespace roundtest;

namespace {

class RoundHud : public RoundFixture {
  protected:
    // A scene with nothing but a countdown widget and its label.
    CountdownUI* CountdownScene(bool scaled) {
        CountdownUI* countdown = nullptr;
        engine::SceneManager::RegisterScene(0, [&] {
            auto* o = engine::GameObject::Create("Countdown");
            countdown = o->AddComponent<CountdownUI>();
            countdown->m_CounterLabel = engine::GameObject::Create("Label", o)->AddComponent<engine::Text>();
            countdown->m_DoScaleAnimation = scaled;
            o->SetActive(false);
        });
        engine::World::Boot(0);
        return countdown;
    }
    static float LabelScale(const CountdownUI& c) {
        return c.m_CounterLabel->gameObject()->GetRectTransform().localScale.x;
    }

    // Paints `rows` rows of the shape, 64 pixels each, with a one-pixel brush in one zigzag drag: exactly
    // rows * 64 right pixels. Segments of at most 40 pixels leave no gap between the stamps.
    void PaintRows(int from, int rows) {
        std::vector<engine::Vec2> points;
        for (int y = from; y < from + rows; ++y) {
            const bool right = (y - from) % 2 == 0;
            points.push_back({right ? 0.0f : 63.0f, float(y)});
            points.push_back({right ? 40.0f : 23.0f, float(y)});
            points.push_back({right ? 63.0f : 0.0f, float(y)});
        }
        Drag(points);
    }
    static engine::CanvasGroup* BlueGroup() {
        engine::GameObject* o = engine::GameObject::Find(GameSceneBuilder::c_CompletionButtonBlue);
        return o ? o->GetComponent<engine::CanvasGroup>() : nullptr;
    }
    static bool BlueRevealed() {
        engine::CanvasGroup* g = BlueGroup();
        return g && g->alpha() == 1.0f && g->blocksRaycasts;
    }
    // Starts a round that is not the player's first, with a one-pixel brush, up to the drawing phase.
    void DrawingRound(const TestConfig& config) {
        Catalogue({{"a", 1, 1, 1, 1}, {"b", 2, 1, 1, 1}}, config);
        PlayerData::SetGamesPlayed(1);
        Boot(1);
        ToDrawing();
        engine::FindObjectOfType<DrawableImage>()->SetBrushSizeMultiplier(0);
    }
};

} // namespace

TEST_F(RoundHud, ACountdownOfZeroFinishesInsideItsStart) {
    CountdownUI* countdown = CountdownScene(true);
    std::vector<int> updates;
    countdown->OnUpdate.Add([&](int s) { updates.push_back(s); });
    int finished = 0;
    countdown->StartCountdown(0, [&] {
        ++finished;
        EXPECT_EQ(updates, std::vector<int>{0});
    });
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(countdown->gameObject()->ActiveSelf());
    EXPECT_FALSE(countdown->IsCounting());
    Frames(20);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(updates, std::vector<int>{0});
}

TEST_F(RoundHud, ACountdownShowsEachSecondAndShrinksItsLastThreeTenths) {
    CountdownUI* countdown = CountdownScene(true);
    std::vector<std::pair<int, float>> updates;
    countdown->OnUpdate.Add([&](int s) { updates.push_back({s, Now()}); });
    int finished = 0;
    Frame();
    const float start = Now();
    countdown->StartCountdown(3, [&] { ++finished; });
    EXPECT_TRUE(countdown->gameObject()->ActiveSelf());
    std::vector<std::string> shown;
    float smallest[3] = {1, 1, 1};
    while (finished == 0 && Now() - start < 5) {
        const std::string label = countdown->m_CounterLabel->text();
        if (shown.empty() || shown.back() != label) {
            shown.push_back(label);
            EXPECT_EQ(LabelScale(*countdown), 1.0f) << label; // each number starts at full size
        }
        const int second = int(Now() - start); // 0, 1, 2
        if (second < 3) smallest[second] = std::min(smallest[second], LabelScale(*countdown));
        // Full size until the last 0.3 s of each second.
        if (Now() - start - float(second) < 0.6f) {
            EXPECT_EQ(LabelScale(*countdown), 1.0f) << Now() - start;
        }
        Frame();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    ASSERT_EQ(updates.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(updates[size_t(i)].first, 3 - i);
        EXPECT_NEAR(updates[size_t(i)].second - start, float(i), 1e-4f);
    }
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(countdown->gameObject()->ActiveSelf());
    for (float s : smallest)
        EXPECT_LT(s, 0.25f);
}

TEST_F(RoundHud, StoppingACountdownHidesItWithoutFinishing) {
    CountdownUI* countdown = CountdownScene(false);
    countdown->ForceStop(); // never started
    EXPECT_FALSE(countdown->gameObject()->ActiveSelf());
    int finished = 0;
    countdown->StartCountdown(2, [&] { ++finished; });
    RunFor(1.5f);
    countdown->ForceStop();
    EXPECT_FALSE(countdown->gameObject()->ActiveSelf());
    RunFor(2);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(countdown->m_CounterLabel->text(), "1");
}

TEST_F(RoundHud, TheCoversFadeInFromTheLastUsedOne) {
    Catalogue({{"a", 1, 1, 1, /*memorize*/ 1, 0, {}, /*patterns*/ 2}});
    PlayerData::SetGamesPlayed(1);
    Boot(1);
    HUDController* hud = engine::FindObjectOfType<HUDController>();
    ASSERT_EQ(hud->m_HideScreens.size(), 3u);
    Frame();
    auto alpha = [&](int i) { return hud->m_HideScreens[size_t(i)]->color().a; };
    auto used = [&](int i) { return hud->m_HideScreens[size_t(i)]->gameObject()->Parent()->ActiveSelf(); };
    EXPECT_TRUE(used(0));
    EXPECT_TRUE(used(1));
    EXPECT_FALSE(used(2)); // the level has two patterns
    EXPECT_EQ(hud->m_HideScreens[1]->sprite()->name, "pattern_waves");
    EXPECT_EQ(alpha(0), 0.0f);
    EXPECT_EQ(alpha(1), 0.0f);

    ASSERT_TRUE(RunUntil([&] { return alpha(1) > 0; }));
    const float start = Now(); // the first fade step, in the frame the memorising time ran out
    // Each used cover takes a third of a second, the share of one of three covers.
    RunFor(1.0f / 6.0f);
    EXPECT_NEAR(alpha(1), (Now() - start + c_Dt) * 3, 1e-4f);
    EXPECT_EQ(alpha(0), 0.0f);
    ASSERT_TRUE(RunUntil([&] { return alpha(0) > 0; }));
    EXPECT_EQ(alpha(1), 1.0f);
    EXPECT_NEAR(Now() - start, 1.0f / 3.0f, c_Dt);
    ASSERT_TRUE(RunUntil([&] { return alpha(0) == 1.0f; }));
    EXPECT_NEAR(Now() - start, 2.0f / 3.0f, c_Dt);
    EXPECT_EQ(alpha(2), 0.0f);
}

TEST_F(RoundHud, AfterTheOnboardingOneStarRevealsTheBlueButtonAndThreeStarsTurnItGreen) {
    TestConfig config;
    config.threshold1 = 0.25f; // 32 rows of the shape
    config.threshold2 = 0.5f;
    config.threshold3 = 0.75f; // 96 rows
    DrawingRound(config);
    EXPECT_TRUE(Shown(GameSceneBuilder::c_CompletionButtonBlue));
    EXPECT_FALSE(Shown(GameSceneBuilder::c_CompletionButtonGreen));
    EXPECT_FALSE(BlueRevealed());
    PaintRows(0, 31);
    EXPECT_FALSE(BlueRevealed());
    PaintRows(31, 1); // exactly the 1-star threshold
    EXPECT_TRUE(BlueRevealed());
    PaintRows(32, 63);
    EXPECT_TRUE(Shown(GameSceneBuilder::c_CompletionButtonBlue));
    PaintRows(95, 1); // exactly the 3-star threshold
    EXPECT_FALSE(Shown(GameSceneBuilder::c_CompletionButtonBlue));
    EXPECT_TRUE(Shown(GameSceneBuilder::c_CompletionButtonGreen));

    // Paint outside the shape lowers the match: back to blue, which stays revealed.
    Drag({{70, 10}, {77, 10}, {84, 10}, {91, 10}, {98, 10}, {105, 10}, {112, 10}, {119, 10}, {126, 10}});
    EXPECT_TRUE(Shown(GameSceneBuilder::c_CompletionButtonBlue));
    EXPECT_TRUE(BlueRevealed());
    Tap(GameSceneBuilder::c_CompletionButtonBlue);
    EXPECT_TRUE(Controller()->HasEnded());
}

TEST_F(RoundHud, DuringTheOnboardingTheBlueButtonNeedsTwoStarsOrTenSeconds) {
    TestConfig config;
    config.threshold1 = 0.25f;
    config.threshold2 = 0.5f;
    config.onboarding = {"a"};
    DrawingRound(config);
    EXPECT_FALSE(Shown(GameSceneBuilder::c_HomeButton));
    EXPECT_FALSE(Shown(GameSceneBuilder::c_BrushContent));
    const float started = Now();
    PaintRows(0, 32);
    EXPECT_FALSE(BlueRevealed());
    // A hidden button takes no touches.
    Tap(GameSceneBuilder::c_CompletionButtonBlue);
    EXPECT_FALSE(Controller()->HasEnded());
    ASSERT_TRUE(RunUntil([&] { return BlueRevealed(); }));
    EXPECT_NEAR(Now() - started, 10.0f, 0.5f + c_Dt); // ToDrawing ran up to half a second into the drawing

    SetUp();
    DrawingRound(config);
    PaintRows(0, 64);
    EXPECT_TRUE(BlueRevealed());
}

TEST_F(RoundHud, TheStarMeterFillsWithTheMatchAndLightsItsStars) {
    TestConfig config;
    config.threshold1 = 0.25f;
    config.threshold2 = 0.5f;
    config.threshold3 = 0.75f;
    DrawingRound(config);
    StarsProgression* meter = engine::FindObjectOfType<StarsProgression>();
    ASSERT_EQ(meter->m_Stars.size(), 3u);
    EXPECT_EQ(meter->m_ProgressBar->FillAmount(), 0.0f);
    auto lit = [&] {
        std::vector<bool> out;
        for (auto& star : meter->m_Stars)
            out.push_back(star->GetBool(StarsProgression::FILLED_HASH));
        return out;
    };
    PaintRows(0, 16);
    EXPECT_FLOAT_EQ(meter->m_ProgressBar->FillAmount(), 0.125f);
    EXPECT_EQ(lit(), (std::vector<bool>{false, false, false}));
    PaintRows(16, 48);
    EXPECT_FLOAT_EQ(meter->m_ProgressBar->FillAmount(), 0.5f);
    EXPECT_EQ(lit(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(StarsProgression::GetStarThreshold(3), 1.0f); // a fourth star would need a perfect match
}
