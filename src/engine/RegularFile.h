#pragma once
// Every file the engine opens by name (resources, the store's files) is read through here: only a regular
// file is read, so that a FIFO, a device or a folder in its place cannot hang or mislead the game.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class FileRead { Ok, Missing, Failed };

// Reads a whole regular file of at most maxBytes into data. Missing: there is nothing at path. Failed:
// anything else that is there (a FIFO, a device, a folder, a larger file, a read error) fails without being
// read to the end; why then says what it was ("not a regular file", ...). data is empty unless Ok.
FileRead ReadRegularFile(const std::filesystem::path& path, std::string& data, size_t maxBytes,
                         std::string& why);

// Appends data to a regular file, created when missing. Anything else in its place (a FIFO, which would wait
// for a reader, a device, a folder) fails at once without a byte written; why then says what it was.
bool AppendToRegularFile(const std::filesystem::path& path, std::string_view data, std::string& why);

} // namespace engine
