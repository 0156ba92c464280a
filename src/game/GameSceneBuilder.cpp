/*
 * Creates the round's whole scene in code: picture, covers, drawing layers, drawing controls,
 * result screen and the controller that runs them. Build calls the part builders in turn; each
 * puts what later ones need into a local Scene record, so their order matters. Components are
 * joined by setting their public fields, and buttons by persistent listeners. Siblings created
 * later lie above earlier ones, so the order of creation is also the order of drawing.
 */
#include "GameSceneBuilder.h"

#include <memory>
#include <vector>

#include "GameEffects.h"
#include "SceneLayout.h"
#include "ads/BannerBehaviour.h"
#include "core/CheckImage.h"
#include "core/DrawableImage.h"
#include "core/GameController.h"
#include "core/ImageToDraw.h"
#include "core/ScratchLimit.h"
#include "data/AllLevelsData.h"
#include "data/GameConfig.h"
#include "data/LevelData.h"
#include "data/PieceData.h"
#include "data/PlayerData.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/AnimatorController.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "engine/ui/Text.h"
#include "engine/ui/ToggleGroup.h"
#include "feedback/ChangeBrushToggle.h"
#include "feedback/DrawHaptic.h"
#include "feedback/GameSounds.h"
#include "feedback/MusicPlayer.h"
#include "feedback/ScratchFeedback.h"
#include "feedback/ScribbleSound.h"
#include "tutorial/TutorialController.h"
#include "ui/ControlFactory.h"
#include "ui/CountdownUI.h"
#include "ui/EndScreen.h"
#include "ui/EndScreenPieceItem.h"
#include "ui/EndScreenPuzzle.h"
#include "ui/ExtendedButton.h"
#include "ui/ExtendedToggle.h"
#include "ui/HUDController.h"
#include "ui/PeekButton.h"
#include "ui/StarsProgression.h"
#include "utils/InAppReviewController.h"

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

