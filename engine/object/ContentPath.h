#pragma once

// Where an asset path that a content file names leads. Paths are relative to the
// folder of the file that names them and must stay inside the content root; an
// absolute path, or one that climbs out of the root (through ".." or a link), is refused.

#include <filesystem>
#include <string>

struct FContentPath
{
    /// The file Text names from Directory, in OutPath; false with OutError when Text is empty,
    /// absolute or leads out of Root. An empty Root is Directory.
    static bool Resolve(const std::filesystem::path& Root, const std::filesystem::path& Directory, const std::string& Text,
        std::filesystem::path& OutPath, std::string& OutError);
};
