#pragma once
// Plain values exchanged with the mobile ads SDK: request configuration, initialisation status, requests,
// errors, rewards, sizes and screen positions.
#include <optional>
#include <string>
#include <vector>

namespace ads {

enum class TagForChildDirectedTreatment { Unspecified = -1, False = 0, True = 1 };

enum class MaxAdContentRating { Unspecified, G, PG, T, MA };

// Applied once, before initialisation.
struct RequestConfiguration {
    TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
    std::vector<std::string> testDeviceIds;
    MaxAdContentRating maxAdContentRating = MaxAdContentRating::Unspecified;
};

enum class AdapterState { NotReady, Ready };

// One mediation adapter as the SDK reports it when initialisation completes.
struct AdapterStatus {
    std::string className;
    AdapterState state = AdapterState::NotReady;
    int latency = 0; // start-up latency, milliseconds
    std::string description;
};

struct InitializationStatus {
    std::vector<AdapterStatus> adapters;
};

// An ad request. The game sends empty ones (no keywords, no extras), built anew for every load.
struct AdRequest {};

struct LoadAdError {
    int code = 0;
    std::string domain;
    std::string message;

    const std::string& GetMessage() const { return message; }
    // "Code: 3, Domain: ..., Message: No fill."
    std::string ToString() const;
};

// Arguments of a failed load; the error may be absent.
struct AdFailedToLoadEventArgs {
    std::optional<LoadAdError> loadAdError;
};

struct Reward {
    std::string type;
    double amount = 0;
};

struct AdSize {
    int width = 320;
    int height = 50;
    // The standard banner.
    static constexpr AdSize Banner() { return {320, 50}; }
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

const char* ToString(AdapterState state);
const char* ToString(AdPosition position);
const char* ToString(MaxAdContentRating rating);

} // namespace ads
