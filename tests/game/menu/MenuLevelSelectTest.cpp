// The level list: cards in catalogue order, their badges, locks, stars, tiles and final pictures, the snap.
#include <cmath>
#include <utility>

#include "MenuTestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "menu/FixTileOffset.h"
#include "menu/LevelItem.h"
#include "menu/LevelItemPiece.h"
#include "menu/LevelSelectController.h"
#include "ui/LockedShake.h"

using menutest::MenuTestWorld;

namespace {

// Opens the level list and gives short access to its cards. Tests store the progress they need
// before LaunchList, since the cards are built from it, and m_List is null until that call.
class MenuLevelSelectTest : public MenuTestWorld {
  protected:
    // Onboarding done, the guides seen: the list as a returning player sees it.
    void LaunchList() {
        FinishOnboarding();
        PlayerData::SetHasPlayedLevelSelectTutorial(true);
        Launch();
        Frames(2);
        m_List = Find(MenuSceneBuilder::c_LevelSelectMenu)->GetComponent<LevelSelectController>();
    }
    // Gives null for a card that doesn't exist, so callers with a doubtful id have to check before
    // using it.
    static LevelItem* Card(int id) {
        engine::GameObject* o = Find("LevelItem_" + std::to_string(id));
        return o ? o->GetComponent<LevelItem>() : nullptr;
    }
    // An unset reference counts as not shown, so a card without a certain badge can be tested in
    // the same way as one whose badge is switched off.
    static bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->ActiveSelf(); }
    static bool Pressable(const LevelItem* card) {
        return card->GetComponent<engine::Button>()->Interactable();
    }

    LevelSelectController* m_List = nullptr;
};

