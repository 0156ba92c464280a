/*
 * Keeps a set of named ints and floats as one JSON text in the browser's localStorage. Load reads
 * the item and hands it to Parse. When Parse refuses the text, IsNewer decides what happens to it:
 * a higher format sets m_Newer and leaves the item alone, anything else is copied to a side item.
 * Save writes the whole set each time but refuses once m_Newer is set, so Load has to run before
 * the first Save for a newer item to be kept.
 */
#include "engine/platform/WebStoreBackend.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

// localStorage through small JavaScript helpers. Any access may throw (storage switched off, a full quota):
// the helpers catch it and hand back the browser's message.
// clang-format off
EM_JS(char*, webstore_get, (const char* key, int* status), {
    // status: 0 found, 1 missing, 2 the storage could not be read (the message is returned instead)
    var text;
    try {
        var value = window.localStorage.getItem(UTF8ToString(key));
        // Only null means a missing item; an item holding an empty text counts as found and is
        // then refused by Parse. The shift turns the byte address of status into an index of
        // 32-bit heap cells.
        if (value === null) { HEAP32[status >> 2] = 1; return 0; }
        HEAP32[status >> 2] = 0;
        text = value;
    } catch (e) {
        HEAP32[status >> 2] = 2;
        text = String(e && e.name ? e.name + ": " + e.message : e);
    }
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

EM_JS(char*, webstore_set, (const char* key, const char* value), {
    // Returns 0 when stored, else the browser's message.
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        // The 0 arrives in C++ as a null pointer, which TakeString turns into the empty string
        // that callers read as success.
        return 0;
    } catch (e) {
        var text = String(e && e.name ? e.name + ": " + e.message : e);
        var size = lengthBytesUTF8(text) + 1;
        var out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    }
});
// clang-format on

namespace engine::platform {

namespace {
using nlohmann::json;

// Takes ownership of a buffer that a helper got from _malloc: the text is copied, then the buffer
// is freed. Null gives an empty string.
std::string TakeString(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

json FloatToJson(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    // Widening a float to double is exact, so the number written reads back to the same float.
    return double(v);
}

bool JsonToFloat(const json& j, float& v) {
    if (j.is_number()) {
        const double d = j.get<double>();
        v = float(d);
        // 0.875 passes because a float holds it exactly; a bare 0.1 is refused because the nearest
        // float, widened again, is a different double.
        return std::isfinite(d) && double(v) == d; // a number that no float is would lose progress silently
    }
    if (!j.is_string()) return false;
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "nan")
        v = std::numeric_limits<float>::quiet_NaN();
    else if (s == "inf")
        v = std::numeric_limits<float>::infinity();
    else if (s == "-inf")
        v = -std::numeric_limits<float>::infinity();
    else
        return false;
    return true;
}
} // namespace

WebStoreBackend::WebStoreBackend(std::string item) : m_Item(std::move(item)) {}

// Looks at the format number alone, so it still recognises a newer item whose other fields have
// changed shape. Text that is not a JSON object is not newer, just damaged.
bool WebStoreBackend::IsNewer(const std::string& text) {
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    auto format = doc.find("format");
    return format != doc.end() && format->is_number_integer() && format->get<long long>() > c_FormatVersion;
}

std::string WebStoreBackend::Serialize(const StoreValues& values) {
    // Starting from json::object() makes an empty set write {} for both parts; a default json
    // would write null, which Parse refuses.
    json ints = json::object(), floats = json::object();
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value))
            ints[key] = *i;
        else
            floats[key] = FloatToJson(std::get<float>(value));
    }
    json doc = {{"format", c_FormatVersion}, {"ints", ints}, {"floats", floats}};
    // Keys are the game's own texts; invalid UTF-8 in one is replaced rather than failing the whole save.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool WebStoreBackend::Parse(const std::string& text, StoreValues& values, std::string& why) {
    // On failure the map may hold the entries read so far, so a caller must drop it, as Load does.
    values.clear();
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return (why = "not JSON", false);
    auto format = doc.find("format");
    if (format == doc.end() || !format->is_number_integer()) return (why = "no format version", false);
    if (format->get<long long>() > c_FormatVersion) return (why = "store format " + format->dump(), false);
    // What is left here is below our version, such as 0; Load treats it as damaged, not as newer.
    if (format->get<long long>() != c_FormatVersion)
        return (why = "unknown format version " + format->dump(), false);
    auto ints = doc.find("ints"), floats = doc.find("floats");
    if (ints == doc.end() || !ints->is_object() || floats == doc.end() || !floats->is_object())
        return (why = "no \"ints\" and \"floats\"", false);
    for (auto it = ints->begin(); it != ints->end(); ++it) {
        if (!it->is_number_integer()) return (why = "int \"" + it.key() + "\" is not an int", false);
        const long long v = it->get<long long>();
        // The check is made in long long before narrowing, so 2147483648 is refused instead of
        // turning into a negative int.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return (why = "int \"" + it.key() + "\" is out of range", false);
        values[it.key()] = int(v);
    }
    for (auto it = floats->begin(); it != floats->end(); ++it) {
        float v = 0;
        if (!JsonToFloat(*it, v)) return (why = "float \"" + it.key() + "\" is not a float", false);
        // Both parts share one key space. emplace does not overwrite, so a key already read from
        // "ints" makes the load fail here instead of changing its type.
        if (!values.emplace(it.key(), v).second) return (why = "key \"" + it.key() + "\" twice", false);
    }
    return true;
}

StoreValues WebStoreBackend::Load() {
    int status = 0;
    std::string text = TakeString(webstore_get(m_Item.c_str(), &status));
    // Nothing saved yet is a normal start, so no error is logged.
    if (status == 1) return {};
    if (status == 2) {
        LogError("[Store] cannot read local storage (" + text + "); starting empty");
        return {};
    }
    StoreValues values;
    std::string why;
    if (Parse(text, values, why)) return values;
    if (IsNewer(text)) {
        m_Newer = true;
        LogError("[Store] local storage item " + m_Item + " was saved by a newer version of the game (" +
                 why + "); playing without saving, so that it stays as it is");
        return {};
    }
    // The copy is made now because the next successful Save replaces the item itself. An earlier
    // copy under this name is overwritten.
    const std::string aside = m_Item + ".corrupt";
    std::string failed = TakeString(webstore_set(aside.c_str(), text.c_str()));
    LogError("[Store] cannot read local storage item " + m_Item + " (" + why + "); " +
             (failed.empty() ? "kept it as " + aside : "could not keep it (" + failed + ")") +
             "; starting empty");
    return {};
}

bool WebStoreBackend::Save(const StoreValues& values, std::string& why) {
    if (m_Newer) return (why = "local storage item " + m_Item + " is from a newer version", false);
    std::string failed = TakeString(webstore_set(m_Item.c_str(), Serialize(values).c_str()));
    if (failed.empty()) return true;
    why = "cannot write local storage item " + m_Item + ": " + failed;
    return false;
}

} // namespace engine::platform
