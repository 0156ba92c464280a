/*
 * Maps each progression status to the fixed text used in analytics lines.
 */
#include "services/analytics/ProgressionStatus.h"

namespace services {

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "Start";
    case ProgressionStatus::Complete:
        return "Complete";
    case ProgressionStatus::Fail:
        return "Fail";
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer.
    return "Undefined";
}

} // namespace services