namespace {

// ---------------------------------------------------------------------------------------------- look

const Color c_Backdrop{0.12f, 0.09f, 0.24f, 0.72f};
const Color c_Praise{1.0f, 0.78f, 0.2f, 1};
// What the player's paint looks like on each layer: one coat of marker ink over another.
const engine::Vec4 c_PaintColours[GameSceneBuilder::c_Layers] = {
    {0.33f, 0.21f, 0.62f, 1}, {0.97f, 0.52f, 0.16f, 1}, {0.05f, 0.58f, 0.55f, 1}};

// The bottom 160 units are left to the banner ad.
constexpr float c_BandY = 290;     // centre of the bottom controls above the bottom edge
// The meter's box is 120 high, so it covers 90 to 210 below the top edge; the ink box, 80 high
// around 300, covers 260 to 340 and leaves 50 between them.
constexpr float c_TopBandY = -150; // centre of the star meter below the top edge
constexpr float c_InkY = -300;     // centre of the ink bar below the top edge
// Shared by the star meter and the result's progress bar. The width also scales the positions of
// the meter stars, so the two stay in step when it changes.
constexpr float c_BarWidth = 640, c_BarHeight = 64;
constexpr float c_CountdownY = -230;       // the countdowns below the top edge
// With a side of 140 the button covers 40 to 180 from both the left and the top edge.
constexpr Vec2 c_HomeButtonPos{110, -110}; // from the top-left corner
constexpr float c_HomeButtonSide = 140;
// The centre of a box 480 wide, which therefore reaches from 60 to 540 from the left edge.
constexpr Vec2 c_BrushesPos{300, c_BandY}; // from the bottom-left corner
// Spacing is measured from centre to centre, so neighbouring brushes are 150 - 128 = 22 apart.
constexpr float c_BrushSpacing = 150, c_BrushSide = 128;
// A button of side 192 around this point keeps 74 from the right edge and starts 194 above the
// bottom, clear of the banner's 160.
constexpr Vec2 c_FinishButtonPos{-170, c_BandY}; // from the bottom-right corner
constexpr float c_FinishButtonSide = 192;
// The button covers 30 to 220 from the right edge. On a canvas 1080 wide that starts at x = 860,
// and the centred ink box, 560 wide, ends at 820.
constexpr Vec2 c_PeekButtonPos{-125, c_InkY}; // from the top-right corner, beside the ink bar
constexpr Vec2 c_PeekButtonSize{190, 100};
// The end screen: the result lines and stars below the top edge, the buttons above the bottom edge.
constexpr float c_PercentY = -140, c_PraiseY = -255, c_ResultStarsY = -400;
// Used for both the empty slots and the filled stars, which must coincide. The gap between two
// stars is 170 - 140 = 30.
constexpr float c_ResultStarSpacing = 170, c_ResultStarSide = 140;
// Offset from the screen's centre: a panel 1000 high reaches from 530 below the centre to 470
// above it.
constexpr Vec2 c_ResultPanelPos{0, -30};
constexpr Vec2 c_ResultPanelSize{880, 1000};
constexpr float c_PuzzleBarY = 85; // the progress bar above the panel's bottom
// The puzzle grid and the final picture above the panel's centre: halfway between the bar and the panel's
// top, so that a picture 800 high keeps inside the panel when its happy end pops.
constexpr float c_PuzzleY = 54;
// Around c_PuzzleY the grid spans -326 to 434 in a panel that spans -500 to 500. The progress
// bar's top lies at -500 + 85 + 32 = -383, so 57 stay free below the grid and 66 above.
constexpr float c_PuzzleSide = 760;
constexpr float c_EndButtonsY = 300;
// Three buttons and two gaps take 3 * 160 + 2 * 60 = 600 units, which fits the row's width of 720.
constexpr float c_EndButtonSide = 160, c_EndButtonSpacing = 60;

// ---------------------------------------------------------------------------------------------- nodes

std::shared_ptr<engine::Material> Effect(const std::string& effect) {
    // Each call makes a new material, so a property set on one result does not touch another.
    // Elements that are to share a material must be given the same pointer.
    return std::make_shared<engine::Material>(effect);
}

// A texture of its own for a layer of the drawing, transparent.
std::shared_ptr<engine::Sprite> BlankPicture(const std::string& name, int w, int h) {
    // The sprite covers the whole texture, so sprite and texture pixels coincide.
    auto texture = std::make_shared<engine::Texture>(w, h, name);
    return engine::Sprite::Create(texture, {0, 0, float(w), float(h)}, name);
}

// A bar: a sliced frame with a fill of the same rectangle that shows part-way.
engine::Image* Bar(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                   const std::string& frame, const std::string& fill, const std::string& fillName) {
    // Returns the fill, not the frame, because the fill is what callers hand on to be shown
    // part-way. It is a child of the frame and grows from left to right.
    GameObject* o = At(name, parent, anchor, pos, size);
    AddImage(o, frame);
    engine::Image* bar = AddImage(Fill(fillName, o), fill, c_White, scene::c_ImageFilled);
    bar->fillMethod = engine::FillMethod::Horizontal;
    bar->fillOrigin = engine::Image::OriginLeft;
    return bar;
}

// ---------------------------------------------------------------------------------------------- animations

engine::AnimationKey Key(float time, float a, float b = 0, float c = 0, float d = 0) {
    // Components a property does not use stay 0: an alpha key gives one value, a scale key two.
    engine::AnimationKey k;
    k.time = time;
    k.value[0] = a;
    k.value[1] = b;
    k.value[2] = c;
    k.value[3] = d;
    return k;
}

engine::AnimationTrack Track(const std::string& path, engine::AnimatedProperty property,
                             std::vector<engine::AnimationKey> keys) {
    engine::AnimationTrack t;
    t.path = path;
    t.property = property;
    t.keys = std::move(keys);
    return t;
}

// A meter star: "Filled" lights its filled face with a little pop, and puts it out again.
std::shared_ptr<const engine::AnimatorController> MeterStarController() {
    // Built by the lambda on the first call and kept, so all three meter stars are given the same
    // controller.
    static std::shared_ptr<engine::AnimatorController> controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        const int filled = c->AddParameter("Filled", engine::AnimatorParameterKind::Bool);
        // This state also sets the scale to 1, so a star put out in the middle of its pop does not
        // stay enlarged.
        engine::AnimatorState empty{"Empty",
                                    0.0f,
                                    false,
                                    {Track("Face", engine::AnimatedProperty::Alpha, {Key(0, 0)}),
                                     Track("", engine::AnimatedProperty::Scale, {Key(0, 1, 1)})}};
        // The face is fully lit at 0.12 s, just before the scale peaks at 1.35 at 0.15 s. The last
        // key returns to 1 at 0.35 s, the length of the state, so the star ends at its normal
        // size.
        engine::AnimatorState full{
            "Filled",
            0.35f,
            false,
            {Track("Face", engine::AnimatedProperty::Alpha, {Key(0, 0), Key(0.12f, 1)}),
             Track("", engine::AnimatedProperty::Scale,
                   {Key(0, 1, 1), Key(0.15f, 1.35f, 1.35f), Key(0.35f, 1, 1)})}};
        // The transitions and the default state refer to states by these indices, so the states
        // are added first.
        const int e = c->AddState(empty);
        const int f = c->AddState(full);
        c->SetDefaultState(e);
        // Both transitions test the same parameter for opposite values, so the star can go either
        // way as the meter rises or falls.
        c->AddTransition({-1, f, engine::AnimatorTransition::Condition::Bool, filled, true});
        c->AddTransition({-1, e, engine::AnimatorTransition::Condition::Bool, filled, false});
        return c;
    }();
    return controller;
}

// A result star pops in when it is shown.
std::shared_ptr<const engine::AnimatorController> PopController() {
    static std::shared_ptr<engine::AnimatorController> controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        // Grows from a fifth of the size to 1.25 at 0.2 s and settles at 1 when the state ends. It
        // does not loop, so the star stays at its normal size.
        engine::AnimatorState pop{"Pop",
                                  0.35f,
                                  false,
                                  {Track("", engine::AnimatedProperty::Scale,
                                         {Key(0, 0.2f, 0.2f), Key(0.2f, 1.25f, 1.25f), Key(0.35f, 1, 1)})}};
        c->SetDefaultState(c->AddState(pop));
        return c;
    }();
    return controller;
}

