#pragma once
// A full-screen rewarded ad. It can be loaded again after it was shown or failed. It reports itself loaded
// once its loaded callback has run (on the main thread), and not before; showing it uses the load up.
// Callbacks run on the main thread.
#include <memory>
#include <string>

#include "engine/Event.h"
#include "services/ads/FullScreenAd.h"

namespace ads {

class RewardedAd : public FullScreenAd {
  public:
    static std::shared_ptr<RewardedAd> Create(const std::string& adUnitId);

    engine::Event<const Reward&> OnUserEarnedReward;

  private:
    explicit RewardedAd(std::string adUnitId) : FullScreenAd(std::move(adUnitId)) {}
    void HandleEarnedReward(const Reward& reward) override { OnUserEarnedReward.Invoke(reward); }
};

} // namespace ads
