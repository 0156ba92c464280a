#pragma once
// A full-screen interstitial ad. It reports itself loaded once its loaded callback has run (on the main
// thread), and not before; showing it uses it up. Callbacks run on the main thread.
#include <memory>
#include <string>

#include "services/ads/FullScreenAd.h"

namespace ads {

class InterstitialAd : public FullScreenAd {
  public:
    static std::shared_ptr<InterstitialAd> Create(const std::string& adUnitId);

  private:
    explicit InterstitialAd(std::string adUnitId) : FullScreenAd(std::move(adUnitId)) {}
};

} // namespace ads
