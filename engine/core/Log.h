#pragma once

// Messages of the engine and the modules: values they refused, and why.

#include "core/String.h"

enum class ELogLevel : uint8
{
    Log,
    Warning,
};

/// Receives every message; the default writes to stderr.
using FLogHandler = void (*)(ELogLevel Level, const FString& Message);

/// Replaces the handler; returns the previous one. Null restores the default.
FLogHandler SetLogHandler(FLogHandler Handler);
/// Sends one message to the handler.
void LogMessage(ELogLevel Level, const FString& Message);
/// Formats with printf rules and sends the message.
[[gnu::format(printf, 2, 3)]] void Logf(ELogLevel Level, const char* Format, ...);
