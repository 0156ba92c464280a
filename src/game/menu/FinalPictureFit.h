#pragma once
// The holder between a final-picture root and the picture cloned into it. The pictures' "Happy_End"
// animation writes the picture's own scale, so the scale that fits the picture to the tiles goes on this
// holder: the animation then plays at the fitted size instead of snapping the picture back to scale 1.
namespace engine {
class GameObject;
}

// The holder under root (made on first use, centred in root, scale 1 until the caller sets it).
engine::GameObject* FinalPictureFit(engine::GameObject* root);
