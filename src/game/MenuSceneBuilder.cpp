#include "MenuSceneBuilder.h"

#include <memory>
#include <string>

#include "GameEffects.h"
#include "SceneLayout.h"
#include "ads/BannerBehaviour.h"
#include "data/AllLevelsData.h"
#include "data/GameConfig.h"
#include "data/LevelData.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Material.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "feedback/GameSounds.h"
#include "feedback/MusicPlayer.h"
#include "menu/LevelItem.h"
#include "menu/LevelItemPiece.h"
#include "menu/LevelSelectController.h"
#include "menu/MenuController.h"
#include "menu/PieceItem.h"
#include "menu/PieceSelectController.h"
#include "menu/SettingsMenu.h"
#include "tutorial/TutorialLevelSelect.h"
#include "tutorial/TutorialPieceSelect.h"
#include "ui/ControlFactory.h"
#include "ui/ExtendedButton.h"
#include "ui/ExtendedToggle.h"
#include "ui/LockedShake.h"

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using scene::AddButton;
using scene::AddImage;
using scene::AddText;
using scene::At;
using scene::c_Clear;
using scene::c_Ink;
using scene::c_White;
using scene::Fill;
using scene::KeepToSafeArea;
using scene::Place;
using scene::Span;

namespace {

// ---------------------------------------------------------------------------------------------- look

const Color c_Shade{0.16f, 0.12f, 0.3f, 0.55f}; // lock overlays and the stars' strip
const Color c_Dim{0.08f, 0.06f, 0.16f, 0.7f};   // behind the menu tutorial and the settings

constexpr Vec2 c_CardSize{760, 1180};
constexpr float c_CardSpacing = 60;
// Every card, the first and the last too, can be centred in the 1080-wide view.
constexpr float c_ListPadding = (scene::c_CanvasWidth - c_CardSize.x) / 2;
constexpr float c_CardGridSide = 660;  // the area of a card's tiles (3 x 3 at most)
constexpr float c_CardCell = 220;      // a card tile
constexpr float c_CardGridY = 50;      // centre of that area above the card's centre
constexpr float c_PieceGridSide = 680; // the piece grid's designed size (its width never changes)
constexpr float c_PieceGridY = -40;
constexpr float c_PiecePanelMargin = 80; // the piece grid's panel around its tiles
constexpr float c_TileInset = 6;         // gap between a tile's picture and its cell
constexpr float c_PieceTileSide = 240;
constexpr float c_CardBadgeY = 120; // a card's badge and its stars above the card's bottom edge
constexpr float c_CardStarsY = 240;

// The pages. The bottom 160 units are left to the banner ad.
constexpr Vec2 c_StarPillPos{-170, scene::c_HeaderY}; // the total-stars pill from the top-right corner
constexpr Vec2 c_StarPillSize{270, 112};
constexpr Vec2 c_HeaderSize{620, 120};
constexpr float c_TitleY = -300, c_SubtitleY = -450; // the main menu's lines below the top edge
constexpr Vec2 c_PictureFramePos{0, 60};
constexpr float c_PictureFrameSide = 660;
constexpr float c_PlayButtonY = 460, c_PlayButtonSide = 300, c_PlayLabelY = 250; // above the bottom edge
constexpr Vec2 c_OverlayPanelPos{0, 40};                                         // the guide's and panels'
constexpr Vec2 c_TutorialPanelSize{900, 1080};
constexpr Vec2 c_WideButtonSize{440, 150}; // the guide's close button, above the panel's bottom edge
constexpr float c_WideButtonY = 150;
constexpr Vec2 c_SettingsPanelSize{900, 960};
constexpr float c_SettingRowsY = -300, c_SettingRowSpacing = 170; // below the panel's top edge
constexpr Vec2 c_SwitchSize{200, 112};
constexpr float c_ListY = -50; // the level list's centre from the page's
constexpr float c_SwipeHintY = 215;
constexpr Vec2 c_PiecePanelSize{960, 1440};

// ---------------------------------------------------------------------------------------------- nodes

std::shared_ptr<engine::Sprite> Sprite(const std::string& name) {
    return name.empty() ? nullptr : engine::Resources::LoadSprite(name);
}

// A page: stretched over the canvas, faded as a whole.
GameObject* Page(const std::string& name, GameObject* parent) {
    GameObject* page = Fill(name, parent);
    page->AddComponent<engine::CanvasGroup>();
    page->SetActive(false);
    return page;
}

// The total-stars pill of a page header; returns the counter label.
engine::Text* StarCounter(GameObject* parent, const std::string& name) {
    GameObject* pill =
        KeepToSafeArea(At(std::string(name) + "Box", parent, {1, 1}, c_StarPillPos, c_StarPillSize));
    AddImage(pill, "ui_panel");
    AddImage(At("Star", pill, {0, 0.5f}, {62, 2}, {84, 84}), "ui_star_filled");
    return AddText(At(name, pill, {0, 0.5f}, {170, 0}, {150, 90}), "0", 56);
}

engine::Text* Header(GameObject* parent, const std::string& text) {
    return AddText(KeepToSafeArea(At("Header", parent, {0.5f, 1}, {0, scene::c_HeaderY}, c_HeaderSize)), text,
                   80);
}

// The hidden-pattern look of a cover: the texture tiled over the cover and shifted per tile ("_Offset").
std::shared_ptr<engine::Material> CoverMaterial() {
    return std::make_shared<engine::Material>(GameEffects::c_TiledCover);
}

// The rounded picture of a tile: a mask in the tile's cell with the thumbnail and the cover under it.
void TilePicture(GameObject* tile, engine::Ref<engine::Image>& thumbnail, engine::Ref<engine::Image>& cover) {
    GameObject* mask = Fill("Picture", tile, c_TileInset);
    AddImage(mask, "ui_cover");
    mask->AddComponent<engine::Mask>()->showMaskGraphic = false;
    thumbnail = AddImage(Fill("Thumbnail", mask), "", {0.95f, 0.95f, 0.98f, 1});
    engine::Image* coverImage = AddImage(Fill("Cover", mask), "");
    coverImage->SetMaterial(CoverMaterial());
    cover = coverImage;
}

// The shake of a locked control, moving its content.
LockedShake* LockedShakeOf(GameObject* control, GameObject* content) {
    auto* shake = control->AddComponent<LockedShake>();
    shake->m_Target = content;
    return shake;
}

// ---------------------------------------------------------------------------------------------- templates

void BuildLevelItemPiece(GameObject& root) {
    root.Rect().sizeDelta = {c_CardCell, c_CardCell};
    auto* tile = root.AddComponent<LevelItemPiece>();
    TilePicture(&root, tile->m_Thumbnail, tile->m_Cover);
}

void BuildPieceItem(GameObject& root) {
    ExtendedButton* button = controls::MakeExtendedButton(&root, "PieceItem", nullptr, true);
    GameObject* tileObject = button->gameObject();
    tileObject->Rect().sizeDelta = {c_PieceTileSide, c_PieceTileSide};
    auto* tile = tileObject->AddComponent<PieceItem>();
    button->onClick.AddPersistentListener(tile, &PieceItem::SelectPiece, "SelectPiece");
    button->onRefusedClick.AddPersistentListener(tile, &PieceItem::RefusedPress, "RefusedPress");
    GameObject* content = controls::ControlContent(button);
    tile->m_LockedShake = LockedShakeOf(tileObject, content);
    // The face is only the pressed part: see-through, so that a completed level's picture shows beneath.
    if (auto* face = content->GetComponent<engine::Image>()) face->SetColor(c_Clear);

    TilePicture(content, tile->m_Thumbnail, tile->m_Cover);

    AddImage(Span("StarStrip", content, {0.14f, 0.03f}, {0.86f, 0.26f}, 4), "ui_cover", c_Shade);
    for (int i = 0; i < 3; ++i) {
        const float cx = 0.3f + 0.2f * float(i);
        AddImage(Span("StarSlot" + std::to_string(i + 1), content, {cx - 0.09f, 0.05f}, {cx + 0.09f, 0.23f}),
                 "ui_star_empty");
        GameObject* star =
            Span("Star" + std::to_string(i + 1), content, {cx - 0.09f, 0.05f}, {cx + 0.09f, 0.23f});
        AddImage(star, "ui_star_filled");
        star->SetActive(false);
        tile->m_Stars.emplace_back(star);
    }

    GameObject* lock = Fill("LockObject", content, c_TileInset);
    AddImage(lock, "ui_cover", c_Shade);
    AddImage(Span("Lock", lock, {0.3f, 0.42f}, {0.7f, 0.82f}), "ui_lock");
    AddImage(Span("PriceStar", lock, {0.24f, 0.16f}, {0.44f, 0.36f}), "ui_star_filled");
    tile->m_StarsToUnlock = AddText(Span("StarsToUnlock", lock, {0.44f, 0.14f}, {0.84f, 0.38f}), "0", 48,
                                    c_White, engine::TextAlignment::Left);
    tile->m_LockObject = lock;
    lock->SetActive(false);

    // Below the tile, its fingertip at the tile's lower edge: the tile's stars stay in sight.
    GameObject* hand = Span("TutorialHand", content, {0.27f, -0.47f}, {0.77f, 0.03f});
    AddImage(hand, "ui_hand");
    hand->SetActive(false);
    tile->m_TutorialHand = hand;
}

void BuildLevelItem(GameObject& root) {
    ExtendedButton* button = controls::MakeExtendedButton(&root, "LevelItem", Sprite("ui_card"), true);
    // A card that cannot be pressed greys a little but stays opaque.
    button->colors.disabledColor = {0.82f, 0.82f, 0.88f, 1};
    GameObject* cardObject = button->gameObject();
    cardObject->Rect().sizeDelta = c_CardSize;
    auto* card = cardObject->AddComponent<LevelItem>();
    button->onClick.AddPersistentListener(card, &LevelItem::SelectLevel, "SelectLevel");
    button->onRefusedClick.AddPersistentListener(card, &LevelItem::RefusedPress, "RefusedPress");
    GameObject* content = controls::ControlContent(button);
    card->m_LockedShake = LockedShakeOf(cardObject, content);

    card->m_Title = AddText(At("Title", content, {0.5f, 1}, {0, -100}, {680, 110}), "", 68);

    // The final picture lies beneath the tiles: on a completed level the tiles show nothing but it.
    GameObject* finalRoot =
        At("FinalLevelRoot", content, {0.5f, 0.5f}, {0, c_CardGridY}, {c_CardGridSide, c_CardGridSide});
    card->m_FinalLevelRoot = finalRoot;
    GameObject* gridObject =
        At("Grid", content, {0.5f, 0.5f}, {0, c_CardGridY}, {c_CardGridSide, c_CardGridSide});
    auto* grid = gridObject->AddComponent<engine::GridLayoutGroup>();
    grid->SetCellSize({c_CardCell, c_CardCell});
    grid->SetChildAlignment(engine::ChildAlignment::MiddleCenter);
    card->m_Grid = grid;
    if (GameObject* tileTemplate =
            engine::Resources::LoadTemplate(MenuSceneBuilder::c_LevelItemPieceTemplate))
        card->m_PieceTemplate = tileTemplate->GetComponent<LevelItemPiece>();

    GameObject* lock =
        At("LockObject", content, {0.5f, 0.5f}, {0, c_CardGridY}, {c_CardGridSide, c_CardGridSide});
    AddImage(lock, "ui_cover", c_Shade);
    AddImage(At("Lock", lock, {0.5f, 0.5f}, {0, 50}, {220, 220}), "ui_lock");
    AddImage(At("PriceStar", lock, {0.5f, 0.5f}, {-60, -130}, {90, 90}), "ui_star_filled");
    card->m_StarsToUnlock = AddText(At("StarsToUnlock", lock, {0.5f, 0.5f}, {70, -130}, {160, 90}), "0", 64,
                                    c_White, engine::TextAlignment::Left);
    card->m_LockObject = lock;

    GameObject* stars = At("Stars", content, {0.5f, 0}, {0, c_CardStarsY}, {360, 96});
    AddImage(At("Star", stars, {0.5f, 0.5f}, {-90, 0}, {88, 88}), "ui_star_filled");
    card->m_StarsProgression =
        AddText(At("StarsProgression", stars, {0.5f, 0.5f}, {50, 0}, {200, 90}), "0/0", 60);

    // The badges are sliced at their own height and scaled up, so their rounded ends keep their shape.
    auto tag = [&](const char* name, const char* sprite, const char* text) {
        GameObject* o = At(name, content, {0.5f, 0}, {0, c_CardBadgeY}, {200, 56});
        o->Rect().localScale = {1.7f, 1.7f};
        AddImage(o, sprite);
        AddText(Fill("Label", o), text, 28, c_White);
        return o;
    };
    card->m_ProgressionTag = tag("ProgressionTag", "ui_badge_progress", "PLAY");
    card->m_CompletedTag = tag("CompletedTag", "ui_badge_completed", "MASTERED");
    card->m_LockTag = tag("LockTag", "ui_badge_locked", "LOCKED");

    // The fingertip (46 % across, 7 % down the picture) on the card's play badge.
    GameObject* hand = At("TutorialHand", content, {0.5f, 0}, {68, 24}, {200, 200});
    AddImage(hand, "ui_hand");
    hand->SetActive(false);
    card->m_TutorialHand = hand;
}

} // namespace

