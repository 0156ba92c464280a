#pragma once
// Counts every change that can alter pixels: element change hooks (GameObject::MarkChanged), material
// properties and texture writes, which have no single element to mark. A renderer whose count has not moved
// since its last frame has nothing to redraw and does no work at all (see docs/engine.md, "Damage").
#include <cstdint>

namespace engine {

class VisualChanges {
  public:
    static void Note() { ++s_Count; }
    static uint64_t Count() { return s_Count; }

  private:
    static inline uint64_t s_Count = 0;
};

} // namespace engine
