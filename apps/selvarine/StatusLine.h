#pragma once

// The status line that `selvarine run` prints once a second: the world time, then
// one section per area. Each area adds its section from its own file
// (StatusOcean.cpp, ...) with a static registrar:
//
//     const FStatusLine::FRegistrar GOceanStatus("ocean", &OceanStatus);
//
// A section returns its text, or an empty string when the world holds nothing of its area.

#include "object/Object.h"

#include <functional>
#include <string>

class UWorld;

/// Binds Handler to Object's script event EventName so that it runs before whatever was bound
/// there already (another section's counter), or before Native when nothing was. Sections that
/// count the same event this way all see it.
template <typename... Args>
void ChainScriptEvent(UObject& Object, const FName& EventName, std::function<void(Args...)> Handler, std::function<void(Args...)> Native)
{
    const std::function<void(Args...)>* Bound = Object.FindScriptEvent<void(Args...)>(EventName);
    std::function<void(Args...)> Next = Bound ? *Bound : std::move(Native);
    Object.BindScriptEvent<void(Args...)>(EventName, [Handler = std::move(Handler), Next = std::move(Next)](Args... Values) {
        Handler(Values...);
        Next(Values...);
    });
}

class FStatusLine
{
public:
    /// Text of one section for the world's current frame.
    using FSection = std::function<std::string(UWorld& World)>;

    /// Adds a section from a static initialiser; sections appear in order of Name.
    struct FRegistrar
    {
        FRegistrar(const char* Name, FSection Section) { AddSection(Name, std::move(Section)); }
    };

    /// Adds a section; a name used twice is a programming error.
    static void AddSection(const char* Name, FSection Section);
    /// "t=12.00s | <section> | <section>": world time in s, then every non-empty section.
    static std::string Compose(UWorld& World);
};
