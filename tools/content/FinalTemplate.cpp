/*
 * Builds the JSON object tree for a level's final picture: a root image, five sparkle children and
 * an animator on the root. One loop creates each sparkle together with its colour, scale and
 * rotation tracks, linked to it by the child's name. The finished tracks go into the one animated
 * state, which the trigger starts from any state.
 */
#include "FinalTemplate.h"

#include <algorithm>
#include <cmath>

namespace content {

using nlohmann::ordered_json;

namespace {
constexpr double c_Duration = 1.6;

// Rounds to thousandths so that computed positions and times print short.
double R(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

// Anchors and pivot sit in the middle, so x and y are offsets from the parent's centre.
ordered_json Rect(double x, double y, double w, double h) {
    return {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"pivot", {0.5, 0.5}},
            {"pos", {R(x), R(y)}},     {"size", {R(w), R(h)}},    {"scale", {1, 1}}};
}
} // namespace

ordered_json FinalTemplate::Make(const std::string& name, const std::string& sprite, int width, int height) {
    // Sparkle spots as fractions of the half extents, spread over the picture, each flashing a little
    // after the one before.
    static const double spots[][2] = {{-0.62, 0.58}, {0.6, 0.5}, {-0.5, -0.6}, {0.55, -0.55}, {0.05, 0.72}};
    // Sized by the shorter side: a 400 x 300 picture gets sparkles of 90.
    const double sparkle = std::min(width, height) * 0.3;
    ordered_json children = ordered_json::array();
    ordered_json tracks = ordered_json::array();
    // A pop of 6 %: turned by its wiggle as well, a picture at the end screen's full height still keeps
    // inside the result panel (and the level cards have room to spare).
    tracks.push_back(
        {{"path", ""},
         {"property", "scale"},
         {"keys",
          {{0.0, 1, 1}, {0.25, 1.06, 1.06}, {0.5, 0.975, 0.975}, {0.75, 1.025, 1.025}, {1.0, 1, 1}}}});
    // Each key is a time followed by its values. An empty path addresses the root itself, and the
    // last key returns to 0 so the picture ends upright.
    tracks.push_back({{"path", ""},
                      {"property", "rotation"},
                      {"keys", {{0.0, 0}, {0.2, -3}, {0.45, 3}, {0.7, -1.5}, {0.9, 0}}}});
    // The bound must match the number of entries in spots.
    for (int i = 0; i < 5; ++i) {
        std::string child = "Sparkle" + std::to_string(i + 1);
        // For a 400 x 300 picture the first spot lies at -0.62 * 200 = -124 and 0.58 * 150 = 87.
        double x = spots[i][0] * width / 2, y = spots[i][1] * height / 2;
        // The colour's alpha is 0, so sparkles stay unseen until their track fades them in.
        children.push_back({{"name", child},
                            {"active", true},
                            {"rect", Rect(x, y, sparkle, sparkle)},
                            {"components",
                             {{{"type", "Image"},
                               {"sprite", "ui_sparkle"},
                               {"color", {1, 0.95, 0.7, 0}},
                               {"imageType", "simple"},
                               {"raycastTarget", false}}}},
                            {"children", ordered_json::array()}});
        double d = R(0.12 * i);
        // Held invisible until d, at full alpha 0.25 seconds later and gone at d + 0.85. The third
        // sparkle has d = 0.24, so it peaks at 0.49 and is gone at 1.09.
        tracks.push_back({{"path", child},
                          {"property", "color"},
                          {"keys",
                           {{0.0, 1, 0.95, 0.7, 0},
                            {d, 1, 0.95, 0.7, 0},
                            {R(d + 0.25), 1, 0.95, 0.7, 1},
                            {R(d + 0.85), 1, 0.95, 0.7, 0}}}});
        tracks.push_back(
            {{"path", child},
             {"property", "scale"},
             {"keys", {{0.0, 0.3, 0.3}, {d, 0.3, 0.3}, {R(d + 0.35), 1.15, 1.15}, {R(d + 0.85), 0.5, 0.5}}}});
        // The turn starts at 0, not at d, so later sparkles take longer over the same 120 degrees.
        tracks.push_back(
            {{"path", child}, {"property", "rotation"}, {"keys", {{0.0, 0}, {R(d + 0.85), 120}}}});
    }
    // The trigger's name appears under both parameters and transitions and must be the same in
    // each. Idle has no tracks, so nothing moves before the trigger.
    ordered_json animator = {
        {"type", "Animator"},
        {"parameters", {{{"name", "Happy_End"}, {"kind", "trigger"}}}},
        {"states",
         {{{"name", "Idle"}},
          {{"name", "Happy"}, {"duration", c_Duration}, {"loop", false}, {"tracks", tracks}}}},
        {"transitions", {{{"from", "*"}, {"to", "Happy"}, {"trigger", "Happy_End"}}}}};
    return {{"name", name},
            {"active", true},
            {"rect", Rect(0, 0, width, height)},
            {"components",
             {{{"type", "Image"}, {"sprite", sprite}, {"color", {1, 1, 1, 1}}, {"imageType", "simple"}},
              animator}},
            {"children", children}};
}

} // namespace content
