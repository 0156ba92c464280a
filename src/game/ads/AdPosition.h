#pragma once
// Where a banner sits on the screen; passed to the ads SDK as the position of the same name.
#include "services/ads/AdTypes.h"

enum class AdPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};

inline ads::AdPosition ToSdkPosition(AdPosition p) {
    switch (p) {
    case AdPosition::Top:
        return ads::AdPosition::Top;
    case AdPosition::Bottom:
        return ads::AdPosition::Bottom;
    case AdPosition::TopLeft:
        return ads::AdPosition::TopLeft;
    case AdPosition::TopRight:
        return ads::AdPosition::TopRight;
    case AdPosition::BottomLeft:
        return ads::AdPosition::BottomLeft;
    case AdPosition::BottomRight:
        return ads::AdPosition::BottomRight;
    case AdPosition::Center:
        return ads::AdPosition::Center;
    }
    return ads::AdPosition::Bottom;
}
