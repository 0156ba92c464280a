#pragma once
// One tile of the end-screen puzzle: the piece's thumbnail under a patterned cover. A completed piece shows
// its thumbnail; a piece not yet completed stays covered; the piece that this round completed for the first
// time uncovers itself (0.8 s, then a 1 s dissolve driven by the cover material's uncover property).
#include <memory>

#include "GameEffects.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Image;
}
class PieceData;

class EndScreenPieceItem : public engine::ComponentT<EndScreenPieceItem> {
  public:
    static constexpr const char* c_UncoverProperty = GameEffects::c_UncoverProperty;
    static constexpr float c_UncoverDelay = 0.8f;
    static constexpr float c_UncoverDuration = 1.0f;

    // Raised when the uncovering has ended.
    engine::Event<> OnFinishAnimating;

    // Set in the template: the cover, whose material drives the uncovering (1 = uncovered).
    engine::Ref<engine::Image> m_Cover;

    engine::Image* Thumbnail() const { return m_Thumbnail.Get(); }
    bool IsAnimating() const { return m_IsAnimating; }
    ::PieceData* PieceData() const { return m_PieceData; }

    // Shows the piece: its thumbnail, and the cover as its completion asks (see the top of this file).
    void SetData(::PieceData* pieceData);
    // Fades the thumbnail out over duration seconds.
    void HideThumbnail(float duration);

    // A tile copied from the template points at its own cover.
    void RemapReferences(const engine::CloneMap& map) override { m_Cover.Remap(map); }

  private:
    engine::Routine ShowNewPiece();
    engine::Routine FadeThumbnail(float duration);
    void SetCoverShown(bool shown);

    engine::Ref<engine::Image> m_Thumbnail;
    bool m_IsAnimating = false;
    ::PieceData* m_PieceData = nullptr;
};
