/*
 * Applies the launch options in dependency order and loads the first scene last. The content
 * folder is set before the catalogue is checked, and the store is opened before the stored
 * settings are applied.
 */
#include "GameBoot.h"

#include "ads/AdsStartup.h"
#include "data/CatalogValidator.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/EventSystem.h"
#include "menu/SettingsMenu.h"
#include "services/analytics/LocalAnalyticsSdk.h"
#include "utils/ServiceStartup.h"

bool BootGame(GameBootOptions& o) {
    engine::Resources::SetAssetsRoot(o.assets);
    engine::Log::SetDevelopmentBuild(o.dev);
    // Moves the backend out of the options, so the same options object cannot supply a store
    // twice.
    engine::Store::Open(std::move(o.store));
    SettingsMenu::ApplyStored();
    // Only the low 32 bits count: 4294967297 seeds like 1.
    if (o.seed >= 0) engine::Random::Seed(uint32_t(o.seed));
    engine::LocalDateTime t;
    // A clock text that does not parse is ignored, and the local clock is left as it was.
    if (!o.clock.empty() && engine::LocalDateTime::Parse(o.clock, t)) engine::Time::SetLocalClock(t);
    engine::Screen::SetSize(o.screenWidth, o.screenHeight);
    engine::Screen::SetSafeInsets(o.safeTop, o.safeBottom);

    // A catalogue that play would trip over gets the validator's messages and no scene.
    if (CatalogValidator::ReportFatalProblems()) {
        engine::Log::Error("The level catalogue is broken; run memodraw --validate for every problem.");
        return false;
    }
    services::LocalAnalyticsSdk::SetDataDir(o.analyticsDir);
    engine::EventSystem::Install();
    engine::UiRenderer::Install(o.renderInFrame);
    RegisterAdsStartup();
    RegisterServiceStartup();
    RegisterGame(o.game);
    engine::World::Boot(o.firstScene);
    return true;
}