// A slow pulse for the calculating label.
std::shared_ptr<const engine::AnimatorController> PulseController() {
    static std::shared_ptr<engine::AnimatorController> controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        // The loop joins without a jump because the first and last keys are both 1; the label is
        // faintest, 0.35, halfway at 0.6 s.
        engine::AnimatorState pulse{
            "Pulse",
            1.2f,
            true,
            {Track("", engine::AnimatedProperty::Alpha, {Key(0, 1), Key(0.6f, 0.35f), Key(1.2f, 1)})}};
        c->SetDefaultState(c->AddState(pulse));
        return c;
    }();
    return controller;
}

// ---------------------------------------------------------------------------------------------- parts

// The picture the layers are allocated to: the selected piece's, else the first piece's of the catalogue
// (every piece has the same size).
std::shared_ptr<engine::Sprite> MeasuringPicture() {
    // Each step of the search may fail: an unknown level, a missing piece or a piece without a
    // picture all fall through to the scan of the catalogue.
    const AllLevelsData* catalogue = AllLevelsData::Instance();
    if (const LevelData* level = catalogue->GetLevelByID(PlayerData::SelectedLevel()))
        if (const PieceData* piece = level->GetPiece(PlayerData::SelectedLevelPiece()))
            if (auto sprite = piece->ImageToDraw()) return sprite;
    for (const LevelData* level : catalogue->AllLevels())
        for (const PieceData* piece : level->Pieces())
            if (auto sprite = piece ? piece->ImageToDraw() : nullptr) return sprite;
    // Build answers a null picture with its fallback size.
    return nullptr;
}

// The parts that one builder makes and another needs, alive only during Build. The raw pointers do
// not own anything; a field is null until its builder has run, so BuildPicture must precede every
// builder that reads canvas, check or covers.
struct Scene {
    GameObject* root = nullptr;
    engine::Image* background = nullptr;
    engine::Image* control = nullptr;
    std::vector<engine::Ref<engine::Image>> covers;
    engine::Image* checkLayer = nullptr;
    DrawableImage* canvas = nullptr;
    CheckImage* check = nullptr;
    HUDController* hud = nullptr;
    engine::Toggle* onboardingBrush = nullptr;
    ExtendedButton* home = nullptr;
    ExtendedButton* finishBlue = nullptr;
    ExtendedButton* finishGreen = nullptr;
    EndScreen* endScreen = nullptr;
    ExtendedButton* menu = nullptr;
    ExtendedButton* tryAgain = nullptr;
    ExtendedButton* next = nullptr;
};

// Builds the stack from the bottom up: control image, covers, drawing layers, check layer. The
// width w must not be 0, since it divides the height; Build passes at least 1. On a canvas 1080
// wide, a picture of 800 x 600 becomes 1080 x 810.
void BuildPicture(Scene& s, int w, int h) {
    const Vec2 canvasSize = engine::CanvasScaler::CanvasSize();
    // Fitted to the screen width, centred vertically: the canvas's pointer mapping.
    const Vec2 size{canvasSize.x, canvasSize.x * float(h) / float(w)};
    GameObject* picture = At(GameSceneBuilder::c_Picture, s.root, {0.5f, 0.5f}, {0, 0}, size);

    s.control = AddImage(Fill(GameSceneBuilder::c_ControlImage, picture), "");

    // Cover 0 (the main pattern) lies on top, so the fade from the last cover down ends on it.
    GameObject* covers = Fill("Covers", picture);
    // Sized before the loop because the loop fills it from the last index down.
    s.covers.resize(GameSceneBuilder::c_Layers);
    // All covers get this one material object, whereas each drawing layer below gets its own.
    auto coverMaterial = Effect(GameEffects::c_TiledCover);
    for (int i = GameSceneBuilder::c_Layers - 1; i >= 0; --i) {
        GameObject* holder = Fill(GameSceneBuilder::c_CoverPrefix + std::to_string(i), covers);
        engine::Image* cover = AddImage(Fill("Pattern", holder), "", c_Clear);
        cover->SetMaterial(coverMaterial);
        // The holder is switched off, not the pattern kept in s.covers. Activating the pattern
        // alone would show nothing while its holder is inactive.
        holder->SetActive(false);
        s.covers[size_t(i)] = cover;
    }

    GameObject* layers = Fill("Layers", picture);
    std::vector<engine::Image*> layerImages;
    for (int i = 0; i < GameSceneBuilder::c_Layers; ++i) {
        const std::string name = GameSceneBuilder::c_LayerPrefix + std::to_string(i);
        engine::Image* layer = AddImage(Fill(name, layers), "");
        // Every layer has its own texture of the same w x h as the check layer, so a pixel
        // position means the same spot on all of them.
        layer->SetSprite(BlankPicture(name, w, h));
        auto material = Effect(GameEffects::c_DrawingLayer);
        // The paint colour is a property of the material, which is why the layers cannot share
        // one.
        material->SetVector(GameEffects::c_PaintColorProperty, c_PaintColours[i]);
        layer->SetMaterial(material);
        // Kept in index order: entry i becomes the canvas's m_ImagesToDraw[i] and has paint colour
        // i.
        layerImages.push_back(layer);
    }

    // Created after the layers, so it covers the player's drawing once it is activated. Until then
    // it is inactive and the drawing shows.
    GameObject* checkObject = Fill(GameSceneBuilder::c_CheckLayer, picture);
    s.checkLayer = AddImage(checkObject, "");
    s.checkLayer->SetSprite(BlankPicture(GameSceneBuilder::c_CheckLayer, w, h));
    s.checkLayer->SetMaterial(Effect(GameEffects::c_GradedReveal));
    checkObject->SetActive(false);

    // The canvas takes the pointer straight from the input, not through the UI: its element takes no touches.
    GameObject* canvasObject = Fill(GameSceneBuilder::c_DrawingCanvas, s.root);
    AddImage(canvasObject, "", c_Clear);
    s.canvas = canvasObject->AddComponent<DrawableImage>();
    for (engine::Image* layer : layerImages)
        s.canvas->m_ImagesToDraw.emplace_back(engine::Ref<engine::Image>(layer));

    // The checker and the canvas refer to each other, so the links are set only once both exist.
    s.check = GameObject::Create("DrawingCheck", s.root)->AddComponent<CheckImage>();
    s.check->m_DrawableImage = s.canvas;
    s.check->m_Control = s.control;
    s.check->m_CheckImage = s.checkLayer;
    s.canvas->m_CheckImage = s.check;
    canvasObject->AddComponent<ScribbleSound>()->m_DrawableImage = s.canvas;
}