void MenuSceneBuilder::RegisterTemplates() {
    // Registered once; a test that cleared the resources gets them registered again.
    auto ensure = [](const char* name, void (*build)(GameObject&)) {
        if (!engine::Resources::LoadTemplate(name)) engine::Resources::RegisterTemplate(name, build);
    };
    ensure(MenuSceneBuilder::c_LevelItemPieceTemplate, &BuildLevelItemPiece);
    ensure(MenuSceneBuilder::c_LevelItemTemplate, &BuildLevelItem);
    ensure(MenuSceneBuilder::c_PieceItemTemplate, &BuildPieceItem);
}

namespace {

template <class T> T* TemplateComponent(const char* templateName, const char* objectName) {
    GameObject* root = engine::Resources::LoadTemplate(templateName);
    GameObject* o = root ? root->FindChild(objectName) : nullptr;
    return o ? o->GetComponent<T>() : nullptr;
}

// ---------------------------------------------------------------------------------------------- pages

// The gear in the page's top-left corner.
void SettingsButton(GameObject* page, SettingsMenu* settings) {
    ExtendedButton* gear =
        AddButton(MenuSceneBuilder::c_SettingsButton, page, {0, 1}, scene::c_CornerButtonPos,
                  {scene::c_CornerButtonSize, scene::c_CornerButtonSize}, "ui_button_settings", false);
    KeepToSafeArea(gear->gameObject());
    gear->onClick.AddPersistentListener(settings, &SettingsMenu::Open, "Open");
}

// One row of the settings panel: the label and its switch, bound to the setter.
engine::Toggle* SettingRow(GameObject* panel, int row, const char* name, const char* label,
                           SettingsMenu* settings, void (SettingsMenu::*set)(bool), const char* method) {
    GameObject* line = At(std::string(name) + "Row", panel, {0.5f, 1},
                          {0, c_SettingRowsY - c_SettingRowSpacing * float(row)}, {760, 130});
    AddText(At("Label", line, {0, 0.5f}, {270, 0}, {540, 100}), label, 56, c_Ink,
            engine::TextAlignment::Left);
    ExtendedToggle* toggle = controls::MakeExtendedToggle(line, name, Sprite("ui_switch_off"), nullptr, true,
                                                          controls::PressLook{0, 0, false});
    Place(toggle->gameObject(), {1, 0.5f}, {-110, 0}, c_SwitchSize);
    toggle->graphic = AddImage(Fill("On", controls::ControlContent(toggle)), "ui_switch_on");
    toggle->onValueChanged.AddPersistentListener(settings, set, method);
    return toggle;
}

GameObject* BuildSettings(GameObject* root, SettingsMenu* settings) {
    GameObject* overlay = Fill(MenuSceneBuilder::c_SettingsPanel, root);
    AddImage(Fill("Dim", overlay), "", c_Dim, scene::c_ImageTouchable); // the pages behind take no touches
    GameObject* panel = At("Panel", overlay, {0.5f, 0.5f}, c_OverlayPanelPos, c_SettingsPanelSize);
    AddImage(panel, "ui_panel");
    AddText(At("Title", panel, {0.5f, 1}, {0, -130}, {800, 110}), "Settings", 80);
    settings->m_SoundToggle = SettingRow(panel, 0, MenuSceneBuilder::c_SoundToggle, "Sound effects", settings,
                                         &SettingsMenu::SetSound, "SetSound");
    settings->m_MusicToggle = SettingRow(panel, 1, MenuSceneBuilder::c_MusicToggle, "Music", settings,
                                         &SettingsMenu::SetMusic, "SetMusic");
    settings->m_VibrationToggle = SettingRow(panel, 2, MenuSceneBuilder::c_VibrationToggle, "Vibration",
                                             settings, &SettingsMenu::SetVibration, "SetVibration");
    ExtendedButton* close = AddButton(MenuSceneBuilder::c_SettingsCloseButton, panel, {0.5f, 0}, {0, 140},
                                      {400, 150}, "ui_button_green", false);
    AddText(Fill("Label", controls::ControlContent(close)), "Done", 64, c_White);
    close->onClick.AddPersistentListener(settings, &SettingsMenu::Close, "Close");
    overlay->SetActive(false);
    settings->m_Panel = overlay;
    return overlay;
}

GameObject* BuildMainMenu(GameObject* root, MenuController* menu, SettingsMenu* settings) {
    GameObject* page = Fill(MenuSceneBuilder::c_MainMenu, root);
    page->SetActive(false);
    SettingsButton(page, settings);
    AddText(KeepToSafeArea(At("Title", page, {0.5f, 1}, {0, c_TitleY}, {1000, 180})), "MemoDraw", 150);
    AddText(KeepToSafeArea(At("Subtitle", page, {0.5f, 1}, {0, c_SubtitleY}, {1000, 80})),
            "See it. Remember it. Draw it!", 54);

    GameObject* frame =
        At("PictureFrame", page, {0.5f, 0.5f}, c_PictureFramePos, {c_PictureFrameSide, c_PictureFrameSide});
    AddImage(frame, "ui_panel");
    auto* picture = AddImage(Fill("Picture", frame, 50), "sun_final");
    picture->preserveAspect = true;

    ExtendedButton* play = AddButton(MenuSceneBuilder::c_PlayButton, page, {0.5f, 0}, {0, c_PlayButtonY},
                                     {c_PlayButtonSide, c_PlayButtonSide}, "ui_button_play", true);
    KeepToSafeArea(play->gameObject());
    play->onClick.AddPersistentListener(menu, &MenuController::PlayOnboardLevel, "PlayOnboardLevel");
    AddText(KeepToSafeArea(At("PlayLabel", page, {0.5f, 0}, {0, c_PlayLabelY}, {400, 90})), "PLAY", 64);
    return page;
}

GameObject* BuildMenuTutorial(GameObject* root, MenuController* menu) {
    GameObject* overlay = Fill(MenuSceneBuilder::c_MenuTutorial, root);
    // Nothing behind the overlay can be pressed while it shows.
    AddImage(Fill("Dim", overlay), "", c_Dim, scene::c_ImageTouchable);

    GameObject* panel = At("Panel", overlay, {0.5f, 0.5f}, c_OverlayPanelPos, c_TutorialPanelSize);
    AddImage(panel, "ui_panel");
    AddText(At("Title", panel, {0.5f, 1}, {0, -110}, {800, 110}), "How to play", 80);
    const char* steps[] = {"1. Look at the picture", "2. Remember its shape", "3. Draw it from memory!"};
    for (int i = 0; i < 3; ++i)
        AddText(
            At("Step" + std::to_string(i + 1), panel, {0.5f, 1}, {0, -250 - 100.0f * float(i)}, {800, 90}),
            steps[i], 54);
    AddImage(At("Hand", panel, {0.5f, 0.5f}, {0, -80}, {220, 220}), "ui_hand");

    ExtendedButton* close = AddButton(MenuSceneBuilder::c_MenuTutorialCloseButton, panel, {0.5f, 0},
                                      {0, c_WideButtonY}, c_WideButtonSize, "ui_button_green", false);
    AddText(Fill("Label", controls::ControlContent(close)), "Got it!", 64, c_White);
    close->onClick.AddPersistentListener(menu, &MenuController::PlayedMenuTutorial, "PlayedMenuTutorial");
    engine::Ref<GameObject> overlayRef(overlay);
    close->onClick.Add([overlayRef] {
        if (GameObject* o = overlayRef.Get()) o->SetActive(false);
    });
    overlay->SetActive(false);
    return overlay;
}

LevelSelectController* BuildLevelSelect(GameObject* root, SettingsMenu* settings) {
    GameObject* page = Page(MenuSceneBuilder::c_LevelSelectMenu, root);
    auto* levels = page->AddComponent<LevelSelectController>();
    SettingsButton(page, settings);
    levels->m_AllLevelsData = AllLevelsData::Instance();
    levels->m_LevelItemTemplate =
        TemplateComponent<LevelItem>(MenuSceneBuilder::c_LevelItemTemplate, "LevelItem");

    Header(page, "Levels");
    levels->m_StarCounter = StarCounter(page, MenuSceneBuilder::c_LevelSelectStarCounter);

    // The view spans the screen's width with its pivot at its left edge, so the content's local x is its
    // offset from the left edge and a card centred at local x 540 sits in the middle of the screen.
    GameObject* view = GameObject::Create(MenuSceneBuilder::c_LevelScroll, page);
    engine::RectTransform& vr = view->Rect();
    vr.anchorMin = {0, 0.5f};
    vr.anchorMax = {1, 0.5f};
    vr.pivot = {0, 0.5f};
    vr.anchoredPosition = {0, c_ListY};
    vr.sizeDelta = {0, c_CardSize.y + 60};
    AddImage(view, "", c_Clear, scene::c_ImageTouchable); // drags between the cards scroll too

    GameObject* content = GameObject::Create("Content", view);
    engine::RectTransform& cr = content->Rect();
    cr.anchorMin = {0, 0};
    cr.anchorMax = {0, 1};
    cr.pivot = {0, 0.5f};
    cr.anchoredPosition = {0, 0};
    cr.sizeDelta = {scene::c_CanvasWidth, 0};
    auto* row = content->AddComponent<engine::HorizontalLayoutGroup>();
    row->SetSpacing(c_CardSpacing);
    row->SetPadding({c_ListPadding, c_ListPadding, 0, 0});
    row->SetChildAlignment(engine::ChildAlignment::MiddleLeft);
    row->SetFitWidth(true);

    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->content = content;
    scroll->horizontal = true;
    scroll->vertical = false;
    levels->m_Content = content;
    levels->m_ScrollArea = scroll;

    // Above the banner ad at the bottom of the screen.
    AddText(KeepToSafeArea(At("Hint", page, {0.5f, 0}, {0, c_SwipeHintY}, {900, 60})),
            "Swipe for more levels", 42);

    auto* tutorial = page->AddComponent<TutorialLevelSelect>();
    tutorial->m_LevelSelectController = levels;
    tutorial->m_TutorialData = MenuSceneBuilder::TutorialLevel();
    tutorial->m_ScrollArea = scroll;
    return levels;
}

PieceSelectController* BuildPieceSelect(GameObject* root, MenuController* menu) {
    GameObject* page = Page(MenuSceneBuilder::c_PieceSelectMenu, root);
    auto* pieces = page->AddComponent<PieceSelectController>();
    pieces->m_AllLevels = AllLevelsData::Instance();
    pieces->m_Piece = TemplateComponent<PieceItem>(MenuSceneBuilder::c_PieceItemTemplate, "PieceItem");

    ExtendedButton* back =
        AddButton(MenuSceneBuilder::c_PieceSelectMenuButton, page, {0, 1}, scene::c_CornerButtonPos,
                  {scene::c_CornerButtonSize, scene::c_CornerButtonSize}, "ui_button_back", true);
    KeepToSafeArea(back->gameObject());
    back->onClick.AddPersistentListener(menu, &MenuController::OpenLevelSelect, "OpenLevelSelect");

    // The level's name, set when the page opens.
    pieces->m_Title = Header(page, "");
    pieces->m_Title->gameObject()->SetName(MenuSceneBuilder::c_PieceSelectTitle);
    pieces->m_StarCounter = StarCounter(page, MenuSceneBuilder::c_PieceSelectStarCounter);

    GameObject* panel = At("Panel", page, {0.5f, 0.5f}, {0, c_PieceGridY}, c_PiecePanelSize);
    AddImage(panel, "ui_panel");
    pieces->m_Panel = panel;
    pieces->m_PanelMargin = {c_PiecePanelMargin, c_PiecePanelMargin};
    pieces->m_FinalImageRoot =
        At("FinalImageRoot", page, {0.5f, 0.5f}, {0, c_PieceGridY}, {c_PieceGridSide, c_PieceGridSide});
    GameObject* gridObject =
        At("PieceGrid", page, {0.5f, 0.5f}, {0, c_PieceGridY}, {c_PieceGridSide, c_PieceGridSide});
    pieces->m_Grid = gridObject->AddComponent<engine::GridLayoutGroup>();

    auto* tutorial = page->AddComponent<TutorialPieceSelect>();
    tutorial->m_PieceSelectController = pieces;
    tutorial->m_MenuButton = back;
    return pieces;
}

} // namespace

