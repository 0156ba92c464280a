#pragma once
// Notifications called when a rewarded video grants its reward; bound in the scene, copied with templates.
#include "engine/ui/UiEvent.h"

class RewardedVideoEvent : public engine::UiEvent<> {};
