/*
 * Create builds the view and then its SDK ad, whose sink posts each callback to the main thread,
 * where Handle turns it into an event. LoadAd, Show and Hide go straight to the SDK ad and do
 * nothing once Destroy has dropped it. Nothing here tracks whether a load has finished.
 */
#include "services/ads/BannerView.h"

#include "services/ads/MobileAds.h"

namespace ads {

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : m_AdUnitId(std::move(adUnitId)), m_Size(size), m_Position(position) {}

BannerView::~BannerView() = default;

std::shared_ptr<BannerView> BannerView::Create(const std::string& adUnitId, AdSize size,
                                               AdPosition position) {
    std::shared_ptr<BannerView> view(new BannerView(adUnitId, size, position));
    // The SDK ad that the view owns may keep the sink, so a strong pointer in it would form a
    // cycle and the view would never be freed.
    std::weak_ptr<BannerView> weak = view;
    view->m_Impl = MobileAds::Sdk().CreateBannerView(adUnitId, size, position, [weak](const AdCallback& cb) {
        MobileAds::RunOnMainThread([weak, cb] {
            if (auto self = weak.lock()) self->Handle(cb); // kept alive while its handlers run
        });
    });
    return view;
}

void BannerView::LoadAd(const AdRequest& request) {
    if (m_Impl) m_Impl->Load(request);
}

void BannerView::Show() {
    if (m_Impl) m_Impl->Show();
}

void BannerView::Hide() {
    if (m_Impl) m_Impl->Hide();
}

void BannerView::Destroy() {
    m_Destroyed = true;
    m_Impl.reset();
}

void BannerView::Handle(const AdCallback& cb) {
    // A callback posted before Destroy can still be waiting in the main-thread queue; this drops
    // it.
    if (m_Destroyed) return;
    switch (cb.kind) {
    case AdCallback::Kind::Loaded:
        OnAdLoaded.Invoke();
        break;
    case AdCallback::Kind::FailedToLoad:
        // Handlers must accept null. Otherwise the pointer leads into cb and holds only during the
        // call, so copy what has to last.
        OnAdFailedToLoad.Invoke(cb.hasArgs ? &cb.failure : nullptr);
        break;
    default:
        break;
    }
}

} // namespace ads