LevelData* MenuSceneBuilder::TutorialLevel() {
    const GameConfig* config = GameConfig::Instance();
    for (LevelData* level : AllLevelsData::Instance()->AllLevels())
        if (level && !config->IsOnboarding(level)) return level;
    return nullptr;
}

void MenuSceneBuilder::Build() {
    GameEffects::Register(); // before anything of the scene is drawn
    RegisterTemplates();
    GameObject* root = Fill("MenuCanvas", nullptr);
    root->AddComponent<engine::Canvas>();
    AddImage(Fill("Background", root), "bg_sky");
    auto* menu = root->AddComponent<MenuController>();
    auto* settings = root->AddComponent<SettingsMenu>();

    menu->m_MainMenu = BuildMainMenu(root, menu, settings);
    menu->m_LevelSelectMenu = BuildLevelSelect(root, settings);
    menu->m_PieceSelectMenu = BuildPieceSelect(root, menu);
    menu->m_MenuTutorial = BuildMenuTutorial(root, menu);
    BuildSettings(root, settings);
    settings->m_MenuTutorial = menu->m_MenuTutorial;
    settings->m_LevelSelectMenu = menu->m_LevelSelectMenu->gameObject();
    // The banner shows in the menu; the pages keep the bottom of the screen clear for it.
    GameObject::Create("BannerBehaviour", root)->AddComponent<BannerBehaviour>()->m_NewState =
        AdmobBanner::State::Visible;
    GameObject::Create("Music", root)->AddComponent<MusicPlayer>()->m_Track = GameSounds::c_MenuMusic;
}
