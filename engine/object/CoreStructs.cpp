/*
 * Describes the engine's value types to the reflection system, one structure per type, listing
 * their fields as editable properties. Each Get defines its structure on the first call and hands
 * out the same pointer afterwards. FTransform also gets its own JSON conversions, which pass the
 * parts on to the structures of FVector and FRotator, so reading or writing a transform may be
 * what first defines those two.
 */
#include "object/CoreStructs.h"

#include "object/Reflection.h"

namespace
{
constexpr const char* CorePackage = "/Script/CoreUObject";

// The member pointers name FVector whatever T is, so T must be FVector or take its X, Y and Z from
// it. The structures made here differ only in type and name.
template <typename T>
UScriptStruct* DefineVectorStruct(const char* Name)
{
    return DefineStruct<T>(CorePackage, Name, [](TStructBuilder<T>& B) {
        B.Property("X", &FVector::X, Reflect::Edit);
        B.Property("Y", &FVector::Y, Reflect::Edit);
        B.Property("Z", &FVector::Z, Reflect::Edit);
    });
}
} // namespace

UScriptStruct* TBaseStructure<FVector>::Get()
{
    // A local static is initialised once, even when several threads arrive together, so the
    // structure is not defined twice and callers can compare the pointers.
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
        B.Property("X", &FVector2D::X, Reflect::Edit);
        B.Property("Y", &FVector2D::Y, Reflect::Edit);
    });
    return Struct;
}

// A transform's rotation is read and written in JSON through this structure too, so a change to
// its fields also reaches that form.
UScriptStruct* TBaseStructure<FRotator>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FRotator>(CorePackage, "Rotator", [](TStructBuilder<FRotator>& B) {
        B.Property("Pitch", &FRotator::Pitch, Reflect::Edit);
        B.Property("Yaw", &FRotator::Yaw, Reflect::Edit);
        B.Property("Roll", &FRotator::Roll, Reflect::Edit);
    });
    return Struct;
}

UScriptStruct* TBaseStructure<FQuat>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FQuat>(CorePackage, "Quat", [](TStructBuilder<FQuat>& B) {
        B.Property("X", &FQuat::X, Reflect::Edit);
        B.Property("Y", &FQuat::Y, Reflect::Edit);
        B.Property("Z", &FQuat::Z, Reflect::Edit);
        B.Property("W", &FQuat::W, Reflect::Edit);
    });
    return Struct;
}

UScriptStruct* TBaseStructure<FColor>::Get()
{
    // Each name is tied to its channel by a member pointer, so this order need not match the order
    // of the channels in memory.
    static UScriptStruct* Struct = DefineStruct<FColor>(CorePackage, "Color", [](TStructBuilder<FColor>& B) {
        B.Property("R", &FColor::R, Reflect::Edit);
        B.Property("G", &FColor::G, Reflect::Edit);
        B.Property("B", &FColor::B, Reflect::Edit);
        B.Property("A", &FColor::A, Reflect::Edit);
    });
    return Struct;
}

UScriptStruct* TBaseStructure<FLinearColor>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FLinearColor>(CorePackage, "LinearColor", [](TStructBuilder<FLinearColor>& B) {
        B.Property("R", &FLinearColor::R, Reflect::Edit);
        B.Property("G", &FLinearColor::G, Reflect::Edit);
        B.Property("B", &FLinearColor::B, Reflect::Edit);
        B.Property("A", &FLinearColor::A, Reflect::Edit);
    });
    return Struct;
}

UScriptStruct* TBaseStructure<FIntPoint>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FIntPoint>(CorePackage, "IntPoint", [](TStructBuilder<FIntPoint>& B) {
        B.Property("X", &FIntPoint::X, Reflect::Edit);
        B.Property("Y", &FIntPoint::Y, Reflect::Edit);
    });
    return Struct;
}

UScriptStruct* TBaseStructure<FIntVector>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FIntVector>(CorePackage, "IntVector", [](TStructBuilder<FIntVector>& B) {
        B.Property("X", &FIntVector::X, Reflect::Edit);
        B.Property("Y", &FIntVector::Y, Reflect::Edit);
        B.Property("Z", &FIntVector::Z, Reflect::Edit);
    });
    return Struct;
}

