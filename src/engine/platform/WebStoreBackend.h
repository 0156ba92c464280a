#pragma once
// The store's key set in the browser's localStorage, for the web build. Every save writes the whole set
// synchronously (setItem returns once the item is stored), so a save that returned true survives a
// reload, a closed tab or a crashed page.
//
// One item, named by the app, holds the set as JSON:
//   {"format": 1, "ints": {"GAMES_PLAYED": 3}, "floats": {"MATCH_LEVEL_1_0_0": 0.875}}
// Floats are JSON numbers that read back to the same float; infinities and NaN, which JSON numbers cannot
// hold, are the strings "inf", "-inf" and "nan". An item that does not read as such is damaged: it is kept
// as "<item>.corrupt", reported with one error line, and the store starts empty. An item whose format is
// above ours comes from a newer version of the game: it is left as it is and never written (play starts
// empty, without saving).
// Storage that the page may not use (storage switched off, some private modes) or that is full makes the
// load start empty and the saves fail with the browser's reason; the game keeps its progress in memory.
#include "engine/Store.h"

#include <string>

namespace engine::platform {

class WebStoreBackend : public StoreBackend {
  public:
    static constexpr int c_FormatVersion = 1;

    explicit WebStoreBackend(std::string item);

    StoreValues Load() override;
    bool Save(const StoreValues& values, std::string& why) override;
    bool IsReadOnly() const override { return m_Newer; }

    // The JSON text of a key set, and back; false (with the reason in why) for text that is not one.
    static std::string Serialize(const StoreValues& values);
    static bool Parse(const std::string& text, StoreValues& values, std::string& why);

  private:
    static bool IsNewer(const std::string& text);

    std::string m_Item;
    bool m_Newer = false;
};

} // namespace engine::platform
