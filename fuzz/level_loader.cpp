// Fuzz target: the level loader. Each input is the text of a level file, loaded into a new
// world that is destroyed again.

#include "world/Engine.h"
#include "world/LevelLoader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
std::string LevelPath()
{
    static const std::string Path = [] {
        FEngineLoop::Init();
        const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("selvarine-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
        return (Dir / "level.json").string();
    }();
    return Path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string& Path = LevelPath();
    std::ofstream(Path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    FLevelLoader Loader;
    FLevelError Error;
    Loader.Load(Path, Error);
    return 0;
}
