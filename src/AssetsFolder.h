#pragma once
// Where the runner finds its assets when --assets names none: beside its own executable, so an installed
// game and a build tree both work from any working folder, and no build path is compiled in.
#include <string>

// <exe dir>/../share/memodraw/assets (installed), else <exe dir>/assets (a build tree links the source
// assets there), else "assets" in the working folder.
std::string DefaultAssetsFolder();
