#pragma once

// Writes bad values into reflected properties, as content could: zero, negative, NaN,
// ±inf, huge and random numbers, any valid enumeration value, random flags. Numbers
// inside structures are written in place (so NaN and inf reach them); arrays are
// rebuilt through their text form, which carries finite numbers only.

#include "core/CoreTypes.h"
#include "object/Class.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <random>
#include <set>
#include <string>

class UObject;

/// The kind of bad number a fuzzed world writes.
enum class EFuzzValue : uint8
{
    Zero,
    Negative,
    NaN,
    PlusInf,
    MinusInf,
    Huge,
    Random,
    Mixed, // each value picks one of the kinds above
};

const char* FuzzValueName(EFuzzValue Kind);

class FPropertyFuzzer
{
public:
    /// Each number takes Kind with probability Rate, else keeps its value.
    FPropertyFuzzer(EFuzzValue InKind, uint32 Seed, double InRate = 0.5) : Kind(InKind), Rng(Seed), Rate(InRate) {}

    /// Fuzzes every property of Object that holds numbers, flags or enumerations.
    void FuzzObject(UObject& Object);
    /// Fuzzes the properties of a value of Struct (a class or a structure) at Container.
    void FuzzContainer(const UStruct& Struct, void* Container, int32 Depth = 0);
    /// Number of values written so far.
    int64 GetNumWritten() const { return NumWritten; }
    /// Also fuzzes, once each, the assets (objects that are neither actors nor components) that
    /// fuzzed properties refer to: materials, curves, response maps.
    void SetFollowAssets(bool bFollow) { bFollowAssets = bFollow; }

private:
    void FuzzValue(const FProperty& Property, void* Value, int32 Depth);
    /// Replaces numbers and flags inside a text form with bad finite ones.
    nlohmann::json FuzzJson(const nlohmann::json& Json, int32 Depth);
    bool Take() { return std::uniform_real_distribution<double>(0.0, 1.0)(Rng) < Rate; }
    EFuzzValue PickKind();
    double BadNumber(bool bFiniteOnly);
    int64 BadInteger(int64 Min, int64 Max);

    EFuzzValue Kind;
    std::mt19937 Rng;
    double Rate;
    int64 NumWritten = 0;
    bool bFollowAssets = false;
    std::set<const UObject*> FuzzedAssets;
};
