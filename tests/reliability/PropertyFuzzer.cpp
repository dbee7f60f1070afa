/*
 * Overwrites the reflected properties of an object with bad values, choosing the treatment by the
 * text of each property's C++ type. FuzzObject hands the object to FuzzContainer, which calls
 * FuzzValue for each property; structures recurse in place, while arrays are exported to JSON,
 * changed by FuzzJson and imported again. Numbers come from BadNumber and BadInteger, which both
 * ask PickKind what sort of bad value to make. All draws share one generator, so the results
 * depend on the seed and on the order in which objects are visited. An added or reordered draw
 * changes every value after it.
 */
#include "PropertyFuzzer.h"

#include "object/Object.h"
#include "object/PropertyTypes.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace
{
// Depth 0 is the object itself, so properties are fuzzed down to four structures deep. FuzzJson
// goes two levels further.
constexpr int32 MaxDepth = 4;
constexpr int32 MaxNewElements = 3;

bool StartsWith(const std::string& Text, const char* Prefix)
{
    return Text.rfind(Prefix, 0) == 0;
}

/// "TArray<FWaveParameter>" -> "FWaveParameter".
std::string InnerType(const std::string& CPPType)
{
    // First opening and last closing bracket, so nesting survives: "TArray<TArray<float>>" gives
    // "TArray<float>". Text without a proper pair gives an empty string, which finds no structure.
    const size_t Open = CPPType.find('<');
    const size_t Close = CPPType.rfind('>');
    return Open == std::string::npos || Close == std::string::npos || Close <= Open ? std::string() : CPPType.substr(Open + 1, Close - Open - 1);
}

UScriptStruct* FindStructOfType(const std::string& CPPType)
{
    // Structures are registered without their F prefix: "FVector" is looked up as "Vector". Other
    // names give null, which lets FuzzValue try its next branch.
    return CPPType.size() > 1 && CPPType[0] == 'F' ? FTypeRegistry::Get().FindStruct(FName(CPPType.substr(1).c_str())) : nullptr;
}

UEnum* FindEnumOfType(const std::string& CPPType)
{
    return CPPType.empty() ? nullptr : FTypeRegistry::Get().FindEnum(FName(CPPType.c_str()));
}

/// The text form of a default value of Struct.
nlohmann::json DefaultStructJson(const UScriptStruct& Struct)
{
    // The value lives in raw memory, so construction, export, destruction and release must keep
    // this order, and the release must name the same alignment as the allocation.
    const FStructOps& Ops = Struct.GetOps();
    void* Memory = ::operator new(static_cast<size_t>(Ops.Size), std::align_val_t(static_cast<size_t>(Ops.Alignment)));
    Ops.Construct(Memory);
    nlohmann::json Out = ExportStructJson(&Struct, Memory);
    Ops.Destruct(Memory);
    ::operator delete(Memory, std::align_val_t(static_cast<size_t>(Ops.Alignment)));
    return Out;
}

template <typename T>
void Write(void* Value, T Number)
{
    // Copies sizeof(T) bytes, so T must be exactly the property's type; a double written to a
    // float would overrun it.
    std::memcpy(Value, &Number, sizeof(T));
}
} // namespace

const char* FuzzValueName(EFuzzValue Kind)
{
    switch (Kind)
    {
    case EFuzzValue::Zero:
        return "Zero";
    case EFuzzValue::Negative:
        return "Negative";
    case EFuzzValue::NaN:
        return "NaN";
    case EFuzzValue::PlusInf:
        return "PlusInf";
    case EFuzzValue::MinusInf:
        return "MinusInf";
    case EFuzzValue::Huge:
        return "Huge";
    case EFuzzValue::Random:
        return "Random";
    case EFuzzValue::Mixed:
        return "Mixed";
    }
    return "?";
}

EFuzzValue FPropertyFuzzer::PickKind()
{
    if (Kind != EFuzzValue::Mixed)
    {
        return Kind;
    }
    // The draw covers Zero up to and including Random, so it never returns Mixed. This relies on
    // Mixed being the last enumerator and Random the one before it.
    return static_cast<EFuzzValue>(std::uniform_int_distribution<int>(0, static_cast<int>(EFuzzValue::Random))(Rng));
}

