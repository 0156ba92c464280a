#pragma once
// The helpers both scene builders build with: placing elements in their parent, images and labels, and the
// common colours and layout figures. Every position is in canvas units (1080 wide).
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class ExtendedButton;

namespace scene {

inline const engine::Color c_Ink{0.23f, 0.18f, 0.36f, 1}; // the outline colour of the content's pictures
inline const engine::Color c_White{1, 1, 1, 1};
inline const engine::Color c_Clear{1, 1, 1, 0};

constexpr float c_CanvasWidth = 1080; // the canvas's width on every portrait screen (it grows in height)

// The round buttons in a page's top corners (home, back, settings): centre from the corner, and size.
constexpr engine::Vec2 c_CornerButtonPos{130, -140};
constexpr float c_CornerButtonSize = 150;
// A page's header line, centred this far below the top edge.
constexpr float c_HeaderY = -140;

// Anchors an existing element at one point of its parent (0..1 each way), its centre `pos` away from it.
void Place(engine::GameObject* o, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size);

// A new element placed as Place does.
engine::GameObject* At(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                       engine::Vec2 pos, engine::Vec2 size);

// A control at the screen's top or bottom edge: it keeps clear of a notch or a home indicator.
engine::GameObject* KeepToSafeArea(engine::GameObject* o);

// A new element spanning the part (min..max, fractions of the parent) of its parent, less `inset` each side.
engine::GameObject* Span(const std::string& name, engine::GameObject* parent, engine::Vec2 min,
                         engine::Vec2 max, float inset = 0);

// A new element that fills its parent, less `inset` on every side.
engine::GameObject* Fill(const std::string& name, engine::GameObject* parent, float inset = 0);

// A pressable button with the named face, placed as Place does. Buttons that load a scene obey the shared
// click cooldown, so that a double tap cannot act twice.
ExtendedButton* AddButton(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                          engine::Vec2 pos, engine::Vec2 size, const std::string& face, bool loadsScene);

bool HasBorders(const engine::Sprite* sprite);

// Images are decoration over and under the controls: they take no touches and are sliced when their sprite
// has borders, unless their flags say otherwise.
enum ImageFlags : unsigned {
    c_ImageTouchable = 1u << 0, // takes touches: a backdrop that stops them, a scroll view's gaps
    c_ImageFilled = 1u << 1,    // drawn part-way (a bar's fill), never sliced
};

// An image of the named sprite (none for ""), on `o`.
engine::Image* AddImage(engine::GameObject* o, const std::string& sprite, engine::Color color = c_White,
                        unsigned flags = 0);

// A label; labels never take touches.
engine::Text* AddText(engine::GameObject* o, const std::string& text, int size, engine::Color color = c_Ink,
                      engine::TextAlignment align = engine::TextAlignment::Center);

} // namespace scene
