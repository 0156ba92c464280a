/*
 * Assembles buttons, toggles and the highlight overlay from plain objects and connects their
 * parts. Both control builders take the same path: MakeBody creates the hit area and the face, the
 * control goes on the root, and the receiver goes on the content object last. The returned
 * component sits on the root, which is what callers place and size.
 */
#include "ui/ControlFactory.h"

#include "SceneLayout.h"
#include "engine/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/ToggleGroup.h"
#include "highlight/InvertedMask.h"
#include "highlight/InvertedMaskedImage.h"
#include "highlight/UIHighlight.h"
#include "ui/ExtendedButton.h"
#include "ui/ExtendedButtonReceiver.h"
#include "ui/ExtendedToggle.h"
#include "ui/ExtendedToggleReceiver.h"

namespace controls {

namespace {

// Corner anchors with a zero sizeDelta make the object follow its parent's size, so a control's
// face still fits after the caller resizes the root.
void Stretch(engine::GameObject& go) {
    engine::RectTransform& r = go.Rect();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = {0, 0};
    r.sizeDelta = {0, 0};
}

// With both anchors on one point, sizeDelta is the real size and does not follow the parent.
void Centre(engine::GameObject& go, engine::Vec2 size) {
    engine::RectTransform& r = go.Rect();
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = {0, 0};
    r.sizeDelta = size;
}

// The hit area and the face; returns the face.
engine::Image* MakeBody(engine::GameObject* root, std::shared_ptr<engine::Sprite> face) {
    // Alpha 0 hides this image, but the component stays as the touch target. It remains still
    // while the content object moves under a press.
    auto* hit = root->AddComponent<engine::Image>();
    hit->SetColor({1, 1, 1, 0});
    engine::GameObject* content = engine::GameObject::Create(c_ContentName, root);
    Stretch(*content);
    auto* image = content->AddComponent<engine::Image>();
    // The borders are read before the sprite is moved into the image; afterwards face is empty.
    if (scene::HasBorders(face.get())) image->SetType(engine::ImageType::Sliced);
    image->SetSprite(std::move(face));
    image->raycastTarget = false; // the hit area takes the touches, so a pressed face cannot slip away
    return image;
}

// A template because the button and toggle receivers are separate types that share these three
// field names.
template <class Receiver> void SetLook(Receiver& receiver, const PressLook& look) {
    receiver.m_YMove = look.yMove;
    receiver.m_HeightChange = look.heightChange;
    receiver.stayDownWhenDisabled = look.stayDownWhenDisabled;
}

} // namespace

ExtendedButton* MakeExtendedButton(engine::GameObject* parent, const std::string& name,
                                   std::shared_ptr<engine::Sprite> face, bool useSharedCooldown,
                                   const PressLook& look) {
    engine::GameObject* root = engine::GameObject::Create(name, parent);
    engine::Image* faceImage = MakeBody(root, std::move(face));
    auto* button = root->AddComponent<ExtendedButton>();
    button->m_UseSharedCooldown = useSharedCooldown;
    button->targetGraphic = faceImage;
    // The receiver last: outside a scene build it wakes up at once and needs the button and its place.
    engine::GameObject* content = faceImage->gameObject();
    // Inactive while the receiver is added, so that it does not wake before m_Button and the look
    // are set. Switching the object on again lets it start with everything in place.
    content->SetActive(false);
    auto* receiver = content->AddComponent<ExtendedButtonReceiver>();
    receiver->m_Button = button;
    SetLook(*receiver, look);
    content->SetActive(true);
    return button;
}

ExtendedToggle* MakeExtendedToggle(engine::GameObject* parent, const std::string& name,
                                   std::shared_ptr<engine::Sprite> face, engine::ToggleGroup* group,
                                   bool isOn, const PressLook& look) {
    engine::GameObject* root = engine::GameObject::Create(name, parent);
    engine::Image* faceImage = MakeBody(root, std::move(face));
    auto* toggle = root->AddComponent<ExtendedToggle>();
    toggle->targetGraphic = faceImage;
    // The state is set silently and before the toggle joins its group or the receiver wakes, so
    // both meet the final value and no listener runs during the build.
    toggle->SetIsOnWithoutNotify(isOn);
    if (group) toggle->SetGroup(group);
    engine::GameObject* content = faceImage->gameObject();
    content->SetActive(false);
    auto* receiver = content->AddComponent<ExtendedToggleReceiver>();
    receiver->m_Toggle = toggle;
    SetLook(*receiver, look);
    content->SetActive(true);
    return toggle;
}

// Searches direct children by name and returns the first match. Labels nested under the content
// are not examined, and renaming that object makes the lookup fail.
engine::GameObject* ControlContent(const engine::Component* control) {
    if (!control || !control->gameObject()) return nullptr;
    for (auto& child : control->gameObject()->Children())
        if (child->Name() == c_ContentName) return child.get();
    return nullptr;
}

UIHighlight* MakeHighlight(engine::GameObject* parent, const std::string& name,
                           std::shared_ptr<engine::Sprite> holeShape, engine::Color background,
                           engine::Vec2 holeSize) {
    engine::GameObject* root = engine::GameObject::Create(name, parent);
    Stretch(*root);
    engine::GameObject* content = engine::GameObject::Create("HighlightContent", root);
    Stretch(*content);
    // Switched off before the hole and background are added, so the overlay does not appear while
    // it is being put together.
    content->SetActive(false);

    engine::GameObject* hole = engine::GameObject::Create("HighlightHole", content);
    Centre(*hole, holeSize);
    auto* holeImage = hole->AddComponent<engine::Image>();
    holeImage->SetSprite(std::move(holeShape));
    auto* mask = hole->AddComponent<InvertedMask>();
    mask->showMaskGraphic = false;

    engine::GameObject* back = engine::GameObject::Create("HighlightBackground", hole);
    // Sized to the canvas instead of stretched: its parent is the hole, so stretching a 200 x 200
    // hole's child would cover only 200 x 200.
    Centre(*back, engine::CanvasScaler::CanvasSize());
    auto* backImage = back->AddComponent<InvertedMaskedImage>();
    backImage->SetColor(background);

    // Added once every part exists, so all five references can be filled in directly.
    auto* highlight = root->AddComponent<UIHighlight>();
    highlight->m_Content = content;
    highlight->m_MaskTransform = hole;
    highlight->m_MaskImage = holeImage;
    highlight->m_InvertedMask = mask;
    highlight->m_Background = backImage;
    return highlight;
}

} // namespace controls
