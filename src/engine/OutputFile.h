#pragma once
// Output files of the runner and its scripts (screenshots, dumps): every write is checked, so that a full
// disk or an unwritable path is an error and never a truncated file reported as written.
#include <string>
#include <string_view>

namespace engine {

// Writes bytes to path (replacing it). False, with the reason in error, when any step fails; a partly
// written regular file is removed then.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error);

} // namespace engine
