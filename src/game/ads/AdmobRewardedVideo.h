#pragma once
// A rewarded-video placement: keeps one rewarded ad loaded (retrying failures without limit), shows it on
// request and grants the reward only when the SDK has reported it earned, at the latest half a second of game
// time after the ad closed. The close time is shared with the interstitials' cooldown.
#include <memory>
#include <string>

#include "AdmobPlatform.h"
#include "RewardedVideoEvent.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "services/ads/RewardedAd.h"

class AdmobRewardedVideo : public engine::ComponentT<AdmobRewardedVideo> {
  public:
    std::string m_Alias;
    AdmobPlatform m_AdUnitId;
    float m_TimeToTryAgain = 5;
    RewardedVideoEvent m_OnRewarded;
    bool m_SimulateAdsFailedToLoad = false; // kept for the settings; nothing reads it

    engine::Event<> OnAdOpening;
    engine::Event<> OnAdClosed;
    engine::Event<> OnAdRewarded; // before m_OnRewarded

    const std::string& AdUnitID() const { return m_AdUnitId.Android(); }
    // Shared by every rewarded placement: the last close, or when a placement started.
    static const engine::LocalDateTime& LastTimeShow() { return s_LastTimeShow; }
    const std::string& Alias() const { return m_Alias; }
    bool IsPlaying() const { return m_IsPlaying; }
    bool CanGiveReward() const { return m_CanGiveReward; }
    // The ad exists and is loaded; no cooldown applies to rewarded videos.
    bool IsReady() const { return _rewardBasedVideo && _rewardBasedVideo->IsLoaded(); }
    // The placement's ad (tests).
    const std::shared_ptr<ads::RewardedAd>& RewardBasedVideo() const { return _rewardBasedVideo; }

    void Request();
    void Show();
    void GiveReward();

    void Start() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override { m_OnRewarded.Remap(map); }

    // Forgets the shared close time (tests).
    static void ResetStatics();

  private:
    engine::Routine StartUp();
    engine::Routine WaitAndTryRequestAgain();
    engine::Routine TryToGiveReward();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const ads::AdFailedToLoadEventArgs* args);
    void HandleOnAdOpening();
    void HandleOnAdClosed();
    void HandleUserEarnedReward(const ads::Reward& reward);

    std::shared_ptr<ads::RewardedAd> _rewardBasedVideo;
    bool m_IsPlaying = false;
    bool m_CanGiveReward = false;
    static engine::LocalDateTime s_LastTimeShow;
};