double FPropertyFuzzer::BadNumber(bool bFiniteOnly)
{
    std::uniform_real_distribution<double> Unit(0.0, 1.0);
    const double Sign = Unit(Rng) < 0.5 ? -1.0 : 1.0;
    // The largest float and not the largest double, so that the value stays finite when FuzzValue
    // narrows it to float.
    const double Largest = std::numeric_limits<float>::max();
    switch (PickKind())
    {
    case EFuzzValue::Zero:
        return 0.0;
    case EFuzzValue::Negative:
        // From -0.001 down to -1000000, spread evenly over the powers of ten.
        return -std::pow(10.0, std::uniform_real_distribution<double>(-3.0, 6.0)(Rng));
    case EFuzzValue::NaN:
        return bFiniteOnly ? -Largest : std::numeric_limits<double>::quiet_NaN();
    case EFuzzValue::PlusInf:
        return bFiniteOnly ? Largest : std::numeric_limits<double>::infinity();
    case EFuzzValue::MinusInf:
        return bFiniteOnly ? -Largest : -std::numeric_limits<double>::infinity();
    case EFuzzValue::Huge:
        // One time in four exactly the largest float, otherwise a magnitude from 1e12 to 1e38,
        // with either sign.
        return Unit(Rng) < 0.25 ? Sign * Largest : Sign * std::pow(10.0, std::uniform_real_distribution<double>(12.0, 38.0)(Rng));
    case EFuzzValue::Random:
    case EFuzzValue::Mixed:
        break;
    }
    return Sign * std::pow(10.0, std::uniform_real_distribution<double>(-4.0, 7.0)(Rng));
}

// Integers have no NaN or infinity, so those kinds map to the ends of the range. Min must not
// exceed Max.
int64 FPropertyFuzzer::BadInteger(int64 Min, int64 Max)
{
    int64 Out = 0;
    switch (PickKind())
    {
    case EFuzzValue::Zero:
        Out = 0;
        break;
    case EFuzzValue::Negative:
        // An unsigned field takes the bits of a negative number: its largest values.
        Out = Min < 0 ? (std::uniform_int_distribution<int>(0, 2)(Rng) == 0 ? Min : -std::uniform_int_distribution<int64>(1, 1000)(Rng)) : Max;
        break;
    case EFuzzValue::NaN:
    case EFuzzValue::PlusInf:
    case EFuzzValue::Huge:
        Out = Max;
        break;
    case EFuzzValue::MinusInf:
        Out = Min;
        break;
    case EFuzzValue::Random:
    case EFuzzValue::Mixed:
        Out = std::uniform_int_distribution<int64>(-1000, 1000)(Rng);
        break;
    }
    // Fits the random draws to narrow types: for a uint8, -500 becomes 0 and 700 becomes 255.
    return Out < Min ? Min : (Out > Max ? Max : Out);
}

void FPropertyFuzzer::FuzzObject(UObject& Object)
{
    FuzzContainer(*Object.GetClass(), &Object);
}

void FPropertyFuzzer::FuzzContainer(const UStruct& Struct, void* Container, int32 Depth)
{
    if (Depth > MaxDepth)
    {
        return;
    }
    for (FProperty* Property : Struct.GetProperties())
    {
        FuzzValue(*Property, Property->ContainerPtrToValuePtr(Container), Depth);
    }
}

