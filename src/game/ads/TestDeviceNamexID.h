#pragma once
// One test device: a label for people and the id the ads SDK expects.
#include <string>

struct TestDeviceNamexID {
    std::string m_Alias;    // for people; nothing reads it
    std::string m_DeviceID; // what the SDK expects
};
