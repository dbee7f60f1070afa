#include "object/CoreStructs.h"

#include "object/Reflection.h"

namespace
{
constexpr const char* CorePackage = "/Script/CoreUObject";
constexpr EPropertyFlags FieldFlags = CPF_EditAnywhere | CPF_BlueprintReadWrite;

template <typename T>
UScriptStruct* DefineVectorStruct(const char* Name)
{
    return DefineStruct<T>(CorePackage, Name, [](TStructBuilder<T>& B) {
        B.Property("X", &FVector::X, FieldFlags);
        B.Property("Y", &FVector::Y, FieldFlags);
        B.Property("Z", &FVector::Z, FieldFlags);
    });
}
} // namespace

UScriptStruct* TBaseStructure<FVector>::Get()
{
    static UScriptStruct* Struct = DefineVectorStruct<FVector>("Vector");
    return Struct;
}

UScriptStruct* TBaseStructure<FVector_NetQuantize>::Get()
{
    static UScriptStruct* Struct = DefineVectorStruct<FVector_NetQuantize>("Vector_NetQuantize");
    return Struct;
}

UScriptStruct* TBaseStructure<FVector_NetQuantize10>::Get()
{
    static UScriptStruct* Struct = DefineVectorStruct<FVector_NetQuantize10>("Vector_NetQuantize10");
    return Struct;
}

UScriptStruct* TBaseStructure<FVector_NetQuantize100>::Get()
{
    static UScriptStruct* Struct = DefineVectorStruct<FVector_NetQuantize100>("Vector_NetQuantize100");
    return Struct;
}

UScriptStruct* TBaseStructure<FVector_NetQuantizeNormal>::Get()
{
    static UScriptStruct* Struct = DefineVectorStruct<FVector_NetQuantizeNormal>("Vector_NetQuantizeNormal");
    return Struct;
}

UScriptStruct* TBaseStructure<FVector2D>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FVector2D>(CorePackage, "Vector2D", [](TStructBuilder<FVector2D>& B) {
        B.Property("X", &FVector2D::X, FieldFlags);
        B.Property("Y", &FVector2D::Y, FieldFlags);
    });
    return Struct;
}

UScriptStruct* TBaseStructure<FRotator>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FRotator>(CorePackage, "Rotator", [](TStructBuilder<FRotator>& B) {
        B.Property("Pitch", &FRotator::Pitch, FieldFlags);
        B.Property("Yaw", &FRotator::Yaw, FieldFlags);
        B.Property("Roll", &FRotator::Roll, FieldFlags);
    });
    return Struct;
}

UScriptStruct* TBaseStructure<FQuat>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FQuat>(CorePackage, "Quat", [](TStructBuilder<FQuat>& B) {
        B.Property("X", &FQuat::X, FieldFlags);
        B.Property("Y", &FQuat::Y, FieldFlags);
        B.Property("Z", &FQuat::Z, FieldFlags);
        B.Property("W", &FQuat::W, FieldFlags);
    });
    return Struct;
}

UScriptStruct* TBaseStructure<FColor>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FColor>(CorePackage, "Color", [](TStructBuilder<FColor>& B) {
        B.Property("R", &FColor::R, FieldFlags);
        B.Property("G", &FColor::G, FieldFlags);
        B.Property("B", &FColor::B, FieldFlags);
        B.Property("A", &FColor::A, FieldFlags);
    });
    return Struct;
}

UScriptStruct* TBaseStructure<FLinearColor>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FLinearColor>(CorePackage, "LinearColor", [](TStructBuilder<FLinearColor>& B) {
        B.Property("R", &FLinearColor::R, FieldFlags);
        B.Property("G", &FLinearColor::G, FieldFlags);
        B.Property("B", &FLinearColor::B, FieldFlags);
        B.Property("A", &FLinearColor::A, FieldFlags);
    });
    return Struct;
}

UScriptStruct* TBaseStructure<FIntPoint>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FIntPoint>(CorePackage, "IntPoint", [](TStructBuilder<FIntPoint>& B) {
        B.Property("X", &FIntPoint::X, FieldFlags);
        B.Property("Y", &FIntPoint::Y, FieldFlags);
    });
    return Struct;
}

UScriptStruct* TBaseStructure<FIntVector>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FIntVector>(CorePackage, "IntVector", [](TStructBuilder<FIntVector>& B) {
        B.Property("X", &FIntVector::X, FieldFlags);
        B.Property("Y", &FIntVector::Y, FieldFlags);
        B.Property("Z", &FIntVector::Z, FieldFlags);
    });
    return Struct;
}

UScriptStruct* TBaseStructure<FRandomStream>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FRandomStream>(CorePackage, "RandomStream", [](TStructBuilder<FRandomStream>& B) {
        B.Property("InitialSeed", &FRandomStream::InitialSeed, FieldFlags);
        B.Property("Seed", &FRandomStream::Seed, FieldFlags);
    });
    return Struct;
}
