/*
 * Turns the asset path a content file names into an absolute path with links and ".." resolved, or
 * refuses it with a message. Target and root are settled in the same way before they are compared,
 * since a root reached through a link would otherwise not match.
 */
#include "object/ContentPath.h"

#include <algorithm>
#include <system_error>

namespace
{
// Links followed as far as the path exists, then "." and ".." folded.
std::filesystem::path Settle(const std::filesystem::path& Path)
{
    std::error_code Ignored;
    std::filesystem::path Settled = std::filesystem::weakly_canonical(std::filesystem::absolute(Path, Ignored), Ignored);
    return (Settled.empty() ? std::filesystem::absolute(Path, Ignored) : Settled).lexically_normal();
}

bool IsInside(const std::filesystem::path& Root, const std::filesystem::path& Path)
{
    // A root with a trailing separator ends in an empty part, which is left out here. Whole parts
    // are compared, so "/content" holds "/content/a" but not "/content2/a".
    const auto RootEnd = std::find_if(Root.begin(), Root.end(), [](const std::filesystem::path& Part) { return Part.empty(); });
    return std::mismatch(Root.begin(), RootEnd, Path.begin(), Path.end()).first == RootEnd;
}
} // namespace

bool FContentPath::Resolve(const std::filesystem::path& Root, const std::filesystem::path& Directory, const std::string& Text,
    std::filesystem::path& OutPath, std::string& OutError)
{
    if (Text.empty())
    {
        OutError = "empty asset path";
        return false;
    }
    const std::filesystem::path Relative(Text);
    // On Windows "C:a" names a drive without being absolute, so it needs the second test.
    if (Relative.is_absolute() || Relative.has_root_name())
    {
        OutError = "asset path '" + Text + "' is absolute; paths are relative to the file that names them";
        return false;
    }
    const std::filesystem::path Settled = Settle(Directory / Relative);
    const std::filesystem::path SettledRoot = Settle(Root.empty() ? Directory : Root);
    if (!IsInside(SettledRoot, Settled))
    {
        OutError = "asset path '" + Text + "' leads out of the content root " + SettledRoot.string();
        return false;
    }
    OutPath = Settled;
    return true;
}
