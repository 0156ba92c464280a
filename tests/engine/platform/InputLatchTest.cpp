// The pointer events of a window or a page, between and across frames, as the frames see them.
#include "engine/FrontEnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

using engine::Vec2;
using engine::platform::InputLatch;

// Events as words: "d5" press at x = 5, "m7" move to 7, "u7" release at 7, "c" cancel, "|" a frame. What
// the frames see: "H5" held at x = 5, "R5" not held at 5.
std::string Play(const std::string& events) {
    // A fresh latch for each string, so every case starts with nothing held.
    InputLatch latch;
    std::istringstream in(events);
    std::string seen;
    for (std::string word; in >> word;) {
        // A word of one letter has no number and gets 0, which the cancel and frame branches do
        // not read. y stays 0 throughout.
        const Vec2 at{word.size() > 1 ? std::stof(word.substr(1)) : 0.f, 0.f};
        switch (word[0]) {
        case 'd':
            latch.Press(at);
            break;
        case 'm':
            latch.Move(at);
            break;
        case 'u':
            latch.Release(at);
            break;
        case 'c':
            latch.Cancel();
            break;
        case '|': {
            // One call can leave events for later frames: "d5 u5 | |" shows the press first and
            // the release in the second frame.
            const engine::PointerState p = latch.NextFrame();
            seen += (seen.empty() ? "" : " ") + std::string(p.held ? "H" : "R") +
                    std::to_string(int(p.position.x));
            break;
        }
        default:
            ADD_FAILURE() << "unknown event " << word;
        }
    }
    return seen;
}

TEST(InputLatch, FramesSeeEveryPressAndKeepStrokesGoing) {
    struct Case {
        const char* what;
        const char* events;
        const char* frames;
    };
    // Quick input is spread over frames so that no press is lost. In "d5 m7 m9 u12" the first
    // frame holds at 5, the second at 9 and the third lets go at 12; the move to 7 is overwritten
    // before a frame sees it. A cancel lets go where the pointer last was, so "m6 c" ends at 6,
    // and a press it drops before any frame yields no held frame.
    const Case cases[] = {
        {"a click within one frame is one held frame", "d5 u5 | |", "H5 R5"},
        {"down, up, down within one frame keeps the stroke going", "d5 u5 d8 | | |", "H5 H8 H8"},
        {"a press and its first move in one frame keep the press position", "d5 m9 | |", "H5 H9"},
        {"a flick within one frame: press, where it went, release", "d5 m9 u9 | | |", "H5 H9 R9"},
        {"a flick that moved on before lifting", "d5 m7 m9 u12 | | |", "H5 H9 R12"},
        {"two clicks within one frame are one stroke", "d5 u5 d8 u8 | | |", "H5 H8 R8"},
        {"a stroke across frames", "d5 | m6 | m7 | u7 |", "H5 H6 H7 R7"},
        {"a release in the frame after the press", "d5 | u6 |", "H5 R6"},
        {"a second press while held is ignored", "d5 | d9 m6 | u6 |", "H5 H6 R6"},
        {"a release without a press is ignored", "m3 u5 | m6 |", "R3 R6"},
        {"hover moves", "m3 | m4 |", "R3 R4"},
        {"a cancel drops a press no frame has seen", "d5 c | |", "R5 R5"},
        {"a cancel ends a stroke", "d5 | m6 c |", "H5 R6"},
        {"a press after a cancel is a new stroke", "d5 c d7 | |", "H7 H7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Play(c.events), c.frames) << c.what << ": " << c.events;
}

TEST(FrameStep, StallsAreCutAndAStillClockGivesANominalFrame) {
    using engine::platform::ClampFrameStep;
    struct Case {
        double seconds;
        float step;
    };
    // A step of 0.1 passes unchanged, so the cap may not be lower than that. Zero, negative and
    // NaN steps take the nominal value; NaN fails every ordered comparison, so a test such as
    // seconds <= 0 would let it through.
    const Case cases[] = {
        {0.016, 0.016f},
        {0.1, 0.1f},
        {5, engine::platform::c_MaxFrameStep},
        {0, engine::platform::c_NominalFrameStep},
        {-1, engine::platform::c_NominalFrameStep},
        {std::nan(""), engine::platform::c_NominalFrameStep},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ClampFrameStep(c.seconds), c.step) << c.seconds;
}

} // namespace
