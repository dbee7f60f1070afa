/*
 * Formats networking messages and passes them to one replaceable handler shared by the whole
 * process, standard error until another is set.
 */
#include "net/NetLog.h"

#include <cstdarg>
#include <cstdio>

namespace
{
void WriteToStderr(ENetLogLevel Level, const FString& Message)
{
    std::fprintf(stderr, "[net]%s %s\n", Level == ENetLogLevel::Warning ? " warning:" : "", *Message);
}

FNetLogHandler GHandler = &WriteToStderr;
} // namespace

FNetLogHandler SetNetLogHandler(FNetLogHandler Handler)
{
    const FNetLogHandler Previous = GHandler;
    // Null becomes the default here, so GHandler is never null and NetLogMessage can call it
    // unchecked.
    GHandler = Handler ? Handler : &WriteToStderr;
    return Previous;
}

void NetLogMessage(ENetLogLevel Level, const FString& Message)
{
    GHandler(Level, Message);
}

void NetLogf(ENetLogLevel Level, const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    const FString Message = FString::PrintfV(Format, Args);
    va_end(Args);
    NetLogMessage(Level, Message);
}
