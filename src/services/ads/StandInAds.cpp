/*
 * Simulates an ads SDK on game time with placeholder views. Creating an ad makes a record shared
 * by the handle given to the game, the list of ads and the closures queued for it. Load and
 * Initialize queue their results with Schedule; the overlay calls Tick once a frame, which runs
 * the due ones on the main thread, and Deliver passes callbacks to the record's sink, through a
 * worker thread if so configured. Full-screen ads share one slot, which Show fills and
 * CloseFullScreen empties. All of this lives in State, which Reset replaces as a whole.
 */
#include "services/ads/StandInAds.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include "engine/Format.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "services/ads/AdsWorkerThread.h"
#include "services/ads/StandInAdsOverlay.h"

namespace ads {

// Queued closures and the full-screen slot can hold a record after its handle is gone, so
// destroyed, not the record's lifetime, tells them that the ad is over.
struct StandInAds::AdRecord {
    enum class Kind { Banner, Interstitial, Rewarded };
    Kind kind = Kind::Banner;
    std::string adUnitId;
    AdCallbackSink sink;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    bool destroyed = false;
    bool loaded = false;                  // inside the SDK; the game learns it through the loaded callback
    bool visible = true;                  // banners show themselves once loaded unless hidden
    engine::Ref<engine::GameObject> view; // banner placeholder
};

namespace {

using AdRecord = StandInAds::AdRecord;

// What the game holds: destroying it destroys the ad.
class StandInAd final : public AdsSdkAd {
  public:
    explicit StandInAd(std::shared_ptr<AdRecord> ad) : m_Ad(std::move(ad)) {}
    ~StandInAd() override { StandInAds::Instance().Destroy(m_Ad); }
    void Load(const AdRequest&) override { StandInAds::Instance().Load(m_Ad); }
    void Show() override { StandInAds::Instance().Show(m_Ad); }
    void Hide() override { StandInAds::Instance().Hide(m_Ad); }

  private:
    std::shared_ptr<AdRecord> m_Ad;
};

struct Pending {
    double due = 0;
    long long frame = 0; // the frame it was scheduled in: results never arrive in that frame
    uint64_t seq = 0;
    std::function<void()> run;
};

// Values set from code, kept apart from the loaded settings so that Apply can write them over a
// freshly read asset; an empty optional leaves the asset's value.
struct Overrides {
    std::optional<double> fillRate;
    std::optional<float> latency, rewardDelay, rewardedDuration, initLatency;
    std::optional<std::string> failMessage;
    std::optional<uint32_t> seed;
    std::optional<bool> worker;
};

struct FullScreen {
    std::shared_ptr<AdRecord> ad;
    engine::Ref<engine::GameObject> view;
    double shownAt = 0;
    bool earned = false;
};

} // namespace

struct StandInAds::State {
    bool settingsLoaded = false;
    StandInAdsSettings settings;
    Overrides overrides;
    std::mt19937 rng{1};
    RequestConfiguration configuration;
    int initializeCount = 0;
    int loadCount = 0;
    std::vector<std::shared_ptr<AdRecord>> ads;
    std::vector<Pending> pending;
    uint64_t nextSeq = 0;
    std::optional<FullScreen> fullScreen;
    // The seconds last written to the label; -1 matches no countdown value, as those start at 1,
    // so the first update writes the text.
    int lastCountdown = -1;
#ifndef __EMSCRIPTEN__
    std::unique_ptr<AdsWorkerThread> worker;
#endif

