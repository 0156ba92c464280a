/*
 * Stores what the image shows and calls Touch() only when a value really differs; native sizing
 * changes the object's rectangle instead.
 */
#include "engine/ui/Image.h"

namespace engine {

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    if (m_Sprite == sprite) return;
    m_Sprite = std::move(sprite);
    Touch();
}

void Image::SetType(ImageType type) {
    if (m_Type == type) return;
    m_Type = type;
    Touch();
}

void Image::SetFillAmount(float amount) {
    // Clamped before the comparison, so setting 1.5 on a full image changes nothing.
    amount = Clamp01(amount);
    if (m_FillAmount == amount) return;
    m_FillAmount = amount;
    Touch();
}

void Image::SetNativeSize() {
    if (!m_Sprite || !gameObject()) return;
    gameObject()->SetSize({m_Sprite->width(), m_Sprite->height()});
}

} // namespace engine
