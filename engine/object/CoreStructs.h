#pragma once

// Reflected structures of the engine's value types, so that they can be properties.

#include "core/math/Color.h"
#include "core/math/IntPoint.h"
#include "core/math/IntVector.h"
#include "core/math/LinearColor.h"
#include "core/math/Quat.h"
#include "core/math/RandomStream.h"
#include "core/math/Rotator.h"
#include "core/math/Transform.h"
#include "core/math/Vector.h"
#include "core/math/Vector2D.h"
#include "core/math/VectorNetQuantize.h"

class UScriptStruct;

/// The reflected structure of an engine value type; specialised below.
template <typename T>
struct TBaseStructure
{
};

template <>
struct TBaseStructure<FVector>
{
    static UScriptStruct* Get();
};
template <>
struct TBaseStructure<FVector2D>
{
    static UScriptStruct* Get();
};
template <>
struct TBaseStructure<FRotator>
{
    static UScriptStruct* Get();
};
template <>
struct TBaseStructure<FQuat>
{
    static UScriptStruct* Get();
};
template <>
struct TBaseStructure<FColor>
{
    static UScriptStruct* Get();
};
template <>
struct TBaseStructure<FLinearColor>
{
    static UScriptStruct* Get();
};
template <>
struct TBaseStructure<FIntPoint>
{
    static UScriptStruct* Get();
};
template <>
struct TBaseStructure<FIntVector>
{
    static UScriptStruct* Get();
};
/// Fields Rotation (a quaternion), Translation and Scale3D; in text, { "Location", "Rotation"
/// (a rotator), "Scale" }, each optional on input.
template <>
struct TBaseStructure<FTransform>
{
    static UScriptStruct* Get();
};
template <>
struct TBaseStructure<FRandomStream>
{
    static UScriptStruct* Get();
};
template <>
struct TBaseStructure<FVector_NetQuantize>
{
    static UScriptStruct* Get();
};
template <>
struct TBaseStructure<FVector_NetQuantize10>
{
    static UScriptStruct* Get();
};
template <>
struct TBaseStructure<FVector_NetQuantize100>
{
    static UScriptStruct* Get();
};
template <>
struct TBaseStructure<FVector_NetQuantizeNormal>
{
    static UScriptStruct* Get();
};
