// Scripted play one frame at a time (the browser's front end): the frames each line gives, with the world
// run between two of them, and where the play stops.
#include "engine/ScriptRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "EngineFixture.h"
#include "engine/ExitStatus.h"

namespace {

using enginetest::EngineFixture;

class ScriptPlayerTest : public EngineFixture {
  protected:
    struct Played {
        std::string frames; // "H5" held at x = 5, "R5" not held at 5, one word a frame
        int status = -1;
        std::string error;
    };

    Played Play(const std::string& lines) {
        std::istringstream in(lines);
        engine::ScriptRunner::Hooks hooks;
        hooks.dt = c_Dt;
        engine::ScriptPlayer player(in, hooks);
        Played out;
        engine::PointerState p;
        while (player.Next(p)) {
            out.frames += (out.frames.empty() ? "" : " ") + std::string(p.held ? "H" : "R") +
                          std::to_string(int(std::lround(p.position.x)));
            Frame(c_Dt, p);
        }
        EXPECT_TRUE(player.Ended());
        EXPECT_FALSE(player.Next(p)); // stays ended
        out.status = player.Status();
        out.error = player.Error();
        return out;
    }
};

TEST_F(ScriptPlayerTest, EachLineGivesItsFrames) {
    BootWith([] {});
    struct Case {
        const char* script;
        const char* frames;
    };
    const Case cases[] = {
        {R"({"wait": 0.3})", "R0 R0 R0"}, // game time, at 0.1 s a frame
        {"# a comment\n\n{\"frames\": 2}", "R0 R0"},
        {R"({"frames": 0})", ""},
        {"{\"down\": [5, 0]}\n{\"move\": [7, 0]}\n{\"frames\": 2}\n{\"up\": true}", "H5 H7 H7 H7 R7"},
        {"{\"down\": [5, 0]}\n{\"wait\": 0.2}\n{\"up\": true}", "H5 H5 H5 R5"}, // a wait keeps the finger down
        {R"({"drag": [[1, 0], [2, 0], [3, 0]]})", "H1 H2 H3 R3"},
        {R"({"tap": "Nobody", "optional": true})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Played p = Play(c.script);
        EXPECT_EQ(p.frames, c.frames);
        EXPECT_EQ(p.status, engine::c_ExitSuccess);
        EXPECT_EQ(p.error, "");
    }
}

TEST_F(ScriptPlayerTest, TapFindsWhatEarlierFramesMade) {
    // The target appears only once the wait's frames have run: the line must be read after them.
    BootWith([] {
        Probed("Maker")->onUpdate = [](enginetest::Probe&) {
            if (engine::Time::timeAsDouble() > 0.25 && !engine::GameObject::Find("Late"))
                engine::GameObject::Create("Late")->Rect().anchoredPosition = {40, 0};
        };
    });
    const Played p = Play("{\"wait\": 0.3}\n{\"tap\": \"Late\"}");
    ASSERT_EQ(p.status, engine::c_ExitSuccess) << p.error;
    const int x = int(std::lround(engine::GameObject::Find("Late")->WorldRect().center().x));
    EXPECT_EQ(p.frames, "R0 R0 R0 H" + std::to_string(x) + " R" + std::to_string(x));
}

TEST_F(ScriptPlayerTest, StopsAtTheFirstBadLine) {
    BootWith([] {});
    struct Case {
        const char* script;
        const char* frames; // those before the bad line
        int status;
        const char* error;
    };
    const Case cases[] = {
        {"{\"down\": [5, 0]}\n{\"nope\": 1}\n{\"up\": true}", "H5", engine::c_ExitBadInput,
         "script line 2: unknown command"},
        {"{\"frames\": 1}\n{\"drag\": [[1, 0], [2]]}", "R0", engine::c_ExitBadInput, "script line 2: \"drag\""},
        {"{\"wait\": -1}", "", engine::c_ExitBadInput, "script line 1: \"wait\""},
        {"{\"tap\": \"Nobody\"}\n{\"frames\": 1}", "", engine::c_ExitCheckFailed,
         "script line 1: no active object named \"Nobody\""},
        {"{\"frames\": 1}\n{\"screenshot\": \"x.png\"}", "R0", engine::c_ExitOutputFailed,
         "script line 2: cannot write screenshot x.png: no screenshot hook"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Played p = Play(c.script);
        EXPECT_EQ(p.frames, c.frames);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << p.error;
    }
}

} // namespace
