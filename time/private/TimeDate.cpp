#include "TimeDate.h"

#include "object/Reflection.h"

UScriptStruct* FTimeDate::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FTimeDate>("/Script/TimePlugin", "TimeDate", [](TStructBuilder<FTimeDate>& B) {
        constexpr EPropertyFlags Flags = CPF_EditAnywhere | CPF_BlueprintReadWrite;
        B.Property("Year", &FTimeDate::Year, Flags);
        B.Property("Month", &FTimeDate::Month, Flags);
        B.Property("Day", &FTimeDate::Day, Flags);
        B.Property("Hour", &FTimeDate::Hour, Flags);
        B.Property("Minute", &FTimeDate::Minute, Flags);
        B.Property("Second", &FTimeDate::Second, Flags);
        B.Property("Millisecond", &FTimeDate::Millisecond, Flags);
    });
    return Struct;
}
