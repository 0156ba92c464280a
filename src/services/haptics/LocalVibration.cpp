/*
 * Counts initialisations and pops in integers shared by all instances, while the choice to log
 * pops belongs to each instance.
 */
#include "services/haptics/LocalVibration.h"

#include "engine/Log.h"

namespace services {

namespace {
int s_Inits = 0;
int s_Pops = 0;
} // namespace

void LocalVibration::Init() {
    ++s_Inits;
}

void LocalVibration::VibratePop() {
    ++s_Pops;
    if (m_LogPops) engine::Log::Info(c_PopLine);
}

int LocalVibration::InitCount() {
    return s_Inits;
}
int LocalVibration::PopCount() {
    return s_Pops;
}
void LocalVibration::Reset() {
    s_Inits = s_Pops = 0;
}

} // namespace services
