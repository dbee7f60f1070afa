#pragma once

// Fixed-width integer names used throughout the engine and modules, and the
// invariant check.

#include <cstdint>
#if __has_include(<source_location>)
#include <source_location>
#endif

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using TCHAR = char;

/// Index value meaning "none" in engine containers.
inline constexpr int32 INDEX_NONE = -1;

#if defined(__cpp_lib_source_location)
using FSourceLocation = std::source_location;
#else
/// Where a check was written, for standard libraries without std::source_location; the
/// compiler's builtins give the caller's place as a default argument.
struct FSourceLocation
{
    static constexpr FSourceLocation current(
        const char* File = __builtin_FILE(), unsigned Line = __builtin_LINE(), const char* Function = __builtin_FUNCTION()) noexcept
    {
        FSourceLocation Where;
        Where.File = File;
        Where.Line = Line;
        Where.Function = Function;
        return Where;
    }
    constexpr const char* file_name() const noexcept { return File; }
    constexpr unsigned line() const noexcept { return Line; }
    constexpr const char* function_name() const noexcept { return Function; }

private:
    const char* File = "";
    unsigned Line = 0;
    const char* Function = "";
};
#endif

/// Called when an invariant fails. The default prints the failed location and aborts.
using FCheckFailureHandler = void (*)(const char* Message, const FSourceLocation& Where);

/// Replaces the handler run when a check fails; returns the previous one. Tests
/// install one that throws so that a programming error can be detected.
FCheckFailureHandler SetCheckFailureHandler(FCheckFailureHandler Handler);

/// Reports a failed invariant through the current handler.
[[noreturn]] void ReportCheckFailure(const char* Message, const FSourceLocation& Where);

/// Asserts an invariant; a false condition is a programming error.
inline void check(bool bCondition, const FSourceLocation Where = FSourceLocation::current())
{
    if (!bCondition) [[unlikely]]
    {
        ReportCheckFailure("check failed", Where);
    }
}

/// Asserts an invariant with a message.
inline void checkf(bool bCondition, const char* Message, const FSourceLocation Where = FSourceLocation::current())
{
    if (!bCondition) [[unlikely]]
    {
        ReportCheckFailure(Message, Where);
    }
}