// Returns the countdown with its object inactive and its label without text; whoever runs it must
// activate the object first. The two countdowns differ in the scale animation and the hint.
CountdownUI* Countdown(const std::string& name, GameObject* parent, bool scaled, const std::string& hint) {
    GameObject* o = KeepToSafeArea(At(name, parent, {0.5f, 1}, {0, c_CountdownY}, {600, 300}));
    auto* countdown = o->AddComponent<CountdownUI>();
    GameObject* label = At("Label", o, {0.5f, 0.5f}, {0, 30}, {300, 220});
    countdown->m_CounterLabel = AddText(label, "", 190);
    countdown->m_DoScaleAnimation = scaled;
    // Without a hint text no Hint object is made.
    if (!hint.empty()) AddText(At("Hint", o, {0.5f, 0}, {0, 20}, {900, 70}), hint, 54);
    o->SetActive(false);
    return countdown;
}

// The meter is shown with the drawing controls; its component sits on the HUD, which is always active, so
// that it follows every stroke from the first one on.
void BuildStarMeter(GameObject* hudObject, GameObject* drawing, const Scene& s) {
    // The visible meter goes under drawing, while StarsProgression goes on hudObject. Hiding the
    // drawing controls thus hides the bar without disabling the component that fills it.
    GameObject* meter = KeepToSafeArea(
        At(GameSceneBuilder::c_StarMeter, drawing, {0.5f, 1}, {0, c_TopBandY}, {c_BarWidth, 120}));
    auto* stars = hudObject->AddComponent<StarsProgression>();
    stars->m_ProgressBar = Bar("Bar", meter, {0.5f, 0.5f}, {0, 0}, {c_BarWidth, c_BarHeight}, "ui_bar_frame",
                               "ui_bar_fill", "Fill");
    // The stars are placed along the full width of the bar, which matches a fill that runs up to
    // 1.
    stars->m_MaxFill = 1.0f;
    stars->m_DrawableImage = s.canvas;
    stars->m_CheckImage = s.check;
    // Each star sits where the bar reaches its threshold.
    for (int i = 0; i < 3; ++i) {
        // Measured from the bar's centre: a threshold of 0.5 gives 0, and 0.75 gives 0.25 * 640 =
        // 160, the spot the fill reaches at three quarters.
        const float x = (StarsProgression::GetStarThreshold(i) - 0.5f) * c_BarWidth;
        GameObject* star = At("MeterStar_" + std::to_string(i), meter, {0.5f, 0.5f}, {x, 0}, {104, 104});
        AddImage(star, "ui_star_empty");
        // Starts transparent over the empty star; the animator's alpha track on "Face" lights it.
        AddImage(Fill("Face", star), "ui_star_filled", c_Clear);
        auto* animator = star->AddComponent<engine::Animator>();
        animator->SetController(MeterStarController());
        // The order matters: star i was placed by threshold i.
        stars->m_Stars.emplace_back(animator);
    }
}

