/*
 * Plays a script of JSON lines as a stream of pointer states, one for each frame. Run drives a
 * ScriptPlayer and passes each state to the frame hook, while other front ends call Next
 * themselves. Next first uses up what the current line left, be it queued states, a wait or a
 * repeat count, and calls ReadLine only when none remains. A command either fills one of these or,
 * like a screenshot or dump, acts at once without a frame. Errors and the end of the script both
 * go through Finish, which sets the status and message to read afterwards.
 */
#include "engine/ScriptRunner.h"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/ExitStatus.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/OutputFile.h"
#include "engine/SceneDump.h"
#include "engine/Time.h"

namespace engine {

namespace {
// Far beyond any screen, and within a float, so that a hostile number cannot overflow a conversion.
constexpr double c_ScriptMaxCoordinate = 1e6;

bool ReadPoint(const nlohmann::json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    const double x = j[0].get<double>(), y = j[1].get<double>();
    // Written as a negated "within range" test, so that a NaN would be refused too.
    if (!(std::fabs(x) <= c_ScriptMaxCoordinate && std::fabs(y) <= c_ScriptMaxCoordinate)) return false;
    // Pixels of the reference screen, landed about this screen's centre at the canvas's scale: a stroke over
    // centred content hits it on every screen shape (on the reference screen the point stays as it is).
    const Vec2 reference = CanvasScaler::ReferenceResolution();
    const float scale = CanvasScaler::ScaleFactor();
    // On a 540 x 960 screen at scale 0.5, the reference point (100, 960) lands at x = 270 + (100 -
    // 540) * 0.5 = 50 and y = 480 + 0 = 480.
    out = {float(Screen::width()) * 0.5f + (float(x) - reference.x * 0.5f) * scale,
           float(Screen::height()) * 0.5f + (float(y) - reference.y * 0.5f) * scale};
    return true;
}

// The one command of a line and the one field it may carry besides its own.
struct ScriptCommand {
    const char* name;
    const char* extra = nullptr;
};
constexpr ScriptCommand c_ScriptCommands[] = {
    {"wait"}, {"frames"}, {"down"}, {"move"}, {"up"}, {"drag"}, {"tap", "optional"}, {"screenshot"}, {"dump"},
};

// The command of the line, or an error: exactly one command and no field it does not know.
std::string FindCommand(const nlohmann::json& j, const ScriptCommand*& out) {
    out = nullptr;
    for (const ScriptCommand& c : c_ScriptCommands) {
        if (!j.contains(c.name)) continue;
        // The pair is named in table order, not in the order of the line.
        if (out) return std::string("both \"") + out->name + "\" and \"" + c.name + "\"";
        out = &c;
    }
    if (!out) return "unknown command";
    for (const auto& [key, value] : j.items()) {
        // An extra field counts only beside its own command: "optional" passes with "tap" but is
        // unknown with "wait".
        if (key != out->name && !(out->extra && key == out->extra)) return "unknown field \"" + key + "\"";
    }
    return {};
}
} // namespace

int ScriptRunner::Run(std::istream& script, const Hooks& hooks, std::string& error) {
    ScriptPlayer player(script, hooks);
    PointerState pointer;
    while (player.Next(pointer))
        hooks.frame(pointer);
    error = player.Error();
    return player.Status();
}

ScriptPlayer::ScriptPlayer(std::istream& script, ScriptRunner::Hooks hooks)
    : m_Script(script), m_Hooks(std::move(hooks)) {}

// Returns false in every case, so that ReadLine can end the play and return in one statement. Once
// m_Ended is set, Next gives no more frames.
bool ScriptPlayer::Finish(int status, std::string error) {
    m_Ended = true;
    m_Status = status;
    m_Error = std::move(error);
    return false;
}

bool ScriptPlayer::Next(PointerState& out) {
    while (!m_Ended) {
        if (m_At < m_Queue.size()) {
            // Stored as well as handed out, so that later waits and repeats go on showing it: a
            // "down" followed by "frames" 10 holds the pointer for 11 frames.
            m_Pointer = m_Queue[m_At++];
        } else if (m_WaitUntil >= 0 && Time::timeAsDouble() + 1e-6 < m_WaitUntil) {
            // the pointer stays as it is
        } else if (m_Repeat > 0) {
            --m_Repeat;
        } else {
            // A line that yields no frame, such as a comment, a dump or a wait of 0, brings the
            // loop back here, so one call may read many lines.
            m_WaitUntil = -1;
            ReadLine(); // may end the play
            continue;
        }
        out = m_Pointer;
        return true;
    }
    return false;
}

bool ScriptPlayer::ReadLine() {
    m_Queue.clear();
    m_At = 0;
    const auto bad = [&](const std::string& why) {
        return Finish(c_ExitBadInput, "script line " + std::to_string(m_LineNo) + ": " + why + ": " + m_Line);
    };
    const auto frame = [&](bool held, Vec2 pos) { m_Queue.push_back({.held = held, .position = pos}); };
    if (!std::getline(m_Script, m_Line)) return Finish(c_ExitSuccess);
    // Blank and comment lines count too, so the number in a message is the line's place in the
    // script.
    ++m_LineNo;
    const std::string& line = m_Line;
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') return true;
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test turns into a script error.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return bad("not a JSON object");
    const ScriptCommand* command = nullptr;
    if (std::string why = FindCommand(j, command); !why.empty()) return bad(why);
    const std::string name = command->name;
    // FindCommand has shown that the key exists, so this lookup cannot insert a null.
    const nlohmann::json& arg = j[name];
    if (name == "wait") {
        if (!arg.is_number() || !(arg.get<double>() >= 0 && arg.get<double>() <= ScriptRunner::c_MaxWait))
            return bad("\"wait\" needs seconds from 0 to " + std::to_string(int(ScriptRunner::c_MaxWait)));
        // Next gives frames until game time is within 1e-6 s of this end, so that rounding does
        // not add one. With frames of 1/60 s, a wait of 0.05 takes 3.
        m_WaitUntil = Time::timeAsDouble() + arg.get<double>();
    } else if (name == "frames") {
        // Compared as a double, so an integer too large for long long is refused before the
        // conversion below.
        if (!arg.is_number_integer() || arg.get<double>() < 0 ||
            arg.get<double>() > ScriptRunner::c_MaxFrames)
            return bad("\"frames\" needs a count from 0 to " + std::to_string(ScriptRunner::c_MaxFrames));
        m_Repeat = arg.get<long long>();
    } else if (name == "down" || name == "move") {
        Vec2 p;
        if (!ReadPoint(arg, p)) return bad("\"" + name + "\" needs a point [x, y]");
        // "down" and "move" queue the same held state, so a "move" without an earlier "down"
        // presses the pointer as well.
        frame(true, p);
    } else if (name == "up") {
        if (arg != true) return bad("\"up\" needs true");
        // The queue is used up whenever a line is read, so m_Pointer is the last state given and
        // the release happens where the pointer was.
        frame(false, m_Pointer.position);
    } else if (name == "drag") {
        if (!arg.is_array() || arg.empty()) return bad("\"drag\" needs points");
        for (auto& pj : arg) {
            Vec2 p;
            if (!ReadPoint(pj, p)) {
                m_Queue.clear();
                return bad("\"drag\" needs points [x, y]");
            }
            frame(true, p);
        }
        // The empty array was refused above, so back() exists. The release takes a frame of its
        // own: three points make four frames.
        frame(false, m_Queue.back().position);
    } else if (name == "tap") {
        if (!arg.is_string()) return bad("\"tap\" needs an object name");
        if (j.contains("optional") && !j["optional"].is_boolean())
            return bad("\"optional\" needs true or false");
        const std::string target = arg.get<std::string>();
        GameObject* obj = GameObject::Find(target);
        if (!obj) {
            // A skipped tap queues nothing and takes no frame.
            if (j.value("optional", false)) return true;
            // The line itself is well formed, so this ends with the failed-check status instead of
            // going through bad().
            return Finish(c_ExitCheckFailed, "script line " + std::to_string(m_LineNo) +
                                                 ": no active object named \"" + target + "\"");
        }
        const Vec2 c = obj->WorldTurn().Apply(obj->WorldRect().center()); // where it shows, turned or not
        // The position is taken once for both frames, so the release lands on the same spot even
        // if the press moves the object.
        frame(true, c);
        frame(false, c);
    } else if (name == "screenshot") {
        if (!arg.is_string() || arg.get<std::string>().empty())
            return bad("\"screenshot\" needs a file name");
        const std::string path = arg.get<std::string>();
        // Stands as the reason when the hook is empty, since the test below then stops before
        // calling it.
        std::string why = "no screenshot hook";
        if (!m_Hooks.screenshot || !m_Hooks.screenshot(path, why))
            return Finish(c_ExitOutputFailed, "script line " + std::to_string(m_LineNo) +
                                                  ": cannot write screenshot " + path + ": " + why);
    } else if (name == "dump") {
        if (!arg.is_string() || arg.get<std::string>().empty()) return bad("\"dump\" needs a file name");
        const std::string path = arg.get<std::string>();
        std::string why;
        if (!WriteOutputFile(path, DumpSceneJson(), why))
            return Finish(c_ExitOutputFailed, "script line " + std::to_string(m_LineNo) +
                                                  ": cannot write dump " + path + ": " + why);
    }
    return true;
}

} // namespace engine
