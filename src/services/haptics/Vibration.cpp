/*
 * Keeps the installed vibration plug-in in one static slot, which Instance() fills with a logging
 * LocalVibration when empty; SetInstance destroys the previous plug-in.
 */
#include "services/haptics/Vibration.h"

#include "services/haptics/LocalVibration.h"

namespace services {

namespace {
std::unique_ptr<Vibration>& Installed() {
    static std::unique_ptr<Vibration> vibration;
    return vibration;
}
} // namespace

Vibration& Vibration::Instance() {
    auto& v = Installed();
    if (!v) v = std::make_unique<LocalVibration>();
    return *v;
}

void Vibration::SetInstance(std::unique_ptr<Vibration> vibration) {
    Installed() = std::move(vibration);
}

} // namespace services