// Makes three toggles in one group, so choosing a brush releases the one before. The group is
// created first because each toggle is handed it when made.
void BuildBrushes(GameObject* drawing, Scene& s) {
    GameObject* content =
        KeepToSafeArea(At(GameSceneBuilder::c_BrushContent, drawing, {0, 0}, c_BrushesPos, {480, 150}));
    auto* group = content->AddComponent<engine::ToggleGroup>();
    const char* faces[3] = {"ui_brush_small", "ui_brush_medium", "ui_brush_large"};
    for (int i = 0; i < 3; ++i) {
        ExtendedToggle* toggle = controls::MakeExtendedToggle(
            content, GameSceneBuilder::BrushToggleName(i), engine::Resources::LoadSprite(faces[i]), group,
            i == GameSceneBuilder::c_DefaultBrush, {-8.0f, 0.0f, false});
        // The centres lie at -150, 0 and 150. With a side of 128 the outer edges are at 214 either
        // side of the middle, inside the box's 240.
        Place(toggle->gameObject(), {0.5f, 0.5f}, {float(i - 1) * c_BrushSpacing, 0},
              {c_BrushSide, c_BrushSide});
        // The ring of the chosen size moves with the face.
        toggle->graphic = AddImage(Fill("Selected", controls::ControlContent(toggle)), "ui_brush_selected");
        auto* brush = toggle->gameObject()->AddComponent<ChangeBrushToggle>();
        brush->m_BrushSizeMultiplier = GameSceneBuilder::c_BrushSizes[i];
        brush->m_DrawableImage = s.canvas;
        // The listener hears both directions. Going from medium to large, the group first turns
        // medium off, which calls its ToggleBrush with false; only then does large call its own
        // with true.
        toggle->onValueChanged.AddPersistentListener(brush, &ChangeBrushToggle::ToggleBrush, "ToggleBrush");
        // Kept for Build, which hands it to the controller. It stays null if c_OnboardingBrush is
        // not one of the indices 0 to 2.
        if (i == GameSceneBuilder::c_OnboardingBrush) s.onboardingBrush = toggle;
    }
}

// Puts the icon and bar under the drawing controls, but the ScratchLimit on an object of its own
// under the root, so hiding the ink display does not disable the limit.
void BuildInk(GameObject* drawing, const Scene& s) {
    GameObject* ink =
        KeepToSafeArea(At(GameSceneBuilder::c_ScratchUI, drawing, {0.5f, 1}, {0, c_InkY}, {560, 80}));
    AddImage(At("Icon", ink, {0, 0.5f}, {36, 0}, {72, 72}), "ui_icon_ink");
    // Anchored to the right edge: a bar 460 wide centred at -230 ends flush with the box. It
    // begins at 100 of 560, and the icon ends at 72.
    engine::Image* fill =
        Bar("InkBar", ink, {1, 0.5f}, {-230, 0}, {460, 56}, "ui_ink_frame", "ui_ink_fill", "Fill");
    auto* limit = GameObject::Create("InkLimit", s.root)->AddComponent<ScratchLimit>();
    limit->m_ScratchFill = fill;
    limit->m_ScratchUI = ink;
    limit->m_DrawableImage = s.canvas;
    limit->m_CheckImage = s.check;
}

// The brush particles under the finger and the vibration while painting on the shape.
void BuildFeedback(const Scene& s) {
    // Needs the canvas and the checker, so BuildPicture must have run.
    auto* haptic = GameObject::Create("DrawHaptic", s.root)->AddComponent<DrawHaptic>();
    haptic->m_Draw = s.canvas;
    haptic->m_CheckImage = s.check;
    // An element without size in the root's bottom-left corner. It is created before the HUD and
    // so lies beneath the controls.
    GameObject* brush = At("BrushEffect", s.root, {0, 0}, {0, 0}, {0, 0});
    brush->AddComponent<ScratchFeedback>()->m_DrawableImage = s.canvas;
}

// The player's very first round: an explanation while the picture is memorised, then a drawing hint.
void BuildFirstGameHints(GameObject* hudObject) {
    // The panel, 200 high around c_BandY, covers 190 to 390 above the bottom edge, clear of the
    // banner. It hangs on the HUD itself, not on the drawing controls, so it can be shown while
    // those are hidden.
    GameObject* explanation =
        KeepToSafeArea(At("FirstExplanation", hudObject, {0.5f, 0}, {0, c_BandY}, {960, 200}));
    AddImage(explanation, "ui_panel");
    AddText(Fill("Text", explanation, 30), "Remember it: the picture hides, then you draw it from memory",
            44);
    explanation->SetActive(false);

    // The hand and its text panel share this parent, so one SetActive shows or hides both.
    GameObject* hint = Fill("DrawingHint", hudObject);
    AddImage(At("Hand", hint, {0.5f, 0.5f}, {60, -60}, {220, 220}), "ui_hand");
    GameObject* panel = KeepToSafeArea(At("Panel", hint, {0.5f, 0}, {0, c_BandY}, {900, 150}));
    AddImage(panel, "ui_panel");
    AddText(Fill("Text", panel, 20), "Draw the shape you saw!", 56);
    hint->SetActive(false);

    // Sits on the HUD object because the two hints start inactive; a component placed on one of
    // them would be inactive as well.
    auto* tutorial = hudObject->AddComponent<TutorialController>();
    tutorial->m_FirstExplanation = explanation;
    tutorial->m_Tutorial = hint;
}

