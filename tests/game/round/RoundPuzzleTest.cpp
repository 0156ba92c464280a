// The end-screen puzzle: its grid, the uncovering of a newly completed piece, the final sequence of a
// completed level and the progress bar.
#include "RoundFixture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/AnimatorController.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "ui/EndScreenPieceItem.h"
#include "ui/EndScreenPuzzle.h"

using namespace roundtest;

namespace {

class RoundPuzzle : public RoundFixture {
  protected:
    static EndScreenPuzzle* Puzzle() { return engine::FindObjectOfType<EndScreenPuzzle>(true); }
    static EndScreenPieceItem* Tile(int row, int column) {
        engine::GameObject* o = engine::GameObject::Find(GameSceneBuilder::PuzzlePieceName(row, column));
        return o ? o->GetComponent<EndScreenPieceItem>() : nullptr;
    }
    static bool Covered(int row, int column) {
        return Tile(row, column)->m_Cover->gameObject()->ActiveSelf();
    }
    static float Uncover(int row, int column) {
        return Tile(row, column)->m_Cover->material()->GetFloat(EndScreenPieceItem::c_UncoverProperty);
    }
    static bool HappyEnd() {
        engine::GameObject* picture = Puzzle()->FinalImage();
        return picture && picture->GetComponent<engine::Animator>()->CurrentStateName() == "Happy";
    }
    static float Progress() { return Puzzle()->m_ProgressionFill->FillAmount(); }

    // Plays the round to its result, painted (3 stars) or not (0 stars); returns the time the puzzle showed.
    float PlayToPuzzle(bool paint) {
        ToDrawing();
        if (paint) PaintShape();
        ToResult();
        EXPECT_TRUE(Puzzle()->gameObject()->ActiveInHierarchy());
        return Now();
    }
};

} // namespace

TEST_F(RoundPuzzle, TheGridTakesThePicturesShapeUpTo800UnitsHigh) {
    const struct {
        int columns, rows, thumbWidth, thumbHeight;
        engine::Vec2 grid;
    } cases[] = {
        {1, 1, 64, 64, {760, 760}}, // square: the grid keeps its size
        {2, 2, 64, 64, {760, 760}},
        {2, 1, 64, 64, {760, 380}},            // wide: the height follows the picture
        {3, 2, 64, 64, {760, 760 * 2.0f / 3}}, // 3 x 2 cells
        {2, 2, 64, 32, {760, 380}},            // wide thumbnails
        {1, 2, 64, 64, {400, 800}},            // tall: 1520 high brought down to 800, the width with it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        SetUp();
        TestLevel level{"a", 1, c.columns, c.rows, 1};
        level.thumbnailWidth = c.thumbWidth;
        level.thumbnailHeight = c.thumbHeight;
        Catalogue({level});
        Boot(1);
        Frame();
        Puzzle()->Show();
        engine::GridLayoutGroup* grid = Puzzle()->m_Grid.Get();
        EXPECT_NEAR(grid->gameObject()->Size().x, c.grid.x, 0.01f);
        EXPECT_NEAR(grid->gameObject()->Size().y, c.grid.y, 0.01f);
        EXPECT_NEAR(grid->cellSize().x, c.grid.x / float(c.columns), 0.01f);
        EXPECT_NEAR(grid->cellSize().y, c.grid.y / float(c.rows), 0.01f);
        EXPECT_EQ(grid->constraintCount(), c.columns);
        // One tile per piece, row by row.
        ASSERT_EQ(Puzzle()->Pieces().size(), size_t(c.columns * c.rows));
        for (int i = 0; i < c.columns * c.rows; ++i)
            EXPECT_EQ(Puzzle()->Pieces()[size_t(i)]->PieceData(), Piece(1, i / c.columns, i % c.columns));
        EXPECT_NE(Tile(c.rows - 1, c.columns - 1), nullptr);
        TearDown();
    }
}

