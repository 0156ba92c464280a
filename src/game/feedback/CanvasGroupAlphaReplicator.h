#pragma once
// Copies the alpha of the nearest group fade on this object or above it into the float "_Alpha" of this
// element's own material copy, for shaders that draw past the group's alpha multiplication. It writes only
// when the alpha has changed, so a steady alpha costs no material change.
#include "engine/Object.h"

namespace engine {
class CanvasGroup;
class Graphic;
class Material;
} // namespace engine

class CanvasGroupAlphaReplicator : public engine::ComponentT<CanvasGroupAlphaReplicator> {
  public:
    static constexpr const char* c_AlphaProperty = "_Alpha";

    engine::Ref<engine::CanvasGroup> FadeGroup;
    engine::Material* Material = nullptr; // the element's own copy, owned by the element
    float LastAlpha = 1.0f;

    CanvasGroupAlphaReplicator() = default;
    // A copy finds its own group and material when it starts.
    CanvasGroupAlphaReplicator(const CanvasGroupAlphaReplicator& other) : ComponentT(other) {}

    void Start() override;
    void LateUpdate() override;

  private:
    void Write(float alpha);

    engine::Ref<engine::Graphic> m_Graphic;
};
