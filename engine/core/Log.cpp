/*
 * Passes every message through one process-wide handler pointer, which starts as the stderr
 * writer; Logf formats its text first and then goes through LogMessage, so a replacement handler
 * receives finished messages.
 */
#include "core/Log.h"

#include <cstdarg>
#include <cstdio>

namespace
{
void WriteToStderr(ELogLevel Level, const FString& Message)
{
    std::fprintf(stderr, "%s%s\n", Level == ELogLevel::Warning ? "warning: " : "", *Message);
}

FLogHandler GHandler = &WriteToStderr;
} // namespace

FLogHandler SetLogHandler(FLogHandler Handler)
{
    const FLogHandler Previous = GHandler;
    // Null maps back to the default, so LogMessage can call GHandler without testing it.
    GHandler = Handler ? Handler : &WriteToStderr;
    return Previous;
}

void LogMessage(ELogLevel Level, const FString& Message)
{
    GHandler(Level, Message);
}

void Logf(ELogLevel Level, const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    const FString Message = FString::PrintfV(Format, Args);
    va_end(Args);
    LogMessage(Level, Message);
}
