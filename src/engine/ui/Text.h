#pragma once
// A text label: one string drawn in the element's rectangle, centred vertically.
#include <string>

#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

class Text : public ComponentT<Text, Graphic> {
  public:
    const std::string& text() const { return m_Text; }
    void SetText(const std::string& text);

    int fontSize = 40; // UI units
    TextAlignment alignment = TextAlignment::Center;
    std::string font; // a font resource name (fonts/NAME.ttf); empty: the default font

    // The renderer's layout of this text, kept until the text, its size or its rectangle change.
    Font::TextLayout& KeptLayout() const { return m_Layout; }

  private:
    std::string m_Text;
    mutable Font::TextLayout m_Layout;
};

} // namespace engine
