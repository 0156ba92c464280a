/*
 * Lays out a JSON value as indented text by walking it recursively. Flat decides whether an array
 * fits the one-line form, and Write appends each value to a single shared string.
 */
#include "JsonText.h"

namespace content {

namespace {
// Nested arrays still count as flat as long as no object occurs at any depth, so [[0, 1], [2, 3]]
// stays on one line. An empty array is flat and prints as [].
bool Flat(const nlohmann::ordered_json& j) {
    if (!j.is_array()) return !j.is_object();
    for (const auto& e : j)
        if (e.is_object() || (e.is_array() && !Flat(e))) return false;
    return true;
}

// Starts at the current end of out: the caller has already written the indentation, two spaces a
// level.
void Write(const nlohmann::ordered_json& j, int indent, std::string& out) {
    std::string pad(static_cast<size_t>(indent) * 2, ' '), inner(static_cast<size_t>(indent + 1) * 2, ' ');
    if (j.is_object()) {
        if (j.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        size_t i = 0;
        for (auto it = j.begin(); it != j.end(); ++it, ++i) {
            // Dumping the key as a JSON string adds the quotes and escapes.
            out += inner + nlohmann::ordered_json(it.key()).dump() + ": ";
            Write(it.value(), indent + 1, out);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        out += pad + "}";
    } else if (j.is_array() && !Flat(j)) {
        out += "[\n";
        for (size_t i = 0; i < j.size(); ++i) {
            out += inner;
            Write(j[i], indent + 1, out);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        out += pad + "]";
    } else if (j.is_array()) {
        out += "[";
        for (size_t i = 0; i < j.size(); ++i) {
            if (i > 0) out += ", ";
            Write(j[i], indent + 1, out);
        }
        out += "]";
    } else {
        out += j.dump();
    }
}
} // namespace

std::string JsonText::Format(const nlohmann::ordered_json& j) {
    std::string out;
    Write(j, 0, out);
    out += "\n";
    return out;
}

} // namespace content
