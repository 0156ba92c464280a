#pragma once
// Every object of the loaded scene (and those that survive loads), in draw order, as one JSON array: what a
// script or a test needs to find a thing and see its state without reading the scene builders.
//   {"name", "path" ("Root/Parent/Name"), "active", "activeInHierarchy",
//    "rect": [x, y, w, h] (screen pixels, origin bottom-left), "text" (a label's text), "fill" (a filled
//    image's amount), "alpha" (its graphic's alpha through the group fades above), "interactable" (a
//    control's), "isOn" (a toggle's)}
// A field the object has nothing for is null.
#include <string>

namespace engine {

std::string DumpSceneJson();

} // namespace engine
