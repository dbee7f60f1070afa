#include "net/NetLog.h"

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
    GHandler = Handler ? Handler : &WriteToStderr;
    return Previous;
}

void NetLogMessage(ENetLogLevel Level, const FString& Message)
{
    GHandler(Level, Message);
}