// The peek's button lies with the drawing controls; its component, on the HUD, shows and hides it.
void BuildPeek(GameObject* hudObject, GameObject* drawing, const Scene& s) {
    ExtendedButton* button = AddButton(GameSceneBuilder::c_PeekButton, drawing, {1, 1}, c_PeekButtonPos,
                                       c_PeekButtonSize, "ui_button_pink", false);
    KeepToSafeArea(button->gameObject());
    // The label goes into the control's content, not onto the button's own object, so that it
    // moves with the face.
    AddText(Fill("Label", controls::ControlContent(button)), "Peek", 44, c_White);
    button->gameObject()->SetActive(false);
    // Still lacks its controller at this point. Build sets m_Controller once the controller has
    // been created, as the last object of the scene.
    auto* peek = hudObject->AddComponent<PeekButton>();
    peek->m_Button = button->gameObject();
    peek->m_DrawableImage = s.canvas;
    // Copies the list of references, not the covers: the HUD and the peek act on the same cover
    // images.
    peek->m_Covers = s.covers;
    button->onClick.AddPersistentListener(peek, &PeekButton::Peek, "Peek");
}

// Creates the HUD and fills in the HUDController's links as the parts come into being. It reads
// covers, background, canvas and check from s, so it runs after BuildPicture, and it leaves the
// home and finish buttons in s for Build to connect.
void BuildHud(Scene& s) {
    GameObject* hudObject = Fill("HUD", s.root);
    s.hud = hudObject->AddComponent<HUDController>();
    HUDController& hud = *s.hud;

    s.home = AddButton(GameSceneBuilder::c_HomeButton, hudObject, {0, 1}, c_HomeButtonPos,
                       {c_HomeButtonSide, c_HomeButtonSide}, "ui_button_home", true);
    hud.m_HomeButton = KeepToSafeArea(s.home->gameObject());
    hud.m_StartGameCountdown =
        Countdown(GameSceneBuilder::c_MemorizeCountdown, hudObject, true, "Remember the shape!");
    // Set for the memorising countdown only; the game countdown keeps the default.
    hud.m_StartGameCountdown.Get()->m_TickLastSeconds = true;
    hud.m_GameCountdown = Countdown(GameSceneBuilder::c_GameCountdown, hudObject, false, "");

    // The meter, brushes, ink, peek and finish buttons all hang under this one object, so
    // switching it off hides them together.
    GameObject* drawing = Fill(GameSceneBuilder::c_Drawing, hudObject);
    hud.m_Drawing = drawing;
    BuildStarMeter(hudObject, drawing, s);
    BuildBrushes(drawing, s);
    // Must follow BuildBrushes, which creates the object looked up here.
    hud.m_BrushContent = drawing->FindChild(GameSceneBuilder::c_BrushContent);
    BuildInk(drawing, s);

    s.finishBlue = AddButton(GameSceneBuilder::c_CompletionButtonBlue, drawing, {1, 0}, c_FinishButtonPos,
                             {c_FinishButtonSide, c_FinishButtonSide}, "ui_button_finish_blue", false);
    s.finishBlue->gameObject()->AddComponent<engine::CanvasGroup>();
    s.finishGreen = AddButton(GameSceneBuilder::c_CompletionButtonGreen, drawing, {1, 0}, c_FinishButtonPos,
                              {c_FinishButtonSide, c_FinishButtonSide}, "ui_button_finish_green", false);
    // The green button has the same place and size as the blue one and lies above it, so it has to
    // start hidden or it would cover the blue one and take its clicks.
    s.finishGreen->gameObject()->SetActive(false);
    KeepToSafeArea(s.finishBlue->gameObject());
    KeepToSafeArea(s.finishGreen->gameObject());
    s.finishBlue->m_ClickSound = s.finishGreen->m_ClickSound = GameSounds::c_Finish;
    hud.m_CompletionButtonBlue = s.finishBlue->gameObject();
    hud.m_CompletionButtonGreen = s.finishGreen->gameObject();

    BuildFirstGameHints(hudObject);
    BuildPeek(hudObject, drawing, s);

    // The same covers that BuildPeek has given to the peek button.
    hud.m_HideScreens = s.covers;
    hud.m_Background = s.background;
    hud.m_DrawableImage = s.canvas;
    hud.m_CheckImage = s.check;
}

