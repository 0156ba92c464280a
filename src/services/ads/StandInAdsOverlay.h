#pragma once
// The top-level object "AdsStandIn" that carries the stand-in's placeholders. It survives scene loads, moves
// itself behind the other top-level objects after every scene load (so it is drawn last and takes touches
// first), and runs the stand-in once a frame.
#include <functional>
#include <string>

#include "engine/Object.h"
#include "services/ads/AdTypes.h"

namespace ads {

class StandInAdsOverlay : public engine::ComponentT<StandInAdsOverlay> {
  public:
    static constexpr const char* c_ObjectName = "AdsStandIn";
    static constexpr const char* c_CloseButtonName = "AdCloseButton";
    static constexpr const char* c_CountdownName = "AdCountdown";

    // Finds or creates the overlay object.
    static StandInAdsOverlay* Ensure();
    // The overlay if it exists; nullptr otherwise.
    static StandInAdsOverlay* Existing();

    // A banner placeholder of size x scale canvas units at its position.
    engine::GameObject* BuildBanner(const std::string& adUnitId, AdSize size, AdPosition position,
                                    float scale);
    // A full-screen placeholder over everything, with the close button calling onClose.
    engine::GameObject* BuildFullScreen(const std::string& adUnitId, bool rewarded,
                                        std::function<void()> onClose);
    static void SetCountdown(engine::GameObject* fullScreen, const std::string& text);

    // Makes the overlay the last top-level object.
    void BringToFront();

    void Awake() override;
    void Update() override;
    double NextWake() const override;
    void OnDestroy() override;

  private:
    void OnSceneChanged(int oldIndex, int newIndex);
};

} // namespace ads
