/*
 * Replaces a label's string and calls Touch only when it differs.
 */
#include "engine/ui/Text.h"

namespace engine {

void Text::SetText(const std::string& text) {
    if (m_Text == text) return;
    m_Text = text;
    Touch();
}

} // namespace engine
