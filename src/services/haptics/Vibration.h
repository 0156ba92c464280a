#pragma once
// What the game needs of a vibration plug-in: initialise it, and give a short "pop" (about 50 ms) on
// devices that can vibrate. Calls are cheap and may come every frame; the game reads no result.
#include <memory>

namespace services {

class Vibration {
  public:
    static constexpr int c_PopMilliseconds = 50;

    virtual ~Vibration() = default;

    // Safe to call more than once (every drawing scene calls it when it starts).
    virtual void Init() = 0;
    virtual void VibratePop() = 0;

    // The plug-in the game talks to; the local stand-in until another one is installed (a phone binding,
    // the browser's vibration call in a web build, a test double).
    static Vibration& Instance();
    // nullptr goes back to the stand-in.
    static void SetInstance(std::unique_ptr<Vibration> vibration);
};

} // namespace services
