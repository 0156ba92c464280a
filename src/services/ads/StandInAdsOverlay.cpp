#include "services/ads/StandInAdsOverlay.h"

#include "engine/Format.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ads/StandInAds.h"

namespace ads {

namespace {
engine::Ref<StandInAdsOverlay>& Current() {
    static engine::Ref<StandInAdsOverlay> s_Overlay;
    return s_Overlay;
}

// Anchors at opposite corners and a zero sizeDelta make the object take its parent's full size.
void Stretch(engine::GameObject& o) {
    auto& r = o.Rect();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = {0, 0};
    r.sizeDelta = {0, 0};
}

engine::Text* AddLabel(engine::GameObject* parent, const std::string& name, const std::string& text, int size,
                       engine::Color color, engine::Vec2 pos, engine::Vec2 box) {
    auto* o = engine::GameObject::Create(name, parent);
    o->Rect().anchoredPosition = pos;
    o->Rect().sizeDelta = box;
    auto* t = o->AddComponent<engine::Text>();
    t->SetText(text);
    t->fontSize = size;
    t->SetColor(color);
    // Keeps a label from catching touches, so that the X does not block the close button under it.
    t->raycastTarget = false;
    return t;
}

// Anchor and pivot of a banner position: the banner sits flush against that side or corner.
engine::Vec2 AnchorOf(AdPosition p) {
    switch (p) {
    case AdPosition::Top:
        return {0.5f, 1};
    case AdPosition::Bottom:
        return {0.5f, 0};
    case AdPosition::TopLeft:
        return {0, 1};
    case AdPosition::TopRight:
        return {1, 1};
    case AdPosition::BottomLeft:
        return {0, 0};
    case AdPosition::BottomRight:
        return {1, 0};
    case AdPosition::Center:
        return {0.5f, 0.5f};
    }
    // A value outside the enum lands at the bottom centre.
    return {0.5f, 0};
}
} // namespace

StandInAdsOverlay* StandInAdsOverlay::Existing() {
    return Current().Get();
}

StandInAdsOverlay* StandInAdsOverlay::Ensure() {
    if (auto* o = Current().Get()) return o;
    auto* root = engine::GameObject::Create(c_ObjectName);
    Stretch(*root);
    root->AddComponent<engine::Canvas>();
    root->DontDestroyOnLoad();
    auto* overlay = root->AddComponent<StandInAdsOverlay>();
    Current() = overlay;
    return overlay;
}

void StandInAdsOverlay::Awake() {
    // Paired with the removal in OnDestroy; without that the event would go on calling a destroyed
    // component.
    engine::SceneManager::ActiveSceneChanged().Add(this, &StandInAdsOverlay::OnSceneChanged);
}

void StandInAdsOverlay::OnDestroy() {
    engine::SceneManager::ActiveSceneChanged().Remove(this, &StandInAdsOverlay::OnSceneChanged);
}

void StandInAdsOverlay::Update() {
    StandInAds::Instance().Tick();
}

double StandInAdsOverlay::NextWake() const {
    return StandInAds::Instance().NextWake();
}

void StandInAdsOverlay::OnSceneChanged(int, int) {
    BringToFront();
}

void StandInAdsOverlay::BringToFront() {
    engine::GameObject* root = gameObject();
    // The order concerns top-level objects, so an overlay under a parent is left alone.
    if (!root || root->Parent()) return;
    auto roots = engine::World::RootObjects();
    if (!roots.empty() && roots.back() == root) return;
    // TakeRoot hands over the object, and adding it back puts it at the end of the roots.
    if (auto keep = engine::World::TakeRoot(root))
        engine::World::AddRoot(std::move(keep)); // still a survivor
}

engine::GameObject* StandInAdsOverlay::BuildBanner(const std::string& adUnitId, AdSize size,
                                                   AdPosition position, float scale) {
    auto* banner = engine::GameObject::Create("AdBanner", gameObject());
    engine::Vec2 anchor = AnchorOf(position);
    auto& r = banner->Rect();
    // One vector for anchors and pivot keeps the banner flush: TopRight gives {1, 1}, so its top
    // right corner sits on that of the area it is placed in.
    r.anchorMin = r.anchorMax = r.pivot = anchor;
    r.keepToSafeArea = true; // as the ad SDKs place a banner: clear of a notch and a home indicator
    r.anchoredPosition = {0, 0};
    // 320 x 50 at scale 3 becomes 960 x 150; the labels below then get font sizes 54 and 30.
    r.sizeDelta = {float(size.width) * scale, float(size.height) * scale};
    auto* image = banner->AddComponent<engine::Image>();
    image->SetColor({0.93f, 0.93f, 0.9f, 1});
    const float h = float(size.height) * scale;
    AddLabel(banner, "AdBannerLabel", engine::Format("Test Ad {0} x {1}", size.width, size.height),
             int(h * 0.36f), {0.2f, 0.2f, 0.2f, 1}, {0, h * 0.12f}, {r.sizeDelta.x, h * 0.5f});
    AddLabel(banner, "AdBannerUnit", adUnitId, int(h * 0.2f), {0.45f, 0.45f, 0.45f, 1}, {0, -h * 0.25f},
             {r.sizeDelta.x, h * 0.3f});
    return banner;
}

engine::GameObject* StandInAdsOverlay::BuildFullScreen(const std::string& adUnitId, bool rewarded,
                                                       std::function<void()> onClose) {
    auto* screen = engine::GameObject::Create(rewarded ? "AdRewarded" : "AdInterstitial", gameObject());
    Stretch(*screen);
    auto* backdrop = screen->AddComponent<engine::Image>(); // takes every touch meant for the game
    backdrop->SetColor({0.07f, 0.08f, 0.11f, 0.97f});
    const engine::Color white{1, 1, 1, 1}, grey{0.65f, 0.67f, 0.72f, 1};
    AddLabel(screen, "AdTitle", "Test Ad", 110, white, {0, 260}, {1000, 160});
    AddLabel(screen, "AdKind", rewarded ? "Rewarded video" : "Interstitial", 60, white, {0, 110}, {1000, 90});
    AddLabel(screen, "AdUnit", adUnitId, 34, grey, {0, 20}, {1000, 60});
    // Starts empty; SetCountdown later finds this label by its name.
    if (rewarded) AddLabel(screen, c_CountdownName, "", 70, white, {0, -180}, {1000, 110});

    auto* close = engine::GameObject::Create(c_CloseButtonName, screen);
    auto& r = close->Rect();
    r.anchorMin = r.anchorMax = r.pivot = {1, 1};
    r.keepToSafeArea = true;
    // Measured from the top right corner, as the pivot lies there: 40 units in and 40 down.
    r.anchoredPosition = {-40, -40};
    r.sizeDelta = {150, 150};
    auto* plate = close->AddComponent<engine::Image>();
    plate->SetColor({0.92f, 0.92f, 0.94f, 1});
    auto* button = close->AddComponent<engine::Button>();
    button->targetGraphic = plate;
    // The button works from the start; closing before the countdown ends gives up the reward.
    button->onClick.Add([onClose = std::move(onClose)] { onClose(); });
    auto* x = AddLabel(close, "Label", "X", 80, {0.1f, 0.1f, 0.12f, 1}, {0, 0}, {150, 150});
    // Replaces the box given above, so the label fills the button and follows its size.
    Stretch(*x->gameObject());
    return screen;
}

// Does nothing without a view or a countdown label, as with an interstitial.
void StandInAdsOverlay::SetCountdown(engine::GameObject* fullScreen, const std::string& text) {
    if (!fullScreen) return;
    if (auto* label = fullScreen->FindChild(c_CountdownName))
        if (auto* t = label->GetComponent<engine::Text>()) t->SetText(text);
}

} // namespace ads