TEST_F(MenuLevelSelectTest, BuildsOneCardPerLevelInCatalogueOrderAndCountsTheStars) {
    Catalogue();
    // A result of 0.7 earns 2 stars. With 3 x 3 from the onboarding the counter comes to 11.
    Play(4, 0, 0, 0.7f);
    LaunchList();
    ASSERT_EQ(m_List->Levels().size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(m_List->Levels()[i]->LevelData()->ID(), int(i) + 1);
    EXPECT_EQ(Card(3)->gameObject(), m_List->Levels()[2]->gameObject());
    // 3 stars for each of the three onboarding pieces, and 2.
    EXPECT_EQ(m_List->m_StarCounter->text(), "11");
    // The controller must write to the very text that is on the page, not to another one with the
    // same content.
    EXPECT_EQ(Find(MenuSceneBuilder::c_LevelSelectStarCounter)->GetComponent<engine::Text>(),
              m_List->m_StarCounter.Get());
}

TEST_F(MenuLevelSelectTest, ACardShowsTheBadgeOfItsState) {
    Catalogue();
    CompleteLevel(3);    // fish: mastered
    Play(4, 0, 0, 0.7f); // car: some stars, not all at 3
    LaunchList();        // tree needs 50 stars: locked
    // The three states exclude one another: at most one tag is shown per card, and only the locked
    // card refuses to be pressed.
    struct Row {
        int id;
        bool progression, completed, lockTag, lockObject, pressable;
    } rows[] = {{3, false, true, false, false, true},
                {4, true, false, false, false, true},
                {5, false, false, true, true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        const LevelItem* card = Card(r.id);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(Shown(card->m_ProgressionTag), r.progression);
        EXPECT_EQ(Shown(card->m_CompletedTag), r.completed);
        EXPECT_EQ(Shown(card->m_LockTag), r.lockTag);
        EXPECT_EQ(Shown(card->m_LockObject), r.lockObject);
        EXPECT_EQ(Pressable(card), r.pressable);
    }
    EXPECT_EQ(Card(5)->m_StarsToUnlock->text(), "50");
}

TEST_F(MenuLevelSelectTest, ATapOnALockedCardShakesItAndOpensNothing) {
    Catalogue(); // the tree needs 50 stars: locked
    LaunchList();
    struct Case {
        int id;
        bool lockedByGuide, shakes;
    };
    // Two kinds of lock: the tree lacks the stars and shakes when tapped, while the car is merely
    // held by a guide through LockInteraction and must stay still. Neither tap may open the piece
    // page.
    for (const Case c : {Case{5, false, true}, Case{4, true, false}}) {
        SCOPED_TRACE(c.id);
        if (c.lockedByGuide) Card(c.id)->LockInteraction();
        // The card is brought to the centre first so that the tap lands on it. The wait outlasts
        // the glide, so the rest position below is taken from a list that has come to a stop.
        m_List->SnapToObject(Level(c.id));
        Wait(0.6f);
        LockedShake* shake = Card(c.id)->m_LockedShake.Get();
        ASSERT_NE(shake, nullptr);
        engine::GameObject* content = shake->m_Target.Get();
        const engine::Vec2 rest = content->GetRectTransform().anchoredPosition;
        TapAfterCooldown("LevelItem_" + std::to_string(c.id));
        EXPECT_EQ(shake->IsShaking(), c.shakes);
        Frames(2);
        // IsShaking alone could be true with nothing moving, so the content's x is compared with
        // its rest position as well.
        EXPECT_EQ(content->GetRectTransform().anchoredPosition.x != rest.x, c.shakes);
        Wait(0.5f);
        EXPECT_FALSE(shake->IsShaking());
        EXPECT_EQ(content->GetRectTransform().anchoredPosition, rest) << "back where it belongs";
        EXPECT_FALSE(Active(MenuSceneBuilder::c_PieceSelectMenu));
    }
}

TEST_F(MenuLevelSelectTest, StarsEarnedOutOfStarsAvailable) {
    Catalogue();
    Play(4, 0, 0, 0.9f); // 3
    Play(4, 0, 1, 0.7f); // 2
    Play(4, 1, 2, 0.7f); // 2
    Play(4, 1, 0, 0.1f); // played, no star
    LaunchList();
    // 3 + 2 + 2 + 0 = 7 stars out of 6 pieces x 3 = 18. The tree has 4 pieces, none of them
    // played, hence 0 of 12.
    EXPECT_EQ(Card(4)->m_StarsProgression->text(), "7/18");
    EXPECT_EQ(Card(5)->m_StarsProgression->text(), "0/12");
}

TEST_F(MenuLevelSelectTest, ACompletedLevelShowsItsFinalPictureAndNoTiles) {
    Catalogue();
    CompleteLevel(3, 0.5f);
    LaunchList();
    const LevelItem* card = Card(3);
    ASSERT_NE(card->FinalAnimation(), nullptr);
    EXPECT_TRUE(card->FinalAnimation()->gameObject()->ActiveSelf());
    EXPECT_EQ(card->FinalAnimation()->CurrentStateName(), "Happy");
    // The tiles still exist and only their images are off. They keep defining the area that the
    // final picture is fitted to.
    auto tiles = card->m_Grid->gameObject()->GetComponentsInChildren<LevelItemPiece>();
    ASSERT_EQ(tiles.size(), 2u);
    for (const LevelItemPiece* tile : tiles) {
        EXPECT_FALSE(tile->m_Thumbnail->Enabled());
        EXPECT_FALSE(tile->m_Cover->Enabled());
    }
    // The picture covers exactly the area of the tiles (2 x 1 cells of 220).
    EXPECT_EQ(card->m_FinalLevelRoot->Size(), (engine::Vec2{440, 220}));
    // Scaled to it through its holder, so the happy-end animation keeps the fitted size.
    Frames(5);
    EXPECT_NEAR(card->FinalAnimation()->gameObject()->WorldRect().width, 440.0f, 0.01f);
}

TEST_F(MenuLevelSelectTest, AnUncompletedLevelShowsThumbnailsOfCompletedPiecesAndCoversElsewhere) {
    Catalogue();
    Play(4, 0, 1, 0.9f);
    LaunchList();
    const LevelItem* card = Card(4);
    EXPECT_FALSE(card->FinalAnimation()->gameObject()->ActiveSelf());
    auto tiles = card->m_Grid->gameObject()->GetComponentsInChildren<LevelItemPiece>();
    ASSERT_EQ(tiles.size(), 6u);
    // The cell size is read from the grid rather than written down, because the expected offsets
    // below depend on it.
    const float cell = card->m_Grid->cellSize().x;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const LevelItemPiece* tile = tiles[size_t(i)];
        // The tiles come row by row in a grid three wide: index 5 is row 1, column 2. Index 1 is
        // row 0, column 1, the one piece that was played.
        const int row = i / 3, column = i % 3;
        if (i == 1) {
            EXPECT_FALSE(tile->m_Cover->Enabled());
            ASSERT_NE(tile->m_Thumbnail->sprite(), nullptr);
            EXPECT_EQ(tile->m_Thumbnail->sprite()->name, "car_0_1_thumbnail");
            continue;
        }
        EXPECT_TRUE(tile->m_Cover->Enabled());
        ASSERT_NE(tile->m_Cover->sprite(), nullptr);
        EXPECT_EQ(tile->m_Cover->sprite()->name, "pattern_hidden");
        // The pattern runs on from tile to tile: each cover is shifted by its cell (sprite 64 x 32).
        EXPECT_EQ(tile->m_Cover->RenderMaterial()->GetVector("_Offset"),
                  (engine::Vec4{cell / 64 * float(column), -(cell / 32 * float(row)), 0, 0}));
    }
}

// The index is {row, column}, and the offset counts sprite repeats. Third row: a 200 x 100 tile
// over a 400 x 50 sprite at row 3, column 1 gives x = 200 / 400 x 1 = 0.5 and y = -(100 / 50 x 3)
// = -6. The y is negative because rows run downwards. A sprite of size zero yields no offset
// instead of a division by zero.
TEST_F(MenuLevelSelectTest, TheCoverOffsetTable) {
    struct Row {
        engine::Vec2 tile, sprite;
        engine::Vector2Int index;
        engine::Vec4 offset;
    } rows[] = {{{200, 200}, {100, 100}, {0, 0}, {0, 0, 0, 0}},
                {{200, 200}, {100, 100}, {0, 2}, {4, 0, 0, 0}},
                {{200, 100}, {400, 50}, {3, 1}, {0.5f, -6, 0, 0}},
                {{200, 200}, {0, 0}, {1, 1}, {0, 0, 0, 0}}};
    for (const Row& r : rows)
        EXPECT_EQ(TileCoverOffset(r.tile, r.sprite, r.index), r.offset);
}

TEST_F(MenuLevelSelectTest, ReactivatingTheListReplaysTheHappyEndOfCompletedLevels) {
    Catalogue();
    CompleteLevel(3);
    LaunchList();
    engine::Animator* animator = Card(3)->FinalAnimation();
    // Moves the picture out of its happy state first; otherwise the check below would pass even if
    // reactivating the list did nothing.
    animator->Play("Idle");
    m_List->gameObject()->SetActive(false);
    m_List->gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Happy");
    // The car isn't completed, so reactivating must leave its animation in Idle.
    EXPECT_EQ(Card(4)->FinalAnimation()->CurrentStateName(), "Idle");
}

// The card whose centre is nearest the view's centre, and that distance in screen pixels.
std::pair<int, float> NearestCardToTheCentre(const std::vector<int>& ids) {
    // -1 means that no card has been looked at yet, so the first is taken whatever its distance;
    // an empty list returns {-1, 0}. On a tie the earlier id stays. Every id must have a card in
    // the scene, as the lookup isn't checked.
    int nearest = -1;
    float best = 0;
    for (int id : ids) {
        const float d = std::abs(
            engine::GameObject::Find("LevelItem_" + std::to_string(id))->WorldRect().center().x - 540.0f);
        if (nearest < 0 || d < best) {
            nearest = id;
            best = d;
        }
    }
    return {nearest, best};
}

TEST_F(MenuLevelSelectTest, AReleaseAfterADragGlidesToTheCardNearestTheCentre) {
    Catalogue();
    LaunchList();
    Wait(1.0f);
    const std::vector<int> ids = {1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        float fromX, toX;
    };
    // The cases share one list: each swipe starts from where the previous glide settled, so their
    // order matters.
    for (const Case c : {Case{"a short swipe left", 800, 500}, Case{"a long swipe left", 1000, 100},
                         Case{"a swipe back right", 200, 700}}) {
        SCOPED_TRACE(c.name);
        std::vector<engine::Vec2> points;
        // Eleven points make ten equal steps, for example 30 px per frame from 800 to 500. The y
        // stays at 1000, so the drag is purely horizontal.
        for (int i = 0; i <= 10; ++i)
            points.push_back({c.fromX + (c.toX - c.fromX) * float(i) / 10, 1000});
        for (const engine::Vec2& p : points) {
            m_Pointer = {true, p};
            Frame();
        }
        // Worked out while the finger is still down, since the release starts the glide and moves
        // the cards. The pointer is then lifted at the last point, so that the release adds no
        // movement of its own.
        const int expected = NearestCardToTheCentre(ids).first;
        m_Pointer = {false, points.back()};
        Frame();
        EXPECT_TRUE(m_List->SnapRoutine().IsRunning());
        // Longer than the glide, so the distance is measured with the list at rest.
        Wait(0.6f);
        const auto [nearest, distance] = NearestCardToTheCentre(ids);
        EXPECT_EQ(nearest, expected);
        EXPECT_NEAR(distance, 0.0f, 0.5f) << "settled on a card, not between two";
        EXPECT_FALSE(Active(MenuSceneBuilder::c_PieceSelectMenu)) << "a swipe opens no piece grid";
    }
}

TEST_F(MenuLevelSelectTest, APressStopsARunningGlide) {
    Catalogue();
    LaunchList();
    Wait(1.0f);
    engine::GameObject* content = m_List->m_Content.Get();
    m_List->SnapToObject(Level(5));
    // Enough to be on the way but not there yet: the glide needs five steps.
    Frames(2);
    m_Pointer = {true, {540, 1000}};
    Frame();
    // The position at the moment of the press is the reference. With the finger held still, three
    // more frames must not move the content at all.
    const float held = LevelSelectController::LocalPosition(*content).x;
    EXPECT_FALSE(m_List->SnapRoutine().IsRunning());
    Frames(3);
    EXPECT_FLOAT_EQ(LevelSelectController::LocalPosition(*content).x, held);
    m_Pointer = {false, {540, 1000}};
    Frame();
}

TEST_F(MenuLevelSelectTest, ASecondSnapStopsTheFirstAndStartsFromWhereTheContentIs) {
    Catalogue();
    LaunchList();
    engine::GameObject* content = m_List->m_Content.Get();
    // A card at x inside the content is centred when the content stands at 540 - x, so these two
    // values give both targets.
    const float x4 = LevelSelectController::LocalPosition(*Card(4)->gameObject()).x;
    const float x5 = LevelSelectController::LocalPosition(*Card(5)->gameObject()).x;
    m_List->SnapToObject(Level(5));
    // Keeps a handle to the first glide, because the next snap puts its own routine in the
    // controller's place.
    const auto first = m_List->SnapRoutine();
    Frames(2); // 3 of 5 frames of the glide
    const float midway = LevelSelectController::LocalPosition(*content).x;
    // The snap takes its first step within the call, so two frames make three of five steps, or
    // 0.6 of the way from the content's start at 0.
    EXPECT_NEAR(midway, (540 - x5) * 0.6f, 0.01f);
    m_List->SnapToObject(Level(4));
    EXPECT_FALSE(first.IsRunning());
    // The second snap has taken one step of five, so the content is 0.2 of the way from midway to
    // the new target. A start from 0 or from the first target would give another value.
    EXPECT_NEAR(LevelSelectController::LocalPosition(*content).x, midway + (540 - x4 - midway) * 0.2f, 0.01f);
    Wait(1.0f);
    EXPECT_FLOAT_EQ(LevelSelectController::LocalPosition(*content).x, 540 - x4);
    EXPECT_FALSE(m_List->SnapRoutine().IsRunning());
}

} // namespace
