/*
 * Holds the process-wide handler that failed checks run: the default prints message and location
 * to stderr and aborts, and a caller may swap in another.
 */
#include "core/CoreTypes.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace
{
void DefaultCheckFailure(const char* Message, const FSourceLocation& Where)
{
    std::fprintf(stderr, "%s:%u: %s in %s\n", Where.file_name(), static_cast<unsigned>(Where.line()), Message, Where.function_name());
    std::abort();
}

FCheckFailureHandler GCheckFailureHandler = &DefaultCheckFailure;
} // namespace

FCheckFailureHandler SetCheckFailureHandler(FCheckFailureHandler Handler)
{
    FCheckFailureHandler Previous = GCheckFailureHandler;
    // Null restores the default, so the pointer that ReportCheckFailure calls is never null.
    GCheckFailureHandler = Handler ? Handler : &DefaultCheckFailure;
    return Previous;
}

void ReportCheckFailure(const char* Message, const FSourceLocation& Where)
{
    GCheckFailureHandler(Message, Where);
    // A handler must not return; if it does, stop here.
    std::abort();
}
