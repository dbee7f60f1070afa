/*
 * Keeps the status sections in a map ordered by name and joins the non-empty ones into one line
 * behind the world time.
 */
#include "StatusLine.h"

#include "core/CoreTypes.h"
#include "world/World.h"

#include <cstdio>
#include <map>

namespace
{
std::map<std::string, FStatusLine::FSection>& Sections()
{
    // Built on first use, so static registrars in other files can add sections whatever order the
    // files initialise in.
    static std::map<std::string, FStatusLine::FSection> ByName;
    return ByName;
}
} // namespace

void FStatusLine::AddSection(const char* Name, FSection Section)
{
    checkf(static_cast<bool>(Section), "a status section must be callable");
    const bool bAdded = Sections().emplace(Name, std::move(Section)).second;
    checkf(bAdded, "status section added twice");
}

std::string FStatusLine::Compose(UWorld& World)
{
    char Time[32];
    std::snprintf(Time, sizeof(Time), "t=%.2fs", static_cast<double>(World.GetTimeSeconds()));
    std::string Line = Time;
    for (const auto& [Name, Section] : Sections())
    {
        const std::string Text = Section(World);
        if (!Text.empty())
        {
            Line += " | " + Text;
        }
    }
    return Line;
}
