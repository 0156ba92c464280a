// The scene as one JSON array for scripts: every object in draw order with its place and state.
#include "engine/SceneDump.h"

#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace uitest {
namespace {

using SceneDump = UiFixture;

TEST_F(SceneDump, ListsEveryObjectInDrawOrderWithItsStateAndScreenRectangle) {
    GameObject* panel = Box("Panel", 100, 200, 600, 400);
    panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    // Placed relative to the panel: 10,20 inside a panel at 100,200 comes out as 110,220 in the
    // dump.
    GameObject* button = ImageBox("Button", 10, 20, 200, 100, panel);
    button->GetComponent<Image>()->SetColor({1, 1, 1, 0.8f});
    button->AddComponent<Button>()->SetInteractable(false);
    GameObject* label = Box("Label", 0, 0, 200, 100, button);
    label->AddComponent<Text>()->SetText("Play");
    GameObject* bar = ImageBox("Bar", 0, 300, 400, 50, panel);
    bar->GetComponent<Image>()->SetType(ImageType::Filled);
    bar->GetComponent<Image>()->SetFillAmount(0.25f);
    GameObject* hidden = Box("Hidden", 0, 0, 10, 10, panel);
    // Only the parent is switched off. Inside keeps its own flag, so the dump has to report it as
    // active, yet not active in the hierarchy.
    hidden->SetActive(false);
    Box("Inside", 0, 0, 5, 5, hidden);
    GameObject* toggle = ImageBox("Toggle", 0, 0, 50, 50);
    toggle->AddComponent<Toggle>()->SetIsOnWithoutNotify(true);

    const nlohmann::json dump = nlohmann::json::parse(DumpSceneJson());
    ASSERT_TRUE(dump.is_array());
    std::vector<std::string> paths;
    for (const auto& o : dump)
        paths.push_back(o["path"]);
    // Depth first: a parent before its children, siblings in the order they were made, and the
    // second root last. The indexes below rest on this order, with the button at 1 and the toggle
    // at 6.
    const std::vector<std::string> order = {"Panel",     "Panel/Button", "Panel/Button/Label",
                                            "Panel/Bar", "Panel/Hidden", "Panel/Hidden/Inside",
                                            "Toggle"};
    EXPECT_EQ(paths, order);

    const auto& b = dump[1];
    EXPECT_EQ(b["name"], "Button");
    EXPECT_EQ(b["rect"], nlohmann::json({110, 220, 200, 100})); // screen pixels, origin bottom-left
    EXPECT_NEAR(b["alpha"].get<double>(), 0.5 * 0.8, 1e-6);     // its colour through the group fade
    EXPECT_EQ(b["interactable"], false);
    EXPECT_TRUE(b["text"].is_null()); // the label is its child's
    // Null means that the field does not apply. The button has an image, but not of the filled
    // type, and it has no toggle.
    EXPECT_TRUE(b["fill"].is_null());
    EXPECT_TRUE(b["isOn"].is_null());
    EXPECT_EQ(dump[2]["text"], "Play");
    // The bar's type is Filled, so here the same field holds a number.
    EXPECT_NEAR(dump[3]["fill"].get<double>(), 0.25, 1e-6);
    EXPECT_EQ(dump[4]["active"], false);
    EXPECT_EQ(dump[5]["active"], true);
    EXPECT_EQ(dump[5]["activeInHierarchy"], false);
    EXPECT_EQ(dump[6]["isOn"], true);
    // A toggle that nobody has touched is interactable, in contrast to the button above.
    EXPECT_EQ(dump[6]["interactable"], true);
    const std::vector<std::string> fields = {"name", "path", "active", "activeInHierarchy", "rect",
                                             "text", "fill", "alpha",  "interactable",      "isOn"};
    // Parsed a second time because nlohmann::json sorts the keys of an object by name. Only
    // ordered_json keeps the order in which the dump wrote them.
    const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(DumpSceneJson());
    std::vector<std::string> keys;
    for (const auto& [key, value] : ordered[0].items())
        keys.push_back(key);
    // Compares the order as well as the names, so a new or moved field has to be entered in the
    // list too.
    EXPECT_EQ(keys, fields);
}

} // namespace
} // namespace uitest
