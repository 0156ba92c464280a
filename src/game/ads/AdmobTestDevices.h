#pragma once
// The test devices registered with the ads SDK when test devices are on (settings asset "AdmobTestDevices").
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "TestDeviceNamexID.h"

class AdmobTestDevices {
  public:
    static constexpr const char* c_AssetName = "AdmobTestDevices";

    std::vector<TestDeviceNamexID> m_TestDevices;

    // Never null; a missing asset gives an empty list and is looked for again.
    static const AdmobTestDevices* Instance();
    // The device ids in list order, built on first use and then returned unchanged for the process.
    static const std::vector<std::string>& TestDevices();

    static std::unique_ptr<AdmobTestDevices> FromJson(const nlohmann::json& json);
    // Forgets the asset and the built id list (tests).
    static void Reset();

  private:
    static std::unique_ptr<AdmobTestDevices> m_Instance;
    static std::optional<std::vector<std::string>> _testDevicesID;
};