// Builds the result over the HUD: first the puzzle with its panel, then the labels, stars and
// buttons above it. The pieces shown in steps start inactive and are handed to EndScreen, while
// the end object itself stays active. pictureSize is the picture's size in canvas units, used to
// place the calculating label.
void BuildEndScreen(Scene& s, const Vec2& pictureSize) {
    GameObject* end = Fill(GameSceneBuilder::c_EndScreen, s.root);
    s.endScreen = end->AddComponent<EndScreen>();
    EndScreen& screen = *s.endScreen;
    // The check layer belongs to the picture, not to this screen; EndScreen gets its object
    // because the layer starts inactive.
    screen.m_CheckImage = s.checkLayer->gameObject();

    // The puzzle brings the result panel: a backdrop that takes every touch, the panel, the grid over the
    // final picture, the progress bar and the empty star slots.
    GameObject* puzzleObject = Fill(GameSceneBuilder::c_Puzzle, end);
    auto* puzzle = puzzleObject->AddComponent<EndScreenPuzzle>();
    // The level's background again, dimmed: it hides the picture and the drawing around the panel.
    puzzle->m_Backdrop =
        AddImage(Fill("BackdropBackground", puzzleObject), "", c_White, scene::c_ImageTouchable);
    // Lies over the copy of the background and darkens it; at an alpha of 0.72 the background
    // still shows through.
    AddImage(Fill("Backdrop", puzzleObject), "", c_Backdrop, scene::c_ImageTouchable);
    GameObject* panel = At("Panel", puzzleObject, {0.5f, 0.5f}, c_ResultPanelPos, c_ResultPanelSize);
    AddImage(panel, "ui_panel");
    // A point without size at the same centre as the grid. It is created before the grid and
    // therefore lies behind the pieces.
    GameObject* finalRoot = At("FinalImageRoot", panel, {0.5f, 0.5f}, {0, c_PuzzleY}, {0, 0});
    GameObject* gridObject =
        At(GameSceneBuilder::c_PuzzleGrid, panel, {0.5f, 0.5f}, {0, c_PuzzleY}, {c_PuzzleSide, c_PuzzleSide});
    auto* grid = gridObject->AddComponent<engine::GridLayoutGroup>();
    grid->SetChildAlignment(engine::ChildAlignment::MiddleCenter);

    // A child of the panel, not of the grid, so the grid does not give the template a cell among
    // the real pieces. It is switched off below for the same reason: it is a pattern, not
    // something to see.
    GameObject* tileObject = At("PieceTemplate", panel, {0.5f, 0.5f}, {0, 0}, {100, 100});
    AddImage(tileObject, "");
    auto* tile = tileObject->AddComponent<EndScreenPieceItem>();
    engine::Image* cover = AddImage(Fill("Cover", tileObject, 3), "");
    auto coverMaterial = Effect(GameEffects::c_TiledCover);
    // 0 means fully covered, so a piece starts hidden under its pattern.
    coverMaterial->SetFloat(EndScreenPieceItem::c_UncoverProperty, 0);
    cover->SetMaterial(coverMaterial);
    tile->m_Cover = cover;
    tileObject->SetActive(false);

    puzzle->m_AllLevels = AllLevelsData::Instance();
    puzzle->m_Grid = grid;
    puzzle->m_Piece = tile;
    puzzle->m_FinalImageRoot = finalRoot;
    // One fill image with two users: the puzzle and the end screen both get it, so a change made
    // by either shows on the same bar.
    engine::Image* progress =
        Bar("ProgressBar", panel, {0.5f, 0}, {0, c_PuzzleBarY}, {c_BarWidth, c_BarHeight}, "ui_bar_frame",
            "ui_bar_fill", GameSceneBuilder::c_ProgressFill);
    puzzle->m_ProgressionFill = progress;
    screen.m_ProgressionFill = progress;
    // The slots are at x = -170, 0 and 170, by the same formula as the filled stars further down.
    // Change both together, or the filled stars will miss their slots.
    for (int i = 0; i < 3; ++i)
        AddImage(KeepToSafeArea(At("StarSlot_" + std::to_string(i), puzzleObject, {0.5f, 1},
                                   {float(i - 1) * c_ResultStarSpacing, c_ResultStarsY},
                                   {c_ResultStarSide, c_ResultStarSide})),
                 "ui_star_empty");
    puzzleObject->SetActive(false);
    screen.m_Puzzle = puzzle;

    GameObject* percent = KeepToSafeArea(
        At(GameSceneBuilder::c_MatchPercentLabel, end, {0.5f, 1}, {0, c_PercentY}, {1000, 100}));
    screen.m_MatchPercentLabel = AddText(percent, "", 80, c_White);
    // Only this label is switched off; the congratulations label stays active and merely has no
    // text yet.
    percent->SetActive(false);
    screen.m_CongratulationsLabel = AddText(KeepToSafeArea(At(GameSceneBuilder::c_CongratulationsLabel, end,
                                                              {0.5f, 1}, {0, c_PraiseY}, {1000, 120})),
                                            "", 104, c_Praise);
    // Created after the puzzle, so each filled star lies over its empty slot. The order is kept in
    // m_Stars, so entry 0 is the leftmost star.
    for (int i = 0; i < 3; ++i) {
        GameObject* star =
            At(GameSceneBuilder::EndStarName(i), end, {0.5f, 1},
               {float(i - 1) * c_ResultStarSpacing, c_ResultStarsY}, {c_ResultStarSide, c_ResultStarSide});
        KeepToSafeArea(star);
        AddImage(star, "ui_star_filled");
        star->AddComponent<engine::Animator>()->SetController(PopController());
        // Inactive until the star is awarded, since showing it is what makes it pop.
        star->SetActive(false);
        screen.m_Stars.emplace_back(star);
    }

    GameObject* buttons =
        KeepToSafeArea(At(GameSceneBuilder::c_ButtonsRoot, end, {0.5f, 0}, {0, c_EndButtonsY}, {720, 170}));
    // The row places the buttons, which is why all three are created at position (0, 0).
    auto* row = buttons->AddComponent<engine::HorizontalLayoutGroup>();
    row->SetSpacing(c_EndButtonSpacing);
    row->SetChildAlignment(engine::ChildAlignment::MiddleCenter);
    s.menu = AddButton(GameSceneBuilder::c_MenuButton, buttons, {0.5f, 0.5f}, {0, 0},
                       {c_EndButtonSide, c_EndButtonSide}, "ui_button_home", true);
    s.tryAgain = AddButton(GameSceneBuilder::c_TryAgainButton, buttons, {0.5f, 0.5f}, {0, 0},
                           {c_EndButtonSide, c_EndButtonSide}, "ui_button_retry", true);
    s.next = AddButton(GameSceneBuilder::c_NextLevelButton, buttons, {0.5f, 0.5f}, {0, 0},
                       {c_EndButtonSide, c_EndButtonSide}, "ui_button_next", true);
    // The whole row is hidden at once, while the buttons are also handed over singly so that each
    // can be shown or hidden within it.
    buttons->SetActive(false);
    screen.m_ButtonsRoot = buttons;
    screen.m_MenuButton = s.menu->gameObject();
    screen.m_TryAgainButton = s.tryAgain->gameObject();
    screen.m_NextLevelButton = s.next->gameObject();

    // Shown while the check reveals the drawing, above the picture.
    GameObject* calculating =
        At(GameSceneBuilder::c_Calculating, end, {0.5f, 0.5f}, {0, pictureSize.y / 2 + 110}, {1000, 120});
    // For a picture 1080 high the label's centre is 540 + 110 = 650 above the middle. It is 120
    // high, so its lower edge clears the picture by 50.
    AddText(calculating, "Calculating...", 84, c_Ink);
    calculating->AddComponent<engine::Animator>()->SetController(PulseController());
    calculating->SetActive(false);
    screen.m_Calculating = calculating;
}

} // namespace