    // Runs after the asset is read and after each setter, so a value set before the first read is
    // not lost to it. rewardDelay is not clamped because its negative values mean no reward.
    void Apply() {
        auto& s = settings;
        auto& o = overrides;
        if (o.fillRate) s.fillRate = std::clamp(*o.fillRate, 0.0, 1.0);
        if (o.latency) s.latency = std::max(*o.latency, 0.f);
        if (o.rewardDelay) s.rewardDelay = *o.rewardDelay;
        if (o.rewardedDuration) s.rewardedDuration = std::max(*o.rewardedDuration, 0.f);
        if (o.initLatency) s.initLatency = std::max(*o.initLatency, 0.f);
        if (o.failMessage) s.failMessage = *o.failMessage;
        if (o.seed) s.seed = *o.seed;
        if (o.worker) s.deliverOnWorkerThread = *o.worker;
    }

    // Reads the asset on first use. The seeding comes after Apply so that a seed set from code
    // wins over the asset's.
    const StandInAdsSettings& Settings() {
        if (!settingsLoaded) {
            settingsLoaded = true;
            auto json = engine::Resources::LoadSettings(StandInAdsSettings::c_AssetName);
            settings = json ? StandInAdsSettings::FromJson(*json) : StandInAdsSettings{};
            Apply();
            rng.seed(settings.seed);
        }
        return settings;
    }

    // Due times are game time. With latency 0.5 and a call at 10.0 in frame 100, the result is due
    // at 10.5 and runs in the first later frame whose time has reached that; with delay 0 it still
    // waits for frame 101.
    void Schedule(float delay, std::function<void()> run) {
        pending.push_back({engine::Time::timeAsDouble() + std::max(delay, 0.f), engine::Time::frameCount(),
                           ++nextSeq, std::move(run)});
    }

    // Runs a delivery here or, in the worker mode, on the worker thread.
    void Hand(std::function<void()> fn) {
#ifndef __EMSCRIPTEN__
        if (Settings().deliverOnWorkerThread) {
            if (!worker) worker = std::make_unique<AdsWorkerThread>();
            worker->Push(std::move(fn));
            return;
        }
#endif
        fn();
    }

    // Hands a callback to the game.
    void Deliver(const std::shared_ptr<AdRecord>& ad, const AdCallback& callback) {
        // Checked at hand-over time. The closure copies the sink and the callback, so once handed
        // over it no longer needs the record.
        if (ad->destroyed || !ad->sink) return;
        Hand([sink = ad->sink, callback] { sink(callback); });
    }

    AdCallback RewardCallback() {
        AdCallback reward;
        reward.kind = AdCallback::Kind::EarnedReward;
        reward.reward = {Settings().rewardType, Settings().rewardAmount};
        return reward;
    }

    // The rewarded countdown; watched to the end, the reward is earned.
    void UpdateCountdown() {
        if (!fullScreen || fullScreen->ad->kind != AdRecord::Kind::Rewarded || fullScreen->earned) return;
        FullScreen& fs = *fullScreen;
        // With a duration of 5 and shownAt 10.0, at 11.2 there are 3.8 seconds left and the label
        // says 4; at 15.0 nothing is left and the reward is earned.
        const double left = Settings().rewardedDuration - (engine::Time::timeAsDouble() - fs.shownAt);
        if (left > 0) {
            int seconds = int(std::ceil(left));
            if (seconds != lastCountdown) {
                lastCountdown = seconds;
                StandInAdsOverlay::SetCountdown(fs.view.Get(), engine::Format("Reward in {0}", seconds));
            }
            return;
        }
        // Makes later updates return at the top, so the reward goes out once. A close before this
        // point brings no reward.
        fs.earned = true;
        StandInAdsOverlay::SetCountdown(fs.view.Get(), "Reward earned");
        // Delay 0 reports the reward here, before the close; a positive delay is left to
        // CloseFullScreen, and a negative one matches neither.
        if (Settings().rewardDelay == 0) Deliver(fs.ad, RewardCallback());
    }

