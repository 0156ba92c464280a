#pragma once
// The ad unit id of one placement per platform. The Android build uses the Android id.
#include <nlohmann/json_fwd.hpp>
#include <string>

class AdmobPlatform {
  public:
    std::string m_Android;
    std::string m_iOS;

    const std::string& Android() const { return m_Android; }
    const std::string& iOS() const { return m_iOS; }
    // The Android id.
    const std::string& ToString() const { return m_Android; }

    // {"m_Android": "...", "m_iOS": "..."}; asset names the settings asset in error lines.
    static AdmobPlatform FromJson(const nlohmann::json& json, const std::string& asset);
};
