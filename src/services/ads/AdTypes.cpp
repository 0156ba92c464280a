/*
 * Turns the ads value types into text, with a fixed fallback for enum values outside the named
 * ones.
 */
#include "services/ads/AdTypes.h"

#include "engine/Format.h"

namespace ads {

std::string LoadAdError::ToString() const {
    return engine::Format("Code: {0}, Domain: {1}, Message: {2}", code, domain, message);
}

// Anything other than Ready, even a value cast from an unknown integer, reads as NotReady.
const char* ToString(AdapterState state) {
    return state == AdapterState::Ready ? "Ready" : "NotReady";
}

const char* ToString(AdPosition position) {
    switch (position) {
    case AdPosition::Top:
        return "Top";
    case AdPosition::Bottom:
        return "Bottom";
    case AdPosition::TopLeft:
        return "TopLeft";
    case AdPosition::TopRight:
        return "TopRight";
    case AdPosition::BottomLeft:
        return "BottomLeft";
    case AdPosition::BottomRight:
        return "BottomRight";
    case AdPosition::Center:
        return "Center";
    }
    // Reached only by a value outside the enumeration, such as 7 cast to AdPosition: the named
    // positions run from 0 to 6 and return above.
    return "Bottom";
}

const char* ToString(MaxAdContentRating rating) {
    switch (rating) {
    case MaxAdContentRating::G:
        return "G";
    case MaxAdContentRating::PG:
        return "PG";
    case MaxAdContentRating::T:
        return "T";
    case MaxAdContentRating::MA:
        return "MA";
    // Leaves the switch for the final return, which out-of-range values share.
    case MaxAdContentRating::Unspecified:
        break;
    }
    return "Unspecified";
}

} // namespace ads
