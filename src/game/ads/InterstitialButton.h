#pragma once
// On a button: a click shows an interstitial if one is ready and calls OnClose when it closes, or calls
// OnClose at once when none is ready. Adds a button to its object when there is none.
#include "engine/Object.h"
#include "engine/ui/UiEvent.h"

class InterstitialButton : public engine::ComponentT<InterstitialButton> {
  public:
    engine::UiEvent<> OnClose;

    void Show();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const engine::CloneMap& map) override { OnClose.Remap(map); }
};
