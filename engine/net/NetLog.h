#pragma once

// Messages of the networking layer: dropped and rejected input, closed connections.

#include "core/String.h"

enum class ENetLogLevel : uint8
{
    Log,
    Warning,
};

/// Receives every message; the default writes to stderr.
using FNetLogHandler = void (*)(ENetLogLevel Level, const FString& Message);

/// Replaces the handler; returns the previous one. Null restores the default.
FNetLogHandler SetNetLogHandler(FNetLogHandler Handler);
/// Sends one message to the handler.
void NetLogMessage(ENetLogLevel Level, const FString& Message);

/// Formats with printf rules and sends the message.
[[gnu::format(printf, 2, 3)]] void NetLogf(ENetLogLevel Level, const char* Format, ...);
