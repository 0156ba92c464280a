#include <functional>
#include <vector>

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
    g->SetSpacing({10, 20});
    g->SetConstraintCount(3);
    g->SetPadding({15, 5, 30, 0}); // left, right, top, bottom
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
    g->SetConstraintCount(5);
    g->LayoutNow();
    EXPECT_FLOAT_EQ(cells[5]->WorldRect().x, 115 + 4 * 110); // the fifth active child
    EXPECT_FLOAT_EQ(cells[5]->WorldRect().y, 520);
    EXPECT_FALSE((g->PreferredSize() == Vec2{0, 0}));
}

TEST_F(UiLayoutTest, HorizontalLayoutPutsChildrenLeftToRightAndCanFitItsWidth) {
    GameObject* row = Box("Row", 0, 0, 100, 300);
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    h->SetSpacing(20);
    h->SetPadding({10, 30, 0, 0});
    h->SetChildAlignment(ChildAlignment::MiddleLeft);
    h->SetFitWidth(true);
    GameObject* a = Box("A", 0, 0, 200, 100, row);
    GameObject* b = Box("B", 0, 0, 300, 300, row);
    Frame(false, {});
    EXPECT_FLOAT_EQ(row->Size().x, 10 + 200 + 20 + 300 + 30);
    EXPECT_FLOAT_EQ(a->WorldRect().x, 10);
    EXPECT_FLOAT_EQ(a->WorldRect().y, 100); // centred vertically in 300
    EXPECT_FLOAT_EQ(b->WorldRect().x, 230);
    EXPECT_FLOAT_EQ(b->WorldRect().y, 0);
}

// After any change a frame's layout step must catch, the frame leaves the children where a layout made on
// the spot would put them (idle frames skip the step, so a change it does not see would leave them stale).
TEST_F(UiLayoutTest, EveryChangeAGroupDependsOnIsLaidOutByTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(GameObject& parent, GridLayoutGroup& g, GameObject& cell)> change;
    };
    const std::vector<Case> cases = {
        {"columns", [](GameObject&, GridLayoutGroup& g, GameObject&) { g.SetConstraintCount(1); }},
        {"cell size",
         [](GameObject&, GridLayoutGroup& g, GameObject&) {
             g.SetCellSize({70, 30});
         }},
        {"spacing",
         [](GameObject&, GridLayoutGroup& g, GameObject&) {
             g.SetSpacing({40, 5});
         }},
        {"padding",
         [](GameObject&, GridLayoutGroup& g, GameObject&) {
             g.SetPadding({50, 0, 25, 0});
         }},
        {"alignment", [](GameObject&, GridLayoutGroup& g,
                         GameObject&) { g.SetChildAlignment(ChildAlignment::LowerRight); }},
        {"a child switched off",
         [](GameObject&, GridLayoutGroup&, GameObject& cell) { cell.SetActive(false); }},
        {"a child added",
         [](GameObject&, GridLayoutGroup& g, GameObject&) { Box("New", 0, 0, 5, 5, g.gameObject()); }},
        {"the stretched group's parent resized",
         [](GameObject& parent, GridLayoutGroup&, GameObject&) {
             parent.SetSize({300, 900});
         }},
        {"the group switched off and on, then its columns",
         [](GameObject&, GridLayoutGroup& g, GameObject&) {
             g.SetEnabled(false);
             Frame(false, {});
             g.SetConstraintCount(4);
             g.SetEnabled(true);
         }},
        {"the screen resized",
         [](GameObject&, GridLayoutGroup&, GameObject&) { Screen::SetSize(720, 1280); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        GameObject* parent = Box("Parent", 0, 0, 600, 800);
        GameObject* grid = Box("Grid", 0, 0, 0, 0, parent);
        RectTransform& t = grid->Rect(); // stretched over its parent
        t.anchorMin = {0, 0};
        t.anchorMax = {1, 1};
        t.sizeDelta = {0, 0};
        auto* g = grid->AddComponent<GridLayoutGroup>();
        g->SetConstraintCount(3);
        g->SetChildAlignment(ChildAlignment::MiddleCenter);
        std::vector<GameObject*> cells;
        for (int i = 0; i < 5; ++i)
            cells.push_back(Box("Cell" + std::to_string(i), 0, 0, 10, 10, grid));
        for (int i = 0; i < 3; ++i) // settled: the following frames skip the layout step
            Frame(false, {});

        c.change(*parent, *g, *cells[1]);
        Frame(false, {});
        std::vector<Rect> framed;
        for (auto& child : grid->Children())
            framed.push_back(child->WorldRect());
        g->LayoutNow();
        for (size_t i = 0; i < framed.size(); ++i) {
            const Rect now = grid->Child(int(i))->WorldRect();
            EXPECT_FLOAT_EQ(framed[i].x, now.x) << "child " << i;
            EXPECT_FLOAT_EQ(framed[i].y, now.y) << "child " << i;
            EXPECT_FLOAT_EQ(framed[i].width, now.width) << "child " << i;
        }
        TearDown();
    }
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