    // Works out visibility from the three flags, so load, show and hide may come in any order: a
    // banner hidden before its load finishes stays hidden until Show.
    void RefreshBanner(const std::shared_ptr<AdRecord>& ad) {
        engine::GameObject* view = ad->view.Get();
        if (!view) return;
        bool show = ad->loaded && ad->visible && !ad->destroyed;
        if (view->ActiveSelf() == show) return;
        view->SetActive(show);
        if (show) {
            if (auto* overlay = StandInAdsOverlay::Existing()) overlay->BringToFront();
            // A full-screen ad stays above the banner.
            if (fullScreen)
                if (auto* fs = fullScreen->view.Get()) fs->SetAsLastSibling();
        }
    }
};

StandInAds& StandInAds::Instance() {
    // Never destroyed: ads held by objects that outlive main still find it at exit.
    static StandInAds* s_Instance = new StandInAds();
    return *s_Instance;
}

StandInAds::StandInAds() : m(std::make_unique<State>()) {}
StandInAds::~StandInAds() = default;

const StandInAdsSettings& StandInAds::Settings() {
    return m->Settings();
}

void StandInAds::SetFillRate(double share) {
    // std::clamp lets a NaN through, and a draw compared with NaN would fail each load, so
    // non-finite shares become 1.
    m->overrides.fillRate = std::isfinite(share) ? share : 1.0;
    m->Apply();
}
void StandInAds::SetLatency(float seconds) {
    m->overrides.latency = std::isfinite(seconds) ? seconds : 0.f;
    m->Apply();
}
void StandInAds::SetFailMessage(const std::string& message) {
    m->overrides.failMessage = message;
    m->Apply();
}
void StandInAds::SetRewardDelay(float seconds) {
    m->overrides.rewardDelay = std::isfinite(seconds) ? seconds : -1.f;
    m->Apply();
}
void StandInAds::SetRewardedDuration(float seconds) {
    m->overrides.rewardedDuration = std::isfinite(seconds) ? seconds : 0.f;
    m->Apply();
}
void StandInAds::SetInitLatency(float seconds) {
    m->overrides.initLatency = std::isfinite(seconds) ? seconds : 0.f;
    m->Apply();
}
void StandInAds::SetSeed(uint32_t seed) {
    m->overrides.seed = seed;
    m->Apply();
    // Apply just stores the seed; reseeding here restarts the sequence of fills at once.
    m->rng.seed(seed);
}
void StandInAds::SetDeliverOnWorkerThread(bool on) {
    m->overrides.worker = on;
    m->Apply();
}

const RequestConfiguration& StandInAds::AppliedConfiguration() const {
    return m->configuration;
}
int StandInAds::InitializeCount() const {
    return m->initializeCount;
}
int StandInAds::LoadCount() const {
    return m->loadCount;
}

bool StandInAds::IsShowingFullScreen() const {
    return m->fullScreen.has_value();
}

engine::GameObject* StandInAds::FullScreenObject() const {
    return m->fullScreen ? m->fullScreen->view.Get() : nullptr;
}

std::vector<engine::GameObject*> StandInAds::BannerObjects() const {
    std::vector<engine::GameObject*> out;
    for (auto& ad : m->ads)
        if (ad->kind == AdRecord::Kind::Banner && !ad->destroyed)
            if (auto* v = ad->view.Get()) out.push_back(v);
    return out;
}

std::thread::id StandInAds::WorkerThreadId() const {
#ifndef __EMSCRIPTEN__
    if (m->worker) return m->worker->Id();
#endif
    return {};
}

void StandInAds::Reset() {
#ifndef __EMSCRIPTEN__
    m->worker.reset(); // joins
#endif
    if (m->fullScreen)
        if (auto* v = m->fullScreen->view.Get()) engine::Object::Destroy(v);
    for (auto& ad : m->ads) {
        // Handles the game still holds keep their records; the flag turns their later Load, Show
        // and Hide calls into no-ops.
        ad->destroyed = true;
        if (auto* v = ad->view.Get()) engine::Object::Destroy(v);
    }
    m = std::make_unique<State>();
}

void StandInAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
    m->configuration = configuration;
}

void StandInAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    ++m->initializeCount;
    StandInAdsOverlay::Ensure();
    InitializationStatus status;
    status.adapters = Settings().adapters;
    // The outer closure runs in Tick on the main thread; the inner one may move to the worker and
    // so carries its own copies of onComplete and status.
    m->Schedule(Settings().initLatency, [this, onComplete = std::move(onComplete), status] {
        m->Hand([onComplete, status] { onComplete(status); });
    });
}

std::unique_ptr<AdsSdkAd> StandInAds::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                       AdPosition position, AdCallbackSink sink) {
    auto ad = std::make_shared<AdRecord>();
    ad->kind = AdRecord::Kind::Banner;
    ad->adUnitId = adUnitId;
    ad->size = size;
    ad->position = position;
    ad->sink = std::move(sink);
    if (auto* overlay = StandInAdsOverlay::Ensure()) {
        engine::GameObject* view = overlay->BuildBanner(adUnitId, size, position, Settings().bannerScale);
        view->SetActive(false); // until loaded
        ad->view = view;
        if (m->fullScreen)
            if (auto* fs = m->fullScreen->view.Get()) fs->SetAsLastSibling();
    }
    m->ads.push_back(ad);
    return std::make_unique<StandInAd>(ad);
}

std::unique_ptr<AdsSdkAd> StandInAds::CreateInterstitial(const std::string& adUnitId, AdCallbackSink sink) {
    auto ad = std::make_shared<AdRecord>();
    ad->kind = AdRecord::Kind::Interstitial;
    ad->adUnitId = adUnitId;
    ad->sink = std::move(sink);
    m->ads.push_back(ad);
    return std::make_unique<StandInAd>(ad);
}

std::unique_ptr<AdsSdkAd> StandInAds::CreateRewarded(const std::string& adUnitId, AdCallbackSink sink) {
    auto ad = std::make_shared<AdRecord>();
    ad->kind = AdRecord::Kind::Rewarded;
    ad->adUnitId = adUnitId;
    ad->sink = std::move(sink);
    m->ads.push_back(ad);
    return std::make_unique<StandInAd>(ad);
}

void StandInAds::Load(const std::shared_ptr<AdRecord>& ad) {
    if (ad->destroyed) return;
    ++m->loadCount;
    StandInAdsOverlay::Ensure(); // the overlay's update delivers the result
    // Fetched before the draw because the first call to Settings seeds rng.
    const StandInAdsSettings& s = Settings();
    // One draw per load, so a seed gives the same sequence of fills and failures.
    bool fill = std::uniform_real_distribution<double>(0.0, 1.0)(m->rng) < s.fillRate;
    // The outcome and error are fixed now and delivered later, so settings changed in between
    // affect later loads alone. Draws come from [0, 1): a fillRate of 1 fills them all, 0 none.
    AdCallback result;
    if (fill) {
        result.kind = AdCallback::Kind::Loaded;
    } else {
        result.kind = AdCallback::Kind::FailedToLoad;
        result.failure.loadAdError = LoadAdError{s.failCode, s.failDomain, s.failMessage};
    }
    m->Schedule(s.latency, [this, ad, result] {
        if (ad->destroyed) return;
        if (result.kind == AdCallback::Kind::Loaded) {
            // Set before Deliver, so a game that calls Show from its loaded callback finds the ad
            // ready. A failed load leaves the flag as it was.
            ad->loaded = true;
            if (ad->kind == AdRecord::Kind::Banner) m->RefreshBanner(ad);
        }
        m->Deliver(ad, result);
    });
}

