#pragma once
// Every file the engine opens by name (resources, the store's files) is read through here: only a regular
// file is read, so that a FIFO, a device or a folder in its place cannot hang or mislead the game.
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

enum class FileRead { Ok, Missing, Failed };

// Reads a whole regular file of at most maxBytes into data. Missing: there is nothing at path. Failed:
// anything else that is there (a FIFO, a device, a folder, a larger file, a read error) fails without being
// read to the end; why then says what it was ("not a regular file", ...). data is empty unless Ok.
FileRead ReadRegularFile(const std::filesystem::path& path, std::string& data, size_t maxBytes,
                         std::string& why);

} // namespace engine
