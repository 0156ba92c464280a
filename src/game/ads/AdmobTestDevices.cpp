/*
 * Loads the test devices from their settings asset on first use and caches, separately, the plain
 * id list built from them; Reset clears both.
 */
#include "AdmobTestDevices.h"

#include <nlohmann/json.hpp>

#include "AdsJson.h"
#include "engine/Resources.h"

std::unique_ptr<AdmobTestDevices> AdmobTestDevices::m_Instance;
std::optional<std::vector<std::string>> AdmobTestDevices::_testDevicesID;

const AdmobTestDevices* AdmobTestDevices::Instance() {
    if (!m_Instance)
        if (auto json = engine::Resources::LoadSettings(c_AssetName)) m_Instance = FromJson(*json);
    if (m_Instance) return m_Instance.get();
    // The shared empty list is not stored in m_Instance, which is why a later call tries the asset
    // again.
    static const AdmobTestDevices empty;
    return &empty;
}

const std::vector<std::string>& AdmobTestDevices::TestDevices() {
    // The optional tells a list not yet built from one built empty, which is not built again.
    if (!_testDevicesID) {
        std::vector<std::string> ids;
        for (const auto& d : Instance()->m_TestDevices)
            ids.push_back(d.m_DeviceID);
        _testDevicesID = std::move(ids);
    }
    return *_testDevicesID;
}

std::unique_ptr<AdmobTestDevices> AdmobTestDevices::FromJson(const nlohmann::json& json) {
    auto devices = std::make_unique<AdmobTestDevices>();
    if (!json.is_object() || !json.contains("m_TestDevices")) return devices;
    const auto& list = json["m_TestDevices"];
    if (!list.is_array()) {
        adsjson::Report(c_AssetName, "m_TestDevices", "must be an array");
        return devices;
    }
    for (const auto& entry : list) {
        // An entry that is not an object still adds a device, with both strings empty.
        TestDeviceNamexID d;
        d.m_Alias = adsjson::String(entry, "m_Alias", "", c_AssetName);
        d.m_DeviceID = adsjson::String(entry, "m_DeviceID", "", c_AssetName);
        devices->m_TestDevices.push_back(std::move(d));
    }
    return devices;
}

void AdmobTestDevices::Reset() {
    m_Instance.reset();
    _testDevicesID.reset();
}
