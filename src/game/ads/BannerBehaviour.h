#pragma once
// Placed in a scene: when it starts, sets the wanted visibility of the first ready banner of the registry
// (for example visible in the menu, hidden during a round). With no ready banner it changes nothing.
#include "AdmobBanner.h"
#include "engine/Object.h"

class BannerBehaviour : public engine::ComponentT<BannerBehaviour> {
  public:
    AdmobBanner::State m_NewState = AdmobBanner::State::Visible;

    void Start() override { ChangeState(m_NewState); }
    void ChangeState(AdmobBanner::State state);
};
