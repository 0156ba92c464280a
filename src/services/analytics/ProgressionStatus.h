#pragma once

namespace services {

// The stage of a level progression an analytics event reports.
enum class ProgressionStatus { Start, Complete, Fail };

// "Start", "Complete" or "Fail".
const char* ProgressionStatusName(ProgressionStatus status);

} // namespace services