// Makes the effects, the canvas and the background, then the parts in the order their links need,
// and finally the controller and the button listeners. Everything hangs under one root object.
void GameSceneBuilder::Build() {
    GameEffects::Register(); // before anything of the scene is drawn
    Scene s;
    s.root = Fill("GameCanvas", nullptr);
    s.root->AddComponent<engine::Canvas>();
    // The first child of the root, so it lies behind everything else.
    s.background = AddImage(Fill("Background", s.root), "");

    const auto picture = MeasuringPicture();
    // Width and height are checked separately. A missing picture or a side below 1 gives the
    // fallback, so w and h are at least 1 and can be divided by; fractions are cut, 512.7 becoming
    // 512.
    const int w = picture && picture->width() >= 1 ? int(picture->width()) : c_FallbackLayerSize;
    const int h = picture && picture->height() >= 1 ? int(picture->height()) : c_FallbackLayerSize;
    BuildPicture(s, w, h);
    BuildFeedback(s);
    // Comes after BuildPicture, whose canvas, checker and covers it links, and before
    // BuildEndScreen, so that the results lie over the HUD.
    BuildHud(s);
    const Vec2 canvasSize = engine::CanvasScaler::CanvasSize();
    // The same formula as the size in BuildPicture. The two must agree, or the calculating label
    // no longer sits just above the picture.
    BuildEndScreen(s, {canvasSize.x, canvasSize.x * float(h) / float(w)});

    GameObject::Create("ReviewPrompt", s.root)->AddComponent<InAppReviewController>();
    GameObject::Create("Music", s.root)->AddComponent<MusicPlayer>()->m_Track = GameSounds::c_RoundMusic;
    // No banner while the player draws.
    GameObject::Create("BannerBehaviour", s.root)->AddComponent<BannerBehaviour>()->m_NewState =
        AdmobBanner::State::Hidden;

    // Last: the controller starts after everything above has subscribed to it.
    auto* controller = GameObject::Create(c_GameController, s.root)->AddComponent<GameController>();
    controller->m_DrawBehaviour = s.canvas;
    controller->m_ControlImage = s.control;
    controller->m_ImageChecker = s.check;
    controller->m_HUD = s.hud;
    // Completes the link BuildPeek had to leave open, because the controller did not exist then.
    if (auto* peek = s.hud->GetComponent<PeekButton>()) peek->m_Controller = controller;
    controller->m_OnboardingBrushSize = s.onboardingBrush;
    controller->m_AllLevelsData = AllLevelsData::Instance();

    s.home->onClick.AddPersistentListener(controller, &GameController::HomeButtonClicked,
                                          "HomeButtonClicked");
    // Both finish buttons end the round through the same method, so swapping blue for green
    // changes only the look.
    s.finishBlue->onClick.AddPersistentListener(controller, &GameController::EndGame, "EndGame");
    s.finishGreen->onClick.AddPersistentListener(controller, &GameController::EndGame, "EndGame");
    // The result buttons are connected here and not in BuildEndScreen, because their target is the
    // controller, created only after that function has returned.
    s.menu->onClick.AddPersistentListener(controller, &GameController::BackToMenu, "BackToMenu");
    s.tryAgain->onClick.AddPersistentListener(controller, &GameController::TryAgain, "TryAgain");
    s.next->onClick.AddPersistentListener(controller, &GameController::NextLevel, "NextLevel");
}
