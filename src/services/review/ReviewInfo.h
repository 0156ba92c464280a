#pragma once

namespace services {

// What a successful review-flow request hands over for the launch. Opaque to the game.
struct ReviewInfo {
    long long token = 0; // 0: none
};

} // namespace services
