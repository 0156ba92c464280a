#pragma once
// Wiring of the advertising into the runner.
#include <string>

// Registers the registry template "AdmobController" (built from the settings asset "AdmobController") and
// AdmobController::Create as a start-up operation. Call once before World::Boot, after
// Resources::SetAssetsRoot (which forgets templates registered earlier; the start-up operation registers
// the template again if it has been forgotten).
void RegisterAdsStartup();
// The registry template alone.
void RegisterAdmobControllerTemplate();

// The runner's ads SDK stand-in options, name with or without the leading "--":
//   --ads-fill P               share of loads that succeed, 0 to 1
//   --ads-latency SECONDS      game time from a load to its result (0 or more)
//   --ads-fail-message TEXT    message of the failed loads' error
//   --ads-reward-delay SECONDS when the reward is reported: 0 before the close, > 0 after it, negative never
//   --ads-seed N               seed of the fill decisions
// Returns false for another name or a value out of range (nothing is changed then).
bool ParseAdsOption(const std::string& name, const std::string& value);
// Whether ParseAdsOption knows this name (for the runner's "needs a value" messages).
bool IsAdsOption(const std::string& name);
// Lines for the runner's --help.
const char* AdsOptionsHelp();

// Forgets every ad setting, placement static and stand-in state (tests).
void ResetAdsForTests();