void StandInAds::Show(const std::shared_ptr<AdRecord>& ad) {
    if (ad->destroyed) return;
    if (ad->kind == AdRecord::Kind::Banner) {
        ad->visible = true;
        m->RefreshBanner(ad);
        return;
    }
    // One full-screen ad at a time, and only a loaded one.
    if (!ad->loaded || m->fullScreen) return;
    auto* overlay = StandInAdsOverlay::Ensure();
    if (!overlay) return;
    // Uses the load up: another Show needs a new Load. It is cleared after the checks, so a
    // refused Show keeps the ad loaded and sends no callback.
    ad->loaded = false;
    const bool rewarded = ad->kind == AdRecord::Kind::Rewarded;
    FullScreen fs;
    fs.ad = ad;
    fs.shownAt = engine::Time::timeAsDouble();
    fs.view =
        overlay->BuildFullScreen(ad->adUnitId, rewarded, [] { StandInAds::Instance().CloseFullScreen(); });
    m->fullScreen = fs;
    m->lastCountdown = -1;
    overlay->BringToFront();
    m->UpdateCountdown(); // the countdown label from the first frame on
    AdCallback opening;
    opening.kind = AdCallback::Kind::Opening;
    m->Deliver(ad, opening);
}

void StandInAds::Hide(const std::shared_ptr<AdRecord>& ad) {
    if (ad->destroyed || ad->kind != AdRecord::Kind::Banner) return;
    ad->visible = false;
    m->RefreshBanner(ad);
}

void StandInAds::Destroy(const std::shared_ptr<AdRecord>& ad) {
    ad->destroyed = true;
    // view is set for banners alone; a full-screen placeholder belongs to the full-screen slot and
    // goes with CloseFullScreen or Reset.
    if (auto* v = ad->view.Get()) engine::Object::Destroy(v);
    ad->view.Reset();
    std::erase(m->ads, ad);
}

void StandInAds::CloseFullScreen() {
    if (!m->fullScreen) return;
    // The slot is copied and emptied before Closed goes out, so a callback that shows the next
    // loaded ad finds it free; a second close returns above.
    FullScreen fs = *m->fullScreen;
    m->fullScreen.reset();
    if (auto* v = fs.view.Get()) engine::Object::Destroy(v);
    AdCallback closed;
    closed.kind = AdCallback::Kind::Closed;
    m->Deliver(fs.ad, closed);
    const float delay = Settings().rewardDelay;
    // Closed at 20.0 with a delay of 2, the reward is due at 22.0; Deliver drops it if the ad has
    // been destroyed by then.
    if (fs.ad->kind == AdRecord::Kind::Rewarded && fs.earned && delay > 0)
        m->Schedule(delay, [this, ad = fs.ad, reward = m->RewardCallback()] { m->Deliver(ad, reward); });
}

double StandInAds::NextWake() const {
    // A rewarded countdown on screen ticks every frame.
    if (m->fullScreen && m->fullScreen->ad->kind == AdRecord::Kind::Rewarded && !m->fullScreen->earned)
        return 0;
    const double now = engine::Time::timeAsDouble();
    // Stays at c_NoWake while nothing is queued. At time 10, results due at 10.5 and 12 give 0.5;
    // an overdue one gives 0.
    double wake = engine::Component::c_NoWake;
    for (const Pending& p : m->pending) // the next frame is always a later one than p.frame
        wake = std::min(wake, std::max(0.0, p.due - now));
    return wake;
}

void StandInAds::Tick() {
    const double now = engine::Time::timeAsDouble();
    const long long frame = engine::Time::frameCount();
    // Due results, earliest first, in scheduling order among equals.
    std::vector<Pending> due;
    // Due entries are moved out before they run, because a callback may call Load and so add to
    // pending. Such a new entry has the current frame number and waits for a later Tick.
    for (size_t i = 0; i < m->pending.size();) {
        Pending& p = m->pending[i];
        if (p.frame < frame && p.due <= now + 1e-9) {
            due.push_back(std::move(p));
            // Erasing in place keeps scheduling order, which stable_sort then preserves for equal
            // due times.
            m->pending.erase(m->pending.begin() + long(i));
        } else {
            ++i;
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (auto& p : due)
        p.run();

    m->UpdateCountdown();
}

} // namespace ads
