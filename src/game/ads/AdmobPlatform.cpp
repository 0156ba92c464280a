/*
 * Reads a placement's two ad unit ids from JSON, passing an empty string as each fallback.
 */
#include "AdmobPlatform.h"

#include "AdsJson.h"

AdmobPlatform AdmobPlatform::FromJson(const nlohmann::json& json, const std::string& asset) {
    AdmobPlatform p;
    p.m_Android = adsjson::String(json, "m_Android", "", asset);
    p.m_iOS = adsjson::String(json, "m_iOS", "", asset);
    return p;
}
