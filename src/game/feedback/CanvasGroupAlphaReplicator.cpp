/*
 * Copies the alpha of a CanvasGroup into a float property of the graphic's own material. Start
 * finds the group and the graphic and writes the first value; LateUpdate then writes only when the
 * alpha has changed.
 */
#include "feedback/CanvasGroupAlphaReplicator.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Material.h"

void CanvasGroupAlphaReplicator::Start() {
    FadeGroup = gameObject()->GetComponentInParent<engine::CanvasGroup>();
    m_Graphic = GetComponent<engine::Graphic>();
    engine::Graphic* graphic = m_Graphic.Get();
    if (!graphic) return;
    Material = graphic->material();
    if (engine::CanvasGroup* group = FadeGroup.Get()) {
        LastAlpha = group->alpha();
        Write(LastAlpha);
    }
}

void CanvasGroupAlphaReplicator::LateUpdate() {
    engine::CanvasGroup* group = FadeGroup.Get();
    // Exact comparison is enough here, because LastAlpha is a copy of an earlier reading and not a
    // computed value.
    if (!group || group->alpha() == LastAlpha) return;
    LastAlpha = group->alpha();
    Write(LastAlpha);
}

void CanvasGroupAlphaReplicator::Write(float alpha) {
    engine::Graphic* graphic = m_Graphic.Get();
    if (!graphic) return;
    // Someone gave the element another material: its copy went with the old one, so take a new copy.
    if (!graphic->HasOwnMaterial() || graphic->RenderMaterial() != Material) Material = graphic->material();
    Material->SetFloat(c_AlphaProperty, alpha);
}
