#include <functional>
#include <vector>

#include "UiFixture.h"
#include "engine/VisualChanges.h"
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

// Controls at the screen's edges keep clear of a notch and a home indicator; everything else stays.
class UiSafeAreaTest : public UiFixture {
  protected:
    void TearDown() override {
        Screen::SetSafeInsets(0, 0);
        UiFixture::TearDown();
    }
    // Anchored at one point of the parent, centred `pos` away from it, as the scenes place their controls.
    static GameObject* At(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                          bool keep) {
        GameObject* go = GameObject::Create(name, parent);
        RectTransform& t = go->Rect();
        t.anchorMin = t.anchorMax = anchor;
        t.anchoredPosition = pos;
        t.sizeDelta = size;
        t.keepToSafeArea = keep;
        return go;
    }
    static GameObject* Stretched(const std::string& name, GameObject* parent, bool keep) {
        GameObject* go = At(name, parent, {0, 0}, {0, 0}, {0, 0}, keep);
        go->Rect().anchorMax = {1, 1};
        return go;
    }
};

TEST_F(UiSafeAreaTest, EdgeControlsMoveInByTheInsetsThatTheirParentReaches) {
    Screen::SetSize(1080, 2340); // one unit is one pixel at 1080 across
    Screen::SetSafeInsets(100, 60);
    GameObject* page = Stretched("Page", nullptr, false);
    // A panel clear of the edges, and one whose top lies 50 px inside the top inset.
    GameObject* middle = At("Middle", page, {0.5f, 0.5f}, {0, 0}, {800, 800}, false);
    GameObject* high = At("High", page, {0.5f, 1}, {0, -250}, {800, 400}, false);
    struct Case {
        const char* name;
        GameObject* parent;
        Vec2 anchor, pos;
        bool keep;
        Rect expected;
    } cases[] = {
        {"top control", page, {0.5f, 1}, {0, -140}, true, {465, 2340 - 100 - 140 - 75, 150, 150}},
        {"top control not kept", page, {0.5f, 1}, {0, -140}, false, {465, 2340 - 140 - 75, 150, 150}},
        {"bottom control", page, {0.5f, 0}, {0, 290}, true, {465, 60 + 290 - 75, 150, 150}},
        {"centred in the safe part", page, {0.5f, 0.5f}, {0, 0}, true, {465, 1170 - 20 - 75, 150, 150}},
        {"in a panel clear of the edges",
         middle,
         {0.5f, 1},
         {0, -100},
         true,
         {465, 1570 - 100 - 75, 150, 150}},
        {"in a panel reaching into the inset",
         high,
         {0.5f, 1},
         {0, -100},
         true,
         {465, 2290 - 50 - 100 - 75, 150, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect r = At(c.name, c.parent, c.anchor, c.pos, {150, 150}, c.keep)->WorldRect();
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.width, c.expected.width);
        EXPECT_FLOAT_EQ(r.height, c.expected.height);
    }
    // Stretched over the page: the safe part only; a background that does not keep to it fills the screen.
    const Rect kept = Stretched("Band", page, true)->WorldRect();
    EXPECT_FLOAT_EQ(kept.y, 60);
    EXPECT_FLOAT_EQ(kept.height, 2340 - 160);
    EXPECT_FLOAT_EQ(Stretched("Background", page, false)->WorldRect().height, 2340);
}

TEST_F(UiSafeAreaTest, InsetsAreScreenPixelsOnAScaledCanvas) {
    Screen::SetSize(540, 960); // two units a pixel
    Screen::SetSafeInsets(40, 0);
    GameObject* page = Stretched("Page", nullptr, false);
    GameObject* kept = At("Kept", page, {0, 1}, {130, -140}, {150, 150}, true);
    GameObject* free = At("Free", page, {0, 1}, {130, -140}, {150, 150}, false);
    EXPECT_FLOAT_EQ(free->WorldRect().y - kept->WorldRect().y, 40);
}

TEST_F(UiSafeAreaTest, NewInsetsMoveControlsTheirTouchesAndTheirLayout) {
    Screen::SetSize(1080, 1920);
    GameObject* page = Stretched("Page", nullptr, false);
    GameObject* buttonObject = At("Button", page, {0.5f, 1}, {0, -100}, {200, 100}, true);
    buttonObject->AddComponent<Image>();
    int clicks = 0;
    buttonObject->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
    // A row stretched over the safe part: its child is centred in what is left.
    GameObject* band = Stretched("Band", page, true);
    auto* row = band->AddComponent<HorizontalLayoutGroup>();
    row->SetChildAlignment(ChildAlignment::MiddleLeft);
    GameObject* cell = Box("Cell", 0, 0, 100, 100, band);
    Frame(false, {});
    EXPECT_FLOAT_EQ(cell->WorldRect().y, 910);

    const uint64_t changes = VisualChanges::Count();
    Screen::SetSafeInsets(200, 0);
    EXPECT_NE(VisualChanges::Count(), changes); // the renderer redraws what moved
    Frame(false, {});
    EXPECT_FLOAT_EQ(cell->WorldRect().y, 810);
    Tap({540, 1720}); // where the button was: nothing
    EXPECT_EQ(clicks, 0);
    Tap({540, 1620});
    EXPECT_EQ(clicks, 1);

    Screen::SetSafeInsets(-5, -1); // nothing sensible below zero
    EXPECT_EQ(Screen::safeTop(), 0);
    EXPECT_EQ(Screen::safeBottom(), 0);
}

} // namespace
} // namespace uitest
