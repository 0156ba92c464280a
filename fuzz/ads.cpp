// The ad settings assets (AdmobConfig, AdmobController, AdmobDefaultAds, AdmobTestDevices, AdsStandIn):
// one JSON text read as each of them, the placements through the registry template the game builds.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "FuzzSupport.h"
#include "ads/AdmobConfig.h"
#include "ads/AdmobController.h"
#include "ads/AdmobDefaultAds.h"
#include "ads/AdmobTestDevices.h"
#include "ads/AdsStartup.h"
#include "engine/Resources.h"
#include "services/ads/StandInAdsSettings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_discarded()) {
        (void)AdmobConfig::FromJson(json);
        (void)AdmobDefaultAds::FromJson(json);
        (void)AdmobTestDevices::FromJson(json);
        (void)ads::StandInAdsSettings::FromJson(json);
    }

    const auto& root = fuzzsupport::ScratchDir();
    fuzzsupport::WriteFile(root / "settings" / "AdmobController.json", text);
    engine::Resources::SetAssetsRoot(root);
    RegisterAdmobControllerTemplate();
    (void)engine::Resources::LoadTemplate(AdmobController::c_TemplateName);
    engine::Resources::Clear();
    ResetAdsForTests();
    return 0;
}
