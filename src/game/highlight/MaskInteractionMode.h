#pragma once

// Which touches the highlight overlay takes (see InvertedMask).
enum class MaskInteractionMode {
    NORMAL = 0,   // touches in the hole are taken, touches elsewhere pass
    INVERTED = 1, // only touches in the hole pass, to the highlighted element
    FULL = 2,     // every touch passes
    NONE = 3      // every touch is taken
};
