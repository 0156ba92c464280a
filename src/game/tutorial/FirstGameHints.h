#pragma once
// The objects of the first-game hints in the game scene, for the game scene's builder: a TutorialController
// with its explanation (shown while the first picture is memorised) and its drawing hint (a pointing hand
// over the picture and a line of text), both hidden until the controller shows them. Nothing of it takes
// touches, so the drawing underneath is never blocked.
//
//   "FirstGameHints" (TutorialController), stretched over its parent
//     "FirstExplanation"   panel at the bottom of the screen: "Remember this shape!"
//     "DrawingHint"        hand over the picture's centre, "Now draw it from memory!" above the picture
namespace engine {
class GameObject;
}
class TutorialController;

// parent: the game scene's canvas root; call before the round controller is created, like the HUD.
TutorialController* BuildFirstGameHints(engine::GameObject* parent);
