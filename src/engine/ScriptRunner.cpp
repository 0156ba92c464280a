#include "engine/ScriptRunner.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/ExitStatus.h"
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
    if (!(std::fabs(x) <= c_ScriptMaxCoordinate && std::fabs(y) <= c_ScriptMaxCoordinate)) return false;
    out = {float(x), float(y)};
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
        if (out) return std::string("both \"") + out->name + "\" and \"" + c.name + "\"";
        out = &c;
    }
    if (!out) return "unknown command";
    for (const auto& [key, value] : j.items()) {
        if (key != out->name && !(out->extra && key == out->extra)) return "unknown field \"" + key + "\"";
    }
    return {};
}
} // namespace

int ScriptRunner::Run(std::istream& script, const Hooks& hooks, std::string& error) {
    PointerState pointer;
    std::string line;
    int lineNo = 0;
    auto frame = [&](bool held, Vec2 pos) {
        pointer.held = held;
        pointer.position = pos;
        hooks.frame(pointer);
    };
    auto bad = [&](const std::string& why) {
        error = "script line " + std::to_string(lineNo) + ": " + why + ": " + line;
        return c_ExitBadInput;
    };
    while (std::getline(script, line)) {
        ++lineNo;
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return bad("not a JSON object");
        const ScriptCommand* command = nullptr;
        if (std::string why = FindCommand(j, command); !why.empty()) return bad(why);
        const std::string name = command->name;
        const nlohmann::json& arg = j[name];
        if (name == "wait") {
            if (!arg.is_number() || !(arg.get<double>() >= 0 && arg.get<double>() <= ScriptRunner::c_MaxWait))
                return bad("\"wait\" needs seconds from 0 to " +
                           std::to_string(int(ScriptRunner::c_MaxWait)));
            double until = Time::timeAsDouble() + arg.get<double>();
            while (Time::timeAsDouble() + 1e-6 < until)
                frame(pointer.held, pointer.position);
        } else if (name == "frames") {
            if (!arg.is_number_integer() || arg.get<double>() < 0 ||
                arg.get<double>() > ScriptRunner::c_MaxFrames)
                return bad("\"frames\" needs a count from 0 to " + std::to_string(ScriptRunner::c_MaxFrames));
            for (long long i = 0, n = arg.get<long long>(); i < n; ++i)
                frame(pointer.held, pointer.position);
        } else if (name == "down" || name == "move") {
            Vec2 p;
            if (!ReadPoint(arg, p)) return bad("\"" + name + "\" needs a point [x, y]");
            frame(true, p);
        } else if (name == "up") {
            if (arg != true) return bad("\"up\" needs true");
            frame(false, pointer.position);
        } else if (name == "drag") {
            if (!arg.is_array() || arg.empty()) return bad("\"drag\" needs points");
            std::vector<Vec2> path;
            for (auto& pj : arg) {
                Vec2 p;
                if (!ReadPoint(pj, p)) return bad("\"drag\" needs points [x, y]");
                path.push_back(p);
            }
            for (auto& p : path)
                frame(true, p);
            frame(false, path.back());
        } else if (name == "tap") {
            if (!arg.is_string()) return bad("\"tap\" needs an object name");
            if (j.contains("optional") && !j["optional"].is_boolean())
                return bad("\"optional\" needs true or false");
            const std::string target = arg.get<std::string>();
            GameObject* obj = GameObject::Find(target);
            if (!obj) {
                if (j.value("optional", false)) continue;
                error =
                    "script line " + std::to_string(lineNo) + ": no active object named \"" + target + "\"";
                return c_ExitCheckFailed;
            }
            Vec2 c = obj->WorldRect().center();
            frame(true, c);
            frame(false, c);
        } else if (name == "screenshot") {
            if (!arg.is_string() || arg.get<std::string>().empty())
                return bad("\"screenshot\" needs a file name");
            const std::string path = arg.get<std::string>();
            std::string why = "no screenshot hook";
            if (!hooks.screenshot || !hooks.screenshot(path, why)) {
                error = "script line " + std::to_string(lineNo) + ": cannot write screenshot " + path + ": " +
                        why;
                return c_ExitOutputFailed;
            }
        } else if (name == "dump") {
            if (!arg.is_string() || arg.get<std::string>().empty()) return bad("\"dump\" needs a file name");
            const std::string path = arg.get<std::string>();
            std::string why;
            if (!WriteOutputFile(path, DumpSceneJson(), why)) {
                error = "script line " + std::to_string(lineNo) + ": cannot write dump " + path + ": " + why;
                return c_ExitOutputFailed;
            }
        }
    }
    return c_ExitSuccess;
}

} // namespace engine
