/*
 * Passes the engine pointers to three static Create functions, so the objects are made when the
 * engine runs the operations and not here.
 */
#include "utils/ServiceStartup.h"

#include "engine/World.h"
#include "utils/FacebookInitializer.h"
#include "utils/GameAnalyticsInitializer.h"
#include "utils/InAppReview.h"

void RegisterServiceStartup() {
    engine::SceneManager::RegisterStartupOperation(&GameAnalyticsInitializer::Create);
    engine::SceneManager::RegisterStartupOperation(&InAppReview::Create);
    engine::SceneManager::RegisterStartupOperation(&FacebookInitializer::Create);
}
