/*
 * Describes the date and time struct to the reflection system, so that its seven fields can be
 * edited by name.
 */
#include "TimeDate.h"

#include "object/Reflection.h"

UScriptStruct* FTimeDate::StaticStruct()
{
    // The function-local static runs the builder once, on the first call; later calls return the
    // same pointer.
    static UScriptStruct* Struct = DefineStruct<FTimeDate>("/Script/TimePlugin", "TimeDate", [](TStructBuilder<FTimeDate>& B) {
        B.Property("Year", &FTimeDate::Year, Reflect::Edit);
        B.Property("Month", &FTimeDate::Month, Reflect::Edit);
        B.Property("Day", &FTimeDate::Day, Reflect::Edit);
        B.Property("Hour", &FTimeDate::Hour, Reflect::Edit);
        B.Property("Minute", &FTimeDate::Minute, Reflect::Edit);
        B.Property("Second", &FTimeDate::Second, Reflect::Edit);
        B.Property("Millisecond", &FTimeDate::Millisecond, Reflect::Edit);
    });
    return Struct;
}
