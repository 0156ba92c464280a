#pragma once
// A banner view: created for an ad unit id, a size and a screen position; it shows itself at its position
// once loaded. Show and Hide change only its visibility; Destroy removes it. Callbacks run on the main
// thread.
#include <memory>
#include <string>

#include "engine/Event.h"
#include "services/ads/AdsSdk.h"

namespace ads {

class BannerView {
  public:
    static std::shared_ptr<BannerView> Create(const std::string& adUnitId, AdSize size, AdPosition position);
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;
    ~BannerView();

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();
    bool IsDestroyed() const { return m_Destroyed; }

    const std::string& AdUnitId() const { return m_AdUnitId; }
    AdSize Size() const { return m_Size; }
    AdPosition Position() const { return m_Position; }

    engine::Event<> OnAdLoaded;
    engine::Event<const AdFailedToLoadEventArgs*> OnAdFailedToLoad;

  private:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    void Handle(const AdCallback& callback);

    std::string m_AdUnitId;
    AdSize m_Size;
    AdPosition m_Position;
    std::unique_ptr<AdsSdkAd> m_Impl;
    bool m_Destroyed = false;
};

} // namespace ads
