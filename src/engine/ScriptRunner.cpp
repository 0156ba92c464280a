#include "engine/ScriptRunner.h"

#include <nlohmann/json.hpp>

#include "engine/ExitStatus.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace engine {

namespace {
bool ReadPoint(const nlohmann::json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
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
        if (j.contains("wait")) {
            if (!j["wait"].is_number() || j["wait"].get<double>() < 0) return bad("\"wait\" needs seconds");
            double until = Time::timeAsDouble() + j["wait"].get<double>();
            while (Time::timeAsDouble() + 1e-6 < until)
                frame(pointer.held, pointer.position);
        } else if (j.contains("frames")) {
            if (!j["frames"].is_number_integer() || j["frames"].get<long long>() < 0)
                return bad("\"frames\" needs a count");
            for (long long i = 0, n = j["frames"].get<long long>(); i < n; ++i)
                frame(pointer.held, pointer.position);
        } else if (j.contains("down") || j.contains("move")) {
            Vec2 p;
            if (!ReadPoint(j.contains("down") ? j["down"] : j["move"], p)) return bad("needs a point [x, y]");
            frame(true, p);
        } else if (j.contains("up")) {
            frame(false, pointer.position);
        } else if (j.contains("drag")) {
            auto& pts = j["drag"];
            if (!pts.is_array() || pts.empty()) return bad("\"drag\" needs points");
            std::vector<Vec2> path;
            for (auto& pj : pts) {
                Vec2 p;
                if (!ReadPoint(pj, p)) return bad("\"drag\" needs points [x, y]");
                path.push_back(p);
            }
            for (auto& p : path)
                frame(true, p);
            frame(false, path.back());
        } else if (j.contains("tap")) {
            if (!j["tap"].is_string()) return bad("\"tap\" needs an object name");
            std::string name = j["tap"].get<std::string>();
            GameObject* obj = GameObject::Find(name);
            if (!obj) {
                if (j.value("optional", false)) continue;
                error = "script line " + std::to_string(lineNo) + ": no active object named \"" + name + "\"";
                return c_ExitCheckFailed;
            }
            Vec2 c = obj->WorldRect().center();
            frame(true, c);
            frame(false, c);
        } else if (j.contains("screenshot")) {
            if (!j["screenshot"].is_string()) return bad("\"screenshot\" needs a file name");
            if (!hooks.screenshot || !hooks.screenshot(j["screenshot"].get<std::string>())) {
                error = "script line " + std::to_string(lineNo) + ": cannot write screenshot " +
                        j["screenshot"].get<std::string>();
                return c_ExitOutputFailed;
            }
        } else {
            return bad("unknown command");
        }
    }
    return c_ExitSuccess;
}

} // namespace engine
