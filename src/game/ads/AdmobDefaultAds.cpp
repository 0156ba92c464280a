/*
 * Loads the test ad unit ids from their settings asset and caches them in _instance. FromJson
 * splits the object into its two platform parts and lets AdmobDefaultAdsPlatform read each one.
 */
#include "AdmobDefaultAds.h"

#include <nlohmann/json.hpp>

#include "engine/Resources.h"

std::unique_ptr<AdmobDefaultAds> AdmobDefaultAds::_instance;

const AdmobDefaultAds* AdmobDefaultAds::Instance() {
    if (!_instance)
        if (auto json = engine::Resources::LoadSettings(c_AssetName)) _instance = FromJson(*json);
    if (_instance) return _instance.get();
    static const AdmobDefaultAds empty; // not kept: the next call looks again
    return &empty;
}

std::unique_ptr<AdmobDefaultAds> AdmobDefaultAds::FromJson(const nlohmann::json& json) {
    auto ads = std::make_unique<AdmobDefaultAds>();
    // Static because the lambda returns a reference, which must outlive the call. The key is
    // checked first because the const operator[] of the JSON library requires it to exist.
    static const nlohmann::json none = nlohmann::json::object();
    auto part = [&](const char* key) -> const nlohmann::json& {
        return json.is_object() && json.contains(key) ? json[key] : none;
    };
    ads->m_AndroidAds = AdmobDefaultAdsPlatform::FromJson(part("m_AndroidAds"), c_AssetName);
    ads->m_iOSAds = AdmobDefaultAdsPlatform::FromJson(part("m_iOSAds"), c_AssetName);
    return ads;
}

void AdmobDefaultAds::Reset() {
    _instance.reset();
}
