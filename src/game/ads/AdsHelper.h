#pragma once
// The one ad call the rest of the game makes.
class AdsHelper {
  public:
    // Shows the first ready interstitial of the registry; nothing when none is ready, nor during the
    // onboarding when the ad settings say so.
    static void ShowInterstitial();
};
