#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/ScrollRect.h"

namespace uitest {
namespace {

class UiLayoutTest : public UiFixture {};

TEST_F(UiLayoutTest, GridPlacesChildrenRowByRowInsideThePadding) {
    GameObject* grid = Box("Grid", 100, 200, 500, 400);
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->SetCellSize({100, 50});
    g->spacing = {10, 20};
    g->constraintCount = 3;
    g->padding = {15, 5, 30, 0}; // left, right, top, bottom
    std::vector<GameObject*> cells;
    for (int i = 0; i < 6; ++i)
        cells.push_back(Box("Cell" + std::to_string(i), 0, 0, 10, 10, grid));
    cells[2]->SetActive(false); // inactive children take no cell

    Frame(false, {}); // the layout step places them
    // Grid top-left corner on screen: (100, 600). Cell k (of the active ones) sits at column k % 3, row k
    // / 3.
    const Vec2 expected[] = {{115, 520}, {225, 520}, {335, 520}, {115, 450}, {225, 450}};
    int k = 0;
    for (GameObject* c : cells) {
        if (!c->ActiveSelf()) continue;
        SCOPED_TRACE(c->Name());
        Rect r = c->WorldRect();
        EXPECT_FLOAT_EQ(r.x, expected[k].x);
        EXPECT_FLOAT_EQ(r.y, expected[k].y);
        EXPECT_FLOAT_EQ(r.width, 100);
        EXPECT_FLOAT_EQ(r.height, 50);
        ++k;
    }

    // Changes are picked up by LayoutNow as well, without waiting for the frame.
    g->constraintCount = 5;
    g->LayoutNow();
    EXPECT_FLOAT_EQ(cells[5]->WorldRect().x, 115 + 4 * 110); // the fifth active child
    EXPECT_FLOAT_EQ(cells[5]->WorldRect().y, 520);
    EXPECT_FALSE((g->PreferredSize() == Vec2{0, 0}));
}

TEST_F(UiLayoutTest, HorizontalLayoutPutsChildrenLeftToRightAndCanFitItsWidth) {
    GameObject* row = Box("Row", 0, 0, 100, 300);
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    h->spacing = 20;
    h->padding = {10, 30, 0, 0};
    h->childAlignment = ChildAlignment::MiddleLeft;
    h->fitWidth = true;
    GameObject* a = Box("A", 0, 0, 200, 100, row);
    GameObject* b = Box("B", 0, 0, 300, 300, row);
    Frame(false, {});
    EXPECT_FLOAT_EQ(row->Size().x, 10 + 200 + 20 + 300 + 30);
    EXPECT_FLOAT_EQ(a->WorldRect().x, 10);
    EXPECT_FLOAT_EQ(a->WorldRect().y, 100); // centred vertically in 300
    EXPECT_FLOAT_EQ(b->WorldRect().x, 230);
    EXPECT_FLOAT_EQ(b->WorldRect().y, 0);
}

class UiScrollTest : public UiFixture {
  protected:
    GameObject* view = nullptr;
    GameObject* content = nullptr;
    ScrollRect* scroll = nullptr;
    int clicks = 0;

    void SetUp() override {
        UiFixture::SetUp();
        view = ImageBox("View", 0, 0, 1000, 400);
        content = Box("Content", 0, 0, 3000, 400, view);
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->movementType = ScrollRect::MovementType::Clamped;
        scroll->inertia = false;
        auto* card = ImageBox("Card", 100, 100, 200, 200, content)->AddComponent<Button>();
        card->onClick.Add([this] { ++clicks; });
        Frame(false, {});
    }
};

TEST_F(UiScrollTest, DragMovesTheContentAndCancelsTheClick) {
    Frame(true, {200, 200});
    Frame(true, {150, 200});
    Frame(true, {0, 200});
    Frame(false, {0, 200});
    EXPECT_FLOAT_EQ(scroll->ContentPosition().x, -200);
    EXPECT_EQ(clicks, 0) << "a drag is not a click";
    EXPECT_EQ(EventSystem::CurrentSelected(), nullptr) << "nor does it leave the card selected";
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.1f, 1e-5);

    // Clamped: dragging past the start stops at it.
    Frame(true, {100, 200});
    Frame(true, {900, 200});
    Frame(false, {900, 200});
    EXPECT_FLOAT_EQ(scroll->ContentPosition().x, 0);

    scroll->SetHorizontalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(scroll->ContentPosition().x, -2000);
}

TEST_F(UiScrollTest, SwitchedOffScrollViewDoesNotDragAndASwipeIsNoClick) {
    scroll->SetEnabled(false);
    Frame(true, {200, 200});
    Frame(true, {0, 200});
    Frame(true, {200, 200});
    Frame(false, {200, 200});
    EXPECT_FLOAT_EQ(scroll->ContentPosition().x, 0);
    EXPECT_EQ(clicks, 0) << "a swipe that came back to the card is still no tap";

    // A finger that stays within the drag threshold still taps.
    Frame(true, {200, 200});
    Frame(true, {205, 203});
    Frame(false, {205, 203});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiScrollTest, ElasticContentSpringsBackAfterOverscroll) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    Frame(true, {100, 200});
    Frame(true, {600, 200});
    float pulled = scroll->ContentPosition().x;
    EXPECT_GT(pulled, 0);
    EXPECT_LT(pulled, 500) << "past the end the content follows the pointer less";
    Frame(false, {600, 200});
    for (int i = 0; i < 120; ++i)
        Frame(false, {600, 200});
    EXPECT_NEAR(scroll->ContentPosition().x, 0, 0.5f);
}

} // namespace
} // namespace uitest
