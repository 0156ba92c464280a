#pragma once
// Builders for the pressable controls and the highlight overlay, for the scene builders. They work inside a
// scene build and at run time alike; every reference between the parts is set, so nothing depends on the
// editing-time fill-in.
//
// A control is two objects:
//   name       the hit area: an invisible image that takes touches, and the ExtendedButton/ExtendedToggle;
//              place and size it (Rect()) after the call;
//   "Content"  stretched over the hit area: the face image (the sprite given, sliced when the sprite has
//              borders, the control's tint target) and the receiver that presses it down. Put labels and
//              icons under it so that they move with the face.
// Bind clicks with button->onClick.AddPersistentListener(target, &T::Method, "Method") (ShowEvents lists
// those) or with onClick.Add for run-time listeners.
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Texture.h"

namespace engine {
class ToggleGroup;
}
class ExtendedButton;
class ExtendedToggle;
class UIHighlight;

namespace controls {

constexpr const char* c_ContentName = "Content";

struct PressLook {
    float yMove = -16.0f;
    float heightChange = 0.0f;
    bool stayDownWhenDisabled = false;
};

// useSharedCooldown: set it for every button that loads a scene.
ExtendedButton* MakeExtendedButton(engine::GameObject* parent, const std::string& name,
                                   std::shared_ptr<engine::Sprite> face, bool useSharedCooldown = false,
                                   const PressLook& look = {});

// The toggle's check mark (Toggle::graphic) is left to the caller; a toggle that is on keeps its face down.
ExtendedToggle* MakeExtendedToggle(engine::GameObject* parent, const std::string& name,
                                   std::shared_ptr<engine::Sprite> face, engine::ToggleGroup* group = nullptr,
                                   bool isOn = false, const PressLook& look = {});

// The "Content" object of a control made above (nullptr for anything else).
engine::GameObject* ControlContent(const engine::Component* control);

// The overlay under parent (normally the scene's canvas root), hidden until Show():
//   name (UIHighlight) > "HighlightContent" (stretched over the canvas) > "HighlightHole" (InvertedMask and
//   the hole's image, not drawn itself) > "HighlightBackground" (InvertedMaskedImage in the given colour).
// The hole starts at the centre of the screen with holeSize.
UIHighlight* MakeHighlight(engine::GameObject* parent, const std::string& name,
                           std::shared_ptr<engine::Sprite> holeShape, engine::Color background,
                           engine::Vec2 holeSize = {200, 200});

} // namespace controls