namespace
{
// Works on copies of the current parts and writes the transform only after every key has been
// read. A part the JSON leaves out therefore keeps its value, and a fault leaves the whole
// transform as it was. With only "Scale" given, the location stays the same and the rotation is
// rebuilt from its own rotator. Value must point to a live FTransform, since it is read first.
bool ImportTransformJson(void* Value, const nlohmann::json& Json, const FImportContext& Context, FImportError& Error)
{
    if (!Json.is_object())
    {
        Error = "expected an object with \"Location\", \"Rotation\" and \"Scale\"";
        return false;
    }
    const FTransform& Current = *static_cast<const FTransform*>(Value);
    FVector Location = Current.GetLocation();
    FRotator Rotation = Current.Rotator();
    FVector Scale = Current.GetScale3D();
    // Pairs each accepted key with the structure that describes the part and the local that
    // receives it. A new part needs a row here, a place in the final constructor call and a key in
    // ExportTransformJson.
    const std::pair<const char*, std::pair<UScriptStruct*, void*>> Parts[] = {
        {"Location", {TBaseStructure<FVector>::Get(), &Location}},
        {"Rotation", {TBaseStructure<FRotator>::Get(), &Rotation}},
        {"Scale", {TBaseStructure<FVector>::Get(), &Scale}},
    };
    for (const auto& [Key, PartJson] : Json.items())
    {
        bool bKnown = false;
        for (const auto& [Name, Target] : Parts)
        {
            if (Key == Name)
            {
                bKnown = true;
                if (!ImportStructJson(Target.first, Target.second, PartJson, Context, Error))
                {
                    // The error's path so far starts inside the part. Adding the key in front
                    // turns a path of X into Scale, X.
                    Error.Prepend(Key);
                    return false;
                }
            }
        }
        if (!bKnown)
        {
            // Assigning a message also clears the path, so the fault is reported at the transform
            // itself and not at the unknown key.
            Error = "unknown field '" + Key + "' of Transform (expected Location, Rotation, Scale)";
            return false;
        }
    }
    *static_cast<FTransform*>(Value) = FTransform(Rotation, Location, Scale);
    return true;
}

// Writes the same three keys ImportTransformJson accepts, with the rotation as a rotator, so that
// its output can be read back.
nlohmann::json ExportTransformJson(const void* Value)
{
    const FTransform& Transform = *static_cast<const FTransform*>(Value);
    const FVector Location = Transform.GetLocation();
    FRotator Rotation = Transform.Rotator();
    // Adding zero turns the -0 a quaternion can give back into 0.
    Rotation.Pitch += 0.f;
    Rotation.Yaw += 0.f;
    Rotation.Roll += 0.f;
    const FVector Scale = Transform.GetScale3D();
    return {{"Location", ExportStructJson(TBaseStructure<FVector>::Get(), &Location)},
        {"Rotation", ExportStructJson(TBaseStructure<FRotator>::Get(), &Rotation)},
        {"Scale", ExportStructJson(TBaseStructure<FVector>::Get(), &Scale)}};
}
} // namespace

UScriptStruct* TBaseStructure<FTransform>::Get()
{
    // The lambda runs at once, as part of the static's initialisation, so no caller can get the
    // pointer before the JSON conversions are set.
    static UScriptStruct* Struct = [] {
        UScriptStruct* Defined = DefineStruct<FTransform>(CorePackage, "Transform", [](TStructBuilder<FTransform>& B) {
            // These are the member names, and Rotation is the quaternion itself. The JSON keys are
            // set apart from them in the two functions above, so renaming a property here does not
            // rename its key.
            B.Property("Rotation", &FTransform::Rotation, Reflect::Edit);
            B.Property("Translation", &FTransform::Translation, Reflect::Edit);
            B.Property("Scale3D", &FTransform::Scale3D, Reflect::Edit);
        });
        Defined->SetJsonForm(&ImportTransformJson, &ExportTransformJson);
        return Defined;
    }();
    return Struct;
}

UScriptStruct* TBaseStructure<FRandomStream>::Get()
{
    static UScriptStruct* Struct = DefineStruct<FRandomStream>(CorePackage, "RandomStream", [](TStructBuilder<FRandomStream>& B) {
        B.Property("InitialSeed", &FRandomStream::InitialSeed, Reflect::Edit);
        B.Property("Seed", &FRandomStream::Seed, Reflect::Edit);
    });
    return Struct;
}
