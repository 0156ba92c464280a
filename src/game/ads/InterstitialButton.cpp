/*
 * Subscribes Show to the object's button while enabled; Show invokes OnClose either at once or
 * when the ad closes.
 */
#include "InterstitialButton.h"

#include "AdmobController.h"
#include "engine/ui/Button.h"

void InterstitialButton::Awake() {
    // OnEnable subscribes to this button, so it has to exist first.
    if (!GetComponent<engine::Button>()) gameObject()->AddComponent<engine::Button>();
}

void InterstitialButton::OnEnable() {
    if (auto* button = GetComponent<engine::Button>()) button->onClick.Add(this, &InterstitialButton::Show);
}

void InterstitialButton::OnDisable() {
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.Remove(this, &InterstitialButton::Show);
}

void InterstitialButton::Show() {
    AdmobController* registry = AdmobController::Instance();
    AdmobInterstitial* interstitial = registry ? registry->GetInterstitial() : nullptr;
    // Without a ready ad no close would ever come, so listeners are told at once.
    if (!interstitial || !interstitial->IsReady()) {
        OnClose.Invoke();
        return;
    }
    engine::Ref<InterstitialButton> self(this); // the button's scene may be gone when the ad closes
    interstitial->Show([self] {
        if (InterstitialButton* button = self.Get()) button->OnClose.Invoke();
    });
}