TEST_F(RoundPuzzle, ANewlyCompletedPieceUncoversItselfAndTheBarFills) {
    Catalogue({{"a", 1, 2, 1, 1}});
    gametest::RegisterFinalPicture("a", 512, 256);
    Played(1, 0, 1, 0.0f); // played before without a star: not completed
    Boot(1);
    const float shown = PlayToPuzzle(true);
    EXPECT_EQ(Tile(0, 0)->Thumbnail()->sprite()->name, "a_0_0_thumbnail");
    EXPECT_TRUE(Tile(0, 0)->IsAnimating());
    EXPECT_TRUE(Covered(0, 0));
    EXPECT_TRUE(Covered(0, 1));
    EXPECT_FALSE(Tile(0, 1)->IsAnimating());
    EXPECT_EQ(Tile(0, 0)->m_Cover->sprite()->name, "pattern_dots");
    EXPECT_EQ(Tile(0, 0)->m_Cover->gameObject()->Parent(),
              Tile(0, 0)->gameObject()); // its own, not the template's
    // The final picture spans the grid: 760 units for 512.
    EXPECT_NEAR(Puzzle()->FinalImage()->WorldRect().width, 760.0f, 0.01f);
    int finished = 0;
    Tile(0, 0)->OnFinishAnimating.Add([&] { ++finished; });

    EXPECT_EQ(Progress(), 0.0f); // the level's share before the round
    RunFor(0.75f);
    EXPECT_EQ(Uncover(0, 0), 0.0f);
    EXPECT_EQ(Progress(), 0.0f);
    RunFor(0.5f); // 1.25 s: half way
    EXPECT_NEAR(Uncover(0, 0), Now() - shown - 0.8125f, c_Dt);
    EXPECT_NEAR(Progress(), (Now() - shown - 0.8125f) * 0.5f, c_Dt);
    ASSERT_TRUE(RunUntil([&] { return finished > 0; }));
    EXPECT_NEAR(Now() - shown, 1.8f, 2 * c_Dt);
    EXPECT_EQ(Uncover(0, 0), 1.0f);
    EXPECT_FALSE(Tile(0, 0)->IsAnimating());
    RunFor(2);
    EXPECT_EQ(Progress(), 0.5f);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(HappyEnd()); // the level is not complete
    EXPECT_EQ(Tile(0, 0)->Thumbnail()->color().a, 1.0f);
}

TEST_F(RoundPuzzle, APieceCompletedBeforeOrNotCompletedDoesNotAnimate) {
    const struct {
        const char* name;
        float storedBefore; // negative: never played
        bool paint;
        bool covered;
    } cases[] = {
        {"played before without a star", 0.0f, true, false},
        {"won before, lost now", 0.9f, false, false},
        {"not completed", -1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Catalogue({{"a", 1, 2, 1, 1}});
        if (c.storedBefore >= 0) Played(1, 0, 0, c.storedBefore);
        Boot(1);
        PlayToPuzzle(c.paint);
        EXPECT_FALSE(Tile(0, 0)->IsAnimating());
        EXPECT_EQ(Covered(0, 0), c.covered);
        TearDown();
    }
}

TEST_F(RoundPuzzle, CompletingTheLevelFadesTheThumbnailsAndPlaysTheHappyEnd) {
    Catalogue({{"a", 1, 2, 1, 1}});
    gametest::RegisterFinalPicture("a", 512, 256);
    Played(1, 0, 1, 0.5f);
    Boot(1);
    const float shown = PlayToPuzzle(true);
    EXPECT_FALSE(Covered(0, 1));
    // The uncovering (0.8 s + 1 s), then 0.3 s, 1 s of fading, and the trigger: about 3.1 s.
    ASSERT_TRUE(RunUntil([&] { return Tile(0, 1)->Thumbnail()->color().a < 1.0f; }));
    EXPECT_NEAR(Now() - shown, 2.1f, 3 * c_Dt);
    EXPECT_FALSE(HappyEnd());
    ASSERT_TRUE(RunUntil([&] { return HappyEnd(); }));
    EXPECT_NEAR(Now() - shown, 3.1f, 4 * c_Dt);
    EXPECT_EQ(Tile(0, 0)->Thumbnail()->color().a, 0.0f);
    EXPECT_EQ(Tile(0, 1)->Thumbnail()->color().a, 0.0f);
    EXPECT_EQ(Progress(), 1.0f);
}

TEST_F(RoundPuzzle, ReplayingACompletedLevelRunsTheFinalSequenceAtOnce) {
    Catalogue({{"a", 1, 2, 1, 1}});
    gametest::RegisterFinalPicture("a", 512, 256);
    Played(1, 0, 0, 0.5f);
    Played(1, 0, 1, 0.5f);
    Boot(1);
    const float shown = PlayToPuzzle(false);
    EXPECT_FALSE(Covered(0, 0));
    EXPECT_FALSE(Covered(0, 1));
    EXPECT_FALSE(Tile(0, 0)->IsAnimating());
    RunFor(0.25f);
    EXPECT_EQ(Tile(0, 0)->Thumbnail()->color().a, 1.0f);
    ASSERT_TRUE(RunUntil([&] { return HappyEnd(); }));
    EXPECT_NEAR(Now() - shown, 1.3f, 3 * c_Dt);
    EXPECT_EQ(Progress(), 1.0f); // full before and after
}

TEST_F(RoundPuzzle, AnOnboardingPiecePlayedWithoutAStarCountsAsCompleted) {
    TestConfig config;
    config.onboarding = {"o"};
    Catalogue({{"o", 1, 2, 1, 1}}, config);
    Played(1, 0, 1, 0.0f);
    Boot(1);
    PlayToPuzzle(false);
    EXPECT_FALSE(Covered(0, 1));
    EXPECT_TRUE(Tile(0, 0)->IsAnimating()); // played now for the first time: completed now
}
