/*
 * Walks from an object up through its parents; one disabled canvas that is not destroyed hides it.
 */
#include "engine/ui/Canvas.h"

namespace engine {

bool Canvas::IsShown(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->Parent())
        for (auto& c : o->Components())
            if (auto* canvas = dynamic_cast<Canvas*>(c.get());
                canvas && !canvas->IsDestroyed() && !canvas->Enabled())
                return false;
    return true;
}

} // namespace engine