// The first matching type name wins, and a type that matches no branch is left as it is. Scalars
// are written directly into Value, which must point at a live value of the property's type.
void FPropertyFuzzer::FuzzValue(const FProperty& Property, void* Value, int32 Depth)
{
    const std::string Type = Property.GetCPPType().ToStdString();
    // Wraps the number being written so that only values that pass Take are counted.
    const auto Count = [this](auto Number) {
        ++NumWritten;
        return Number;
    };
    if (Type == "float")
    {
        if (Take())
        {
            Write(Value, Count(static_cast<float>(BadNumber(false))));
        }
    }
    else if (Type == "double")
    {
        if (Take())
        {
            Write(Value, Count(BadNumber(false)));
        }
    }
    else if (Type == "int32")
    {
        if (Take())
        {
            Write(Value, Count(static_cast<int32>(BadInteger(std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()))));
        }
    }
    else if (Type == "uint32")
    {
        if (Take())
        {
            Write(Value, Count(static_cast<uint32>(BadInteger(0, std::numeric_limits<uint32>::max()))));
        }
    }
    else if (Type == "int64")
    {
        if (Take())
        {
            Write(Value, Count(BadInteger(std::numeric_limits<int64>::min(), std::numeric_limits<int64>::max())));
        }
    }
    else if (Type == "uint8")
    {
        if (Take())
        {
            Write(Value, Count(static_cast<uint8>(BadInteger(0, 255))));
        }
    }
    else if (Type == "bool")
    {
        if (Take())
        {
            Write(Value, Count(std::uniform_int_distribution<int>(0, 1)(Rng) == 1));
        }
    }
    else if (const UEnum* Enum = FindEnumOfType(Type))
    {
        // The value is set by name through the importer, so it is one of the declared enumerators,
        // and it counts only if the import succeeds.
        if (Take() && Enum->NumEnums() > 0)
        {
            const int32 Index = std::uniform_int_distribution<int32>(0, Enum->NumEnums() - 1)(Rng);
            FImportError Error;
            if (Property.ImportJson(Value, Enum->GetNameByIndex(Index).ToString().ToStdString(), FImportContext(), Error))
            {
                ++NumWritten;
            }
        }
    }
    else if (const UScriptStruct* Struct = FindStructOfType(Type); Struct && Struct->GetOps().Size == Property.GetSize())
    {
        // The structure draws no chance of its own; each field inside decides separately. The size
        // comparison above keeps a structure that merely shares the name from being written over
        // the wrong bytes.
        FuzzContainer(*Struct, Value, Depth + 1);
    }
    else if (bFollowAssets && Type.size() > 1 && Type.back() == '*' && Type != "UClass*")
    {
        // The pointer is followed, never replaced. The asset enters the set before its own
        // properties are visited, so assets that refer to each other end the recursion; depth
        // cannot do that, as FuzzObject starts again at 0.
        UObject* Asset = *static_cast<UObject**>(Value);
        if (IsValid(Asset) && !Asset->IsA(AActor::StaticClass()) && !Asset->IsA(UActorComponent::StaticClass()) && FuzzedAssets.insert(Asset).second)
        {
            FuzzObject(*Asset);
        }
    }
    else if (StartsWith(Type, "TArray<") && Take())
    {
        // An array passes Take once as a whole and each number in it once more, so at a rate of
        // 0.5 a given number changes about one time in four.
        nlohmann::json Elements = Property.ExportJson(Value);
        // An empty array would leave nothing to fuzz, so it first gets one to three default
        // elements. Inner types not handled below leave it empty.
        if (Elements.empty())
        {
            const std::string Inner = InnerType(Type);
            const int32 NumNew = std::uniform_int_distribution<int32>(1, MaxNewElements)(Rng);
            for (int32 Index = 0; Index < NumNew; ++Index)
            {
                if (const UScriptStruct* InnerStruct = FindStructOfType(Inner))
                {
                    Elements.push_back(DefaultStructJson(*InnerStruct));
                }
                else if (Inner == "float" || Inner == "double" || Inner == "int32" || Inner == "uint8")
                {
                    Elements.push_back(0);
                }
            }
        }
        nlohmann::json Fuzzed = FuzzJson(Elements, Depth + 1);
        FImportError Error;
        if (Property.ImportJson(Value, Fuzzed, FImportContext(), Error))
        {
            // The whole array counts as one written value, however many elements changed.
            ++NumWritten;
        }
    }
}

nlohmann::json FPropertyFuzzer::FuzzJson(const nlohmann::json& Json, int32 Depth)
{
    if (Depth > MaxDepth + 2)
    {
        return Json;
    }
    if (Json.is_array() || Json.is_object())
    {
        nlohmann::json Out = Json;
        for (auto& Item : Out)
        {
            // Keys, element count and kinds of node stay the same, so that the importer can still
            // read the result. Strings and null come back unchanged.
            Item = FuzzJson(Item, Depth + 1);
        }
        return Out;
    }
    if (Json.is_number_integer() && Take())
    {
        // Unsigned numbers also count as integers in this library, so they are told apart here to
        // keep their lower bound at 0.
        return BadInteger(Json.is_number_unsigned() ? 0 : -1000000, std::numeric_limits<int32>::max());
    }
    if (Json.is_number_float() && Take())
    {
        // JSON has no NaN or infinity, so finite extremes take their place: the NaN kind gives the
        // lowest float, PlusInf the largest.
        return BadNumber(true);
    }
    if (Json.is_boolean() && Take())
    {
        return std::uniform_int_distribution<int>(0, 1)(Rng) == 1;
    }
    return Json;
}
