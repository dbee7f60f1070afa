/*
 * Gives reflection a uniform, type-erased way to create, copy, compare, import, export and
 * replicate C++ values through void pointers. MakeProperty<T> picks a property class at compile
 * time, and the array and map classes call it again for their elements, keys and values, so a
 * nested type becomes a tree of properties that operations walk recursively. Enums, structures,
 * objects and classes hand their text conversion to shared non-template functions driven by the
 * type's reflection data. Pointers passed in address the value itself, not its container, and the
 * casts are unchecked, so the property's type must match the storage. A network read must consume
 * what the matching write produced, in the same order. Delegate properties are built separately
 * from MakeProperty, because they also need a signature function.
 */
#pragma once

// Typed properties for every value type that reflection supports, and
// MakeProperty<T>, which picks the right one for a C++ type.

#include "core/Array.h"
#include "core/Map.h"
#include "core/Name.h"
#include "core/String.h"
#include "object/Class.h"
#include "object/CoreStructs.h"
#include "object/Delegates.h"
#include "object/EnumAsByte.h"
#include "object/NetSerialization.h"
#include "object/Object.h"
#include "object/Property.h"
#include "object/SubclassOf.h"
#include "object/WeakObjectPtr.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

// The result must convert to UScriptStruct*, so a type whose StaticStruct() returns something
// unrelated does not match.
template <typename T>
concept CHasStaticStruct = requires
{
    {
        T::StaticStruct()
        } -> std::convertible_to<UScriptStruct*>;
};
// The route for a type that has no StaticStruct() member: its description comes from a
// TBaseStructure specialisation outside the type.
template <typename T>
concept CHasBaseStructure = requires
{
    {
        TBaseStructure<T>::Get()
        } -> std::convertible_to<UScriptStruct*>;
};
// MakeProperty asserts this before it builds a TStructProperty, so an unsupported type stops with
// a readable message instead of an error inside GetStaticStruct.
template <typename T>
concept CReflectedStruct = CHasStaticStruct<T> || CHasBaseStructure<T>;

// The member function wins when a type offers both routes. The choice is made at compile time, so
// the branch not taken need not be valid for T.
template <typename T>
UScriptStruct* GetStaticStruct()
{
    if constexpr (CHasStaticStruct<T>)
    {
        return T::StaticStruct();
    }
    else
    {
        return TBaseStructure<T>::Get();
    }
}

/// Properties with value semantics implement storage through T itself.
template <typename T>
class TPropertyBase : public FProperty
{
public:
    // Size and alignment are taken from T here, because FProperty sees only bytes and has no other
    // way to know them.
    TPropertyBase(FName InName, int32 InOffset, EPropertyFlags InFlags)
        : FProperty(InName, InOffset, static_cast<int32>(sizeof(T)), static_cast<int32>(alignof(T)), InFlags)
    {
        // The trait is evaluated while T is still known; from here on the property is used through
        // the untyped FProperty interface.
        this->SetPlainBytes(TNetPlainBytes<T>);
    }

    // Dest must be raw storage, large enough and aligned for T. The parentheses value-initialise,
    // so an int32 starts at 0 and a pointer at null. Calling this on a live value would overwrite
    // it without running its destructor.
    void InitializeValue(void* Dest) const override { new (Dest) T(); }
    // Ends the value's lifetime but does not free its storage, which still belongs to the
    // container.
    void DestroyValue(void* Value) const override { static_cast<T*>(Value)->~T(); }
    // This is assignment, not construction: Dest must already hold a T from InitializeValue, or
    // the assignment would act on garbage.
    void CopyValue(void* Dest, const void* Src) const override { *static_cast<T*>(Dest) = *static_cast<const T*>(Src); }

    // The cast is unchecked. A pointer to the container instead of the value, or to another type,
    // is undefined behaviour.
    static T& Get(void* Value) { return *static_cast<T*>(Value); }
    static const T& Get(const void* Value) { return *static_cast<const T*>(Value); }
};

// One template serves bool, the integers and the floating-point types; if constexpr keeps only the
// branch for T, so each instantiation has its own import rules. Value is written only after all
// checks pass, so a rejected input leaves the old number in place.
template <typename T>
class TNumericProperty final : public TPropertyBase<T>
{
public:
    using TPropertyBase<T>::TPropertyBase;

    // Also used in the out-of-range messages of ImportJson. The last branch catches what the
    // others do not name, so a type newly admitted in MakeProperty needs a branch here or it would
    // report itself as double.
    FString GetCPPType() const override
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            return "bool";
        }
        else if constexpr (std::is_same_v<T, uint8>)
        {
            return "uint8";
        }
        else if constexpr (std::is_same_v<T, int32>)
        {
            return "int32";
        }
        else if constexpr (std::is_same_v<T, uint32>)
        {
            return "uint32";
        }
        else if constexpr (std::is_same_v<T, int64>)
        {
            return "int64";
        }
        else if constexpr (std::is_same_v<T, float>)
        {
            return "float";
        }
        else
        {
            return "double";
        }
    }
    // Plain ==, so for floating-point values 0.0 equals -0.0 and a NaN differs even from itself.
    bool Identical(const void* A, const void* B) const override { return this->Get(A) == this->Get(B); }
    bool ImportJson(void* Value, const nlohmann::json& Json, const FImportContext&, FImportError& Error) const override
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // Numbers are not taken as booleans: 0 and 1 are rejected like any other non-boolean.
            if (!Json.is_boolean())
            {
                Error = "expected true or false";
                return false;
            }
            this->Get(Value) = Json.get<bool>();
        }
        else if constexpr (std::is_floating_point_v<T>)
        {
            if (!Json.is_number())
            {
                Error = "expected a number";
                return false;
            }
            const double Number = Json.get<double>();
            // Checked before the cast, because converting a double outside float's range is
            // undefined. For float, 1e39 exceeds the maximum of about 3.4e38 and is refused; for
            // double, only an infinity can exceed the limit. Loss of precision is accepted.
            if (std::abs(Number) > static_cast<double>(std::numeric_limits<T>::max()))
            {
                Error = "number out of range for " + std::string(*GetCPPType());
                return false;
            }
            this->Get(Value) = static_cast<T>(Number);
        }
        else
        {
            // Whole numbers only, within T's range: [min, 2^digits).
            const double Number = Json.is_number() ? Json.get<double>() : 0.5;
            if (!Json.is_number() || (Json.is_number_float() && std::trunc(Number) != Number))
            {
                Error = "expected a whole number";
                return false;
            }
            // Unsigned is tested first because is_number_integer() is also true for unsigned
            // values. Each kind is compared in its own type: for uint8, 300 fails 300 <= 255 and
            // -1 fails -1 >= 0. For int64 the upper test is skipped, as no int64 can exceed it.
            // The float case uses an exclusive power of two because the int64 maximum has no exact
            // double: the bound is 2^63 itself. For uint8 it is 256, so 255.0 passes and 256.0
            // fails.
            const bool bInRange = Json.is_number_unsigned()  ? Json.get<uint64>() <= static_cast<uint64>(std::numeric_limits<T>::max())
                                  : Json.is_number_integer() ? Json.get<int64>() >= static_cast<int64>(std::numeric_limits<T>::min()) &&
                                                                   (std::numeric_limits<T>::digits >= 63 ||
                                                                       Json.get<int64>() <= static_cast<int64>(std::numeric_limits<T>::max()))
                                                             : Number >= static_cast<double>(std::numeric_limits<T>::min()) &&
                                                                   Number < std::ldexp(1.0, std::numeric_limits<T>::digits);
            if (!bInRange)
            {
                Error = "number out of range for " + std::string(*GetCPPType());
                return false;
            }
            // Integers are read again in their stored type instead of reusing Number, since a
            // double is exact only up to 2^53: 9007199254740993 would come back as
            // 9007199254740992.
            this->Get(Value) = Json.is_number_unsigned()  ? static_cast<T>(Json.get<uint64>())
                               : Json.is_number_integer() ? static_cast<T>(Json.get<int64>())
                                                          : static_cast<T>(Number);
        }
        return true;
    }
    void NetSerialize(FNetWriter& Writer, const void* Value) const override { NetWriteValue(Writer, this->Get(Value)); }
    bool NetDeserialize(FNetReader& Reader, void* Value) const override { return NetReadValue(Reader, this->Get(Value)); }
    nlohmann::json ExportJson(const void* Value) const override
    {
        if constexpr (std::is_same_v<T, float>)
        {
            // A float returned directly would be widened to double, and 0.1f would then appear as
            // 0.10000000149011612, so floats take their own conversion.
            return FloatToJsonNumber(this->Get(Value));
        }
        else
        {
            return this->Get(Value);
        }
    }
};

class FStrProperty final : public TPropertyBase<FString>
{
public:
    using TPropertyBase<FString>::TPropertyBase;
    FString GetCPPType() const override { return "FString"; }
    bool Identical(const void* A, const void* B) const override { return Get(A).Equals(Get(B)); }
    bool ImportJson(void* Value, const nlohmann::json& Json, const FImportContext& Context, FImportError& Error) const override;
    nlohmann::json ExportJson(const void* Value) const override { return Get(Value).ToStdString(); }
    void NetSerialize(FNetWriter& Writer, const void* Value) const override { NetWriteValue(Writer, Get(Value)); }
    bool NetDeserialize(FNetReader& Reader, void* Value) const override { return NetReadValue(Reader, Get(Value)); }
};

class FNameProperty final : public TPropertyBase<FName>
{
public:
    using TPropertyBase<FName>::TPropertyBase;
    FString GetCPPType() const override { return "FName"; }
    bool Identical(const void* A, const void* B) const override { return Get(A) == Get(B); }
    bool ImportJson(void* Value, const nlohmann::json& Json, const FImportContext& Context, FImportError& Error) const override;
    nlohmann::json ExportJson(const void* Value) const override { return Get(Value).ToString().ToStdString(); }
    void NetSerialize(FNetWriter& Writer, const void* Value) const override { NetWriteValue(Writer, Get(Value)); }
    bool NetDeserialize(FNetReader& Reader, void* Value) const override { return NetReadValue(Reader, Get(Value)); }
};

/// Shared text conversion of enumeration values.
bool ImportEnumJson(const UEnum* Enum, const nlohmann::json& Json, int64& OutValue, std::string& Error);
// The int64 carries the value of any enum, so these two functions need only the UEnum and not the
// C++ type.
nlohmann::json ExportEnumJson(const UEnum* Enum, int64 Value);

/// An enum class or a TEnumAsByte; StaticEnum<E>() supplies its names.
template <typename TStorage, typename E>
class TEnumProperty final : public TPropertyBase<TStorage>
{
public:
    using TPropertyBase<TStorage>::TPropertyBase;
    // Looked up on each call instead of being stored, so constructing the property does not touch
    // the enum's reflection data.
    UEnum* GetEnum() const { return StaticEnum<E>(); }
    FString GetCPPType() const override { return GetEnum()->GetName(); }
    // Compared as integers, so the same code works whether the storage is the enum itself or a
    // TEnumAsByte wrapper.
    bool Identical(const void* A, const void* B) const override { return ToInt(this->Get(A)) == ToInt(this->Get(B)); }
    bool ImportJson(void* Value, const nlohmann::json& Json, const FImportContext&, FImportError& Error) const override
    {
        // ImportEnumJson reports through a std::string, so the message is collected locally and
        // then assigned to the FImportError, which containers extend with their index.
        int64 Number = 0;
        std::string Message;
        if (!ImportEnumJson(GetEnum(), Json, Number, Message))
        {
            Error = Message;
            return false;
        }
        // The number becomes E first and then TStorage, because a TEnumAsByte is built from its
        // enum. When TStorage is E itself, the outer conversion changes nothing.
        this->Get(Value) = TStorage(static_cast<E>(Number));
        return true;
    }
    nlohmann::json ExportJson(const void* Value) const override { return ExportEnumJson(GetEnum(), ToInt(this->Get(Value))); }
    void NetSerialize(FNetWriter& Writer, const void* Value) const override { NetWriteEnumValue(Writer, GetEnum(), ToInt(this->Get(Value))); }
    bool NetDeserialize(FNetReader& Reader, void* Value) const override
    {
        int64 Number = 0;
        // The value is stored only after a successful read, so a failed one leaves the old enum
        // value in place.
        if (!NetReadEnumValue(Reader, GetEnum(), Number))
        {
            return false;
        }
        this->Get(Value) = TStorage(static_cast<E>(Number));
        return true;
    }
    // Goes through E because the wrapper converts to its enum, and a scoped enum reaches an
    // integer only by an explicit cast.
    static int64 ToInt(const TStorage& Stored) { return static_cast<int64>(static_cast<E>(Stored)); }
};

/// Shared text conversion of structure values.
bool ImportStructJson(const UScriptStruct* Struct, void* Value, const nlohmann::json& Json, const FImportContext& Context, FImportError& Error);
nlohmann::json ExportStructJson(const UScriptStruct* Struct, const void* Value);
void ClearStructReferences(const UScriptStruct* Struct, void* Value);
// Takes no value: the answer is a property of the structure type, not of what an instance
// currently holds.
bool StructContainsObjectReference(const UScriptStruct* Struct);

// Holds no per-member logic. T supplies the storage operations and the UScriptStruct, and the
// shared functions work from that description.
template <typename T>
class TStructProperty final : public TPropertyBase<T>
{
public:
    using TPropertyBase<T>::TPropertyBase;
    UScriptStruct* GetStruct() const { return GetStaticStruct<T>(); }
    FString GetCPPType() const override { return FString("F") + GetStruct()->GetName(); }
    // Comparison goes through the reflected structure, so T needs no operator== of its own.
    bool Identical(const void* A, const void* B) const override { return GetStruct()->CompareValues(A, B); }
    bool ImportJson(void* Value, const nlohmann::json& Json, const FImportContext& Context, FImportError& Error) const override
    {
        // Works directly on the stored value, with no temporary as in TArrayProperty, so how much
        // a failed import has already changed is decided by ImportStructJson.
        return ImportStructJson(GetStruct(), Value, Json, Context, Error);
    }
    nlohmann::json ExportJson(const void* Value) const override { return ExportStructJson(GetStruct(), Value); }
    void NetSerialize(FNetWriter& Writer, const void* Value) const override { NetWriteStruct(Writer, GetStruct(), this->Get(Value)); }
    bool NetDeserialize(FNetReader& Reader, void* Value) const override { return NetReadStruct(Reader, GetStruct(), this->Get(Value)); }
    void ClearDestroyedReferences(void* Value) const override { ClearStructReferences(GetStruct(), Value); }
    bool ContainsObjectReference() const override { return StructContainsObjectReference(GetStruct()); }
};

/// "A" for actor classes, "U" for other object classes, as in their C++ names.
FString GetClassPrefix(const UClass* Class);

/// Shared text conversion of object references.
bool ImportObjectJson(UClass* Class, const nlohmann::json& Json, const FImportContext& Context, UObject*& OutObject, FImportError& Error);
// Takes the base UObject pointer, so strong and weak object properties share one text form.
nlohmann::json ExportObjectJson(const UObject* Object);

// The stored value is a raw T*, which does not own the object or keep it alive by itself.
// ClearDestroyedReferences is what stops it from dangling, so it has to reach every stored
// reference before the object's memory is released.
template <typename T>
class TObjectProperty final : public TPropertyBase<T*>
{
public:
    using TPropertyBase<T*>::TPropertyBase;
    UClass* GetPropertyClass() const { return T::StaticClass(); }
    // The prefix comes from the class, so an actor class whose GetName() is "Pawn" gives "APawn*".
    FString GetCPPType() const override { return GetClassPrefix(GetPropertyClass()) + GetPropertyClass()->GetName() + FString("*"); }
    // Identity of the object, not of its contents: two separate objects with equal fields are
    // different values.
    bool Identical(const void* A, const void* B) const override { return this->Get(A) == this->Get(B); }
    bool ImportJson(void* Value, const nlohmann::json& Json, const FImportContext& Context, FImportError& Error) const override
    {
        UObject* Object = nullptr;
        if (!ImportObjectJson(GetPropertyClass(), Json, Context, Object, Error))
        {
            return false;
        }
        // The static_cast does not check the type. It relies on ImportObjectJson delivering null
        // or an object of the class passed to it.
        this->Get(Value) = static_cast<T*>(Object);
        return true;
    }
    nlohmann::json ExportJson(const void* Value) const override { return ExportObjectJson(this->Get(Value)); }
    void NetSerialize(FNetWriter& Writer, const void* Value) const override { Writer.WriteObject(this->Get(Value)); }
    bool NetDeserialize(FNetReader& Reader, void* Value) const override
    {
        UObject* Object = nullptr;
        if (!NetReadObjectValue(Reader, GetPropertyClass(), Object))
        {
            return false;
        }
        // The same rule as on import: the class passed to NetReadObjectValue must be T's own, or
        // this cast would be wrong.
        this->Get(Value) = static_cast<T*>(Object);
        return true;
    }
    void ClearDestroyedReferences(void* Value) const override
    {
        // A reference to the stored pointer, so that assigning null below changes the value itself
        // and not a copy.
        T*& Object = this->Get(Value);
        // Reads a flag on the object, so this must run while a pending-kill object's memory still
        // exists.
        if (Object && Object->IsPendingKill())
        {
            Object = nullptr;
        }
    }
    bool ContainsObjectReference() const override { return true; }
};

// Reads and writes the same text and network forms as TObjectProperty, but stores a
// TWeakObjectPtr. It does not override ClearDestroyedReferences or ContainsObjectReference, so
// FProperty's versions apply to it.
template <typename T>
class TWeakObjectProperty final : public TPropertyBase<TWeakObjectPtr<T>>
{
public:
    using TPropertyBase<TWeakObjectPtr<T>>::TPropertyBase;
    FString GetCPPType() const override
    {
        return FString("TWeakObjectPtr<") + GetClassPrefix(T::StaticClass()) + T::StaticClass()->GetName() + FString(">");
    }
    bool Identical(const void* A, const void* B) const override { return this->Get(A) == this->Get(B); }
    bool ImportJson(void* Value, const nlohmann::json& Json, const FImportContext& Context, FImportError& Error) const override
    {
        UObject* Object = nullptr;
        if (!ImportObjectJson(T::StaticClass(), Json, Context, Object, Error))
        {
            return false;
        }
        this->Get(Value) = static_cast<T*>(Object);
        return true;
    }
    // The weak pointer is resolved at the moment of export, so the output reflects what Get()
    // returns then, not what was once assigned.
    nlohmann::json ExportJson(const void* Value) const override { return ExportObjectJson(this->Get(Value).Get()); }
    void NetSerialize(FNetWriter& Writer, const void* Value) const override { Writer.WriteObject(this->Get(Value).Get()); }
    bool NetDeserialize(FNetReader& Reader, void* Value) const override
    {
        UObject* Object = nullptr;
        if (!NetReadObjectValue(Reader, T::StaticClass(), Object))
        {
            return false;
        }
        this->Get(Value) = static_cast<T*>(Object);
        return true;
    }
};

/// Shared text conversion of class references.
bool ImportClassJson(UClass* BaseClass, const nlohmann::json& Json, UClass*& OutClass, FImportError& Error);

// The value is a class, not an instance. T::StaticClass() goes to both import and network read as
// the base class to be held to.
template <typename T>
class TClassProperty final : public TPropertyBase<TSubclassOf<T>>
{
public:
    using TPropertyBase<TSubclassOf<T>>::TPropertyBase;
    FString GetCPPType() const override { return FString("TSubclassOf<") + T::StaticClass()->GetName() + FString(">"); }
    bool Identical(const void* A, const void* B) const override { return this->Get(A) == this->Get(B); }
    bool ImportJson(void* Value, const nlohmann::json& Json, const FImportContext&, FImportError& Error) const override
    {
        UClass* Class = nullptr;
        if (!ImportClassJson(T::StaticClass(), Json, Class, Error))
        {
            return false;
        }
        this->Get(Value) = TSubclassOf<T>(Class);
        return true;
    }
    nlohmann::json ExportJson(const void* Value) const override
    {
        UClass* Class = this->Get(Value).Get();
        // No class becomes JSON null instead of an empty name. Both branches build a json
        // explicitly because the conditional operator needs a common type.
        return Class ? nlohmann::json(Class->GetName().ToStdString()) : nlohmann::json(nullptr);
    }
    void NetSerialize(FNetWriter& Writer, const void* Value) const override { Writer.WriteClass(this->Get(Value).Get()); }
    bool NetDeserialize(FNetReader& Reader, void* Value) const override
    {
        UClass* Class = nullptr;
        if (!NetReadClassValue(Reader, T::StaticClass(), Class))
        {
            return false;
        }
        this->Get(Value) = TSubclassOf<T>(Class);
        return true;
    }
};

/// A plain class reference (UClass*).
class FClassPointerProperty final : public TPropertyBase<UClass*>
{
public:
    using TPropertyBase<UClass*>::TPropertyBase;
    FString GetCPPType() const override { return "UClass*"; }
    bool Identical(const void* A, const void* B) const override { return Get(A) == Get(B); }
    bool ImportJson(void* Value, const nlohmann::json& Json, const FImportContext&, FImportError& Error) const override
    {
        // UObject is passed as the base because a plain UClass* names no narrower one. The stored
        // pointer itself is the output argument, so ImportClassJson decides what remains there
        // after a failure.
        return ImportClassJson(UObject::StaticClass(), Json, Get(Value), Error);
    }
    nlohmann::json ExportJson(const void* Value) const override
    {
        const UClass* Class = Get(Value);
        return Class ? nlohmann::json(Class->GetName().ToStdString()) : nlohmann::json(nullptr);
    }
    void NetSerialize(FNetWriter& Writer, const void* Value) const override { Writer.WriteClass(Get(Value)); }
    bool NetDeserialize(FNetReader& Reader, void* Value) const override { return NetReadClassValue(Reader, UObject::StaticClass(), Get(Value)); }
};

// Declared ahead of its definition because the two depend on each other: the constructors of
// TArrayProperty and TMapProperty call it, and its body names both classes.
template <typename T>
std::unique_ptr<FProperty> MakeProperty(FName Name, int32 Offset, EPropertyFlags Flags);

template <typename T>
class TArrayProperty final : public TPropertyBase<TArray<T>>
{
public:
    // Inner gets offset 0 because it is handed the address of an element directly, and no flags
    // because those belong to the array as a whole. For TArray<TArray<int32>> the inner property
    // is another TArrayProperty, whose own Inner is numeric.
    TArrayProperty(FName InName, int32 InOffset, EPropertyFlags InFlags)
        : TPropertyBase<TArray<T>>(InName, InOffset, InFlags), Inner(MakeProperty<T>(InName, 0, CPF_None))
    {
    }

    const FProperty& GetInner() const { return *Inner; }
    FString GetCPPType() const override { return FString("TArray<") + Inner->GetCPPType() + FString(">"); }
    bool Identical(const void* A, const void* B) const override
    {
        const TArray<T>& Left = this->Get(A);
        const TArray<T>& Right = this->Get(B);
        // Must come first: the loop indexes Right with Left's count. Two empty arrays skip the
        // loop and are identical.
        if (Left.Num() != Right.Num())
        {
            return false;
        }
        for (int32 Index = 0; Index < Left.Num(); ++Index)
        {
            if (!Inner->Identical(&Left[Index], &Right[Index]))
            {
                return false;
            }
        }
        return true;
    }
    bool ImportJson(void* Value, const nlohmann::json& Json, const FImportContext& Context, FImportError& Error) const override
    {
        if (!Json.is_array())
        {
            Error = "expected an array";
            return false;
        }
        // Built aside and moved in at the end, so a bad element leaves the old array untouched.
        // The result replaces that array; it is never merged with it.
        TArray<T> Elements;
        Elements.SetNum(static_cast<int32>(Json.size()));
        for (int32 Index = 0; Index < Elements.Num(); ++Index)
        {
            if (!Inner->ImportJson(&Elements[Index], Json[static_cast<size_t>(Index)], Context, Error))
            {
                // Each level adds its own index as the failure travels outwards. For [[1], [2, 3,
                // "x"]] read as nested int32 arrays, the inner array prepends 2 and then the outer
                // one prepends 1, which locates the bad element.
                Error.Prepend(static_cast<size_t>(Index));
                return false;
            }
        }
        this->Get(Value) = std::move(Elements);
        return true;
    }
    nlohmann::json ExportJson(const void* Value) const override
    {
        nlohmann::json Out = nlohmann::json::array();
        for (const T& Element : this->Get(Value))
        {
            Out.push_back(Inner->ExportJson(&Element));
        }
        return Out;
    }
    void NetSerialize(FNetWriter& Writer, const void* Value) const override
    {
        const TArray<T>& Elements = this->Get(Value);
        // The count goes first because the elements carry no end marker; the reader needs it to
        // know how many to take.
        Writer.WriteUInt(static_cast<uint64>(Elements.Num()));
        for (const T& Element : Elements)
        {
            Inner->NetSerialize(Writer, &Element);
        }
    }
    bool NetDeserialize(FNetReader& Reader, void* Value) const override
    {
        const int32 Count = Reader.ReadArrayNum();
        // Checked before Count is used, so a failed read never decides the size of the array.
        if (Reader.IsError())
        {
            return false;
        }
        TArray<T> Elements;
        Elements.SetNum(Count);
        for (T& Element : Elements)
        {
            // A failure abandons the partly filled local array, and the stored one keeps its
            // former content.
            if (!Inner->NetDeserialize(Reader, &Element))
            {
                return false;
            }
        }
        this->Get(Value) = std::move(Elements);
        return true;
    }
    void ClearDestroyedReferences(void* Value) const override
    {
        // Elements are cleared in place, so the array keeps its length: a destroyed object leaves
        // a null entry, and the indices of the others do not shift.
        for (T& Element : this->Get(Value))
        {
            Inner->ClearDestroyedReferences(&Element);
        }
    }
    // Asks about the element type, so an empty array of object pointers still answers true.
    bool ContainsObjectReference() const override { return Inner->ContainsObjectReference(); }

private:
    // Describes one element, not the array. Owned here, so references from GetInner() last only as
    // long as this property.
    std::unique_ptr<FProperty> Inner;
};

/// Shared text conversion of map values.
bool ImportMapJson(const FProperty& KeyProperty, const FProperty& ValueProperty, const nlohmann::json& Json, const FImportContext& Context,
    const std::function<bool(const void* Key, const void* Value, std::string& Error)>& AddPair, void* KeyScratch, void* ValueScratch,
    FImportError& Error);
// Takes pointers to keys and values so that it need not know their types. They point at existing
// entries, which must stay unchanged until the call returns.
nlohmann::json ExportMapJson(
    const FProperty& KeyProperty, const FProperty& ValueProperty, const std::vector<std::pair<const void*, const void*>>& Pairs);

/// A TMap. In text it is an object by key ({ "Steel": 2 }) where each key reads from its text,
/// or an array of [key, value] pairs for any key; a key given twice is an error. A pair whose
/// key object is collected is dropped; value objects that are collected become null.
template <typename K, typename V>
class TMapProperty final : public TPropertyBase<TMap<K, V>>
{
public:
    // Key and value each get a property at offset 0, since both are always handed the address of
    // the key or value itself.
    TMapProperty(FName InName, int32 InOffset, EPropertyFlags InFlags)
        : TPropertyBase<TMap<K, V>>(InName, InOffset, InFlags), KeyProp(MakeProperty<K>(InName, 0, CPF_None)),
          ValueProp(MakeProperty<V>(InName, 0, CPF_None))
    {
    }

    const FProperty& GetKeyProperty() const { return *KeyProp; }
    const FProperty& GetValueProperty() const { return *ValueProp; }
    FString GetCPPType() const override { return FString("TMap<") + KeyProp->GetCPPType() + FString(", ") + ValueProp->GetCPPType() + FString(">"); }
    bool Identical(const void* A, const void* B) const override
    {
        const TMap<K, V>& Left = this->Get(A);
        const TMap<K, V>& Right = this->Get(B);
        if (Left.Num() != Right.Num())
        {
            return false;
        }
        // Both maps are walked in step, so pairs are matched by position in iteration order, not
        // by lookup. The equal counts checked above keep It from running past the end of Right.
        auto It = Right.begin();
        for (const auto& Pair : Left)
        {
            if (!KeyProp->Identical(&Pair.Key, &It->Key) || !ValueProp->Identical(&Pair.Value, &It->Value))
            {
                return false;
            }
            ++It;
        }
        return true;
    }
    bool ImportJson(void* Value, const nlohmann::json& Json, const FImportContext& Context, FImportError& Error) const override
    {
        TMap<K, V> Imported;
        // One typed key and one typed value serve as scratch space for the whole import, because
        // ImportMapJson sees only void pointers and cannot create a K or V itself.
        K Key{};
        V Element{};
        // Bridges back from void pointers to K and V. It captures Imported by reference, so it may
        // be used only during this call. For [["Steel", 2], ["Steel", 3]] the first pair is added,
        // and the second finds its key present and fails, instead of one value silently winning.
        const auto AddPair = [&Imported](const void* NewKey, const void* NewValue, std::string& PairError) {
            const K& TypedKey = *static_cast<const K*>(NewKey);
            if (Imported.Contains(TypedKey))
            {
                PairError = "a key given twice";
                return false;
            }
            Imported.Add(TypedKey, *static_cast<const V*>(NewValue));
            return true;
        };
        if (!ImportMapJson(*KeyProp, *ValueProp, Json, Context, AddPair, &Key, &Element, Error))
        {
            return false;
        }
        // Reached only when every pair was accepted, so a failed import leaves the old map as it
        // was.
        this->Get(Value) = std::move(Imported);
        return true;
    }
    nlohmann::json ExportJson(const void* Value) const override
    {
        // Collects addresses into the map instead of copies. They stay valid because the map is
        // not modified before ExportMapJson returns.
        std::vector<std::pair<const void*, const void*>> Pairs;
        for (const auto& Pair : this->Get(Value))
        {
            Pairs.emplace_back(&Pair.Key, &Pair.Value);
        }
        return ExportMapJson(*KeyProp, *ValueProp, Pairs);
    }
    void NetSerialize(FNetWriter& Writer, const void* Value) const override
    {
        const TMap<K, V>& Map = this->Get(Value);
        // Layout: the count, then key and value in turn for each pair. NetDeserialize relies on
        // exactly this order.
        Writer.WriteUInt(static_cast<uint64>(Map.Num()));
        for (const auto& Pair : Map)
        {
            KeyProp->NetSerialize(Writer, &Pair.Key);
            ValueProp->NetSerialize(Writer, &Pair.Value);
        }
    }
    bool NetDeserialize(FNetReader& Reader, void* Value) const override
    {
        const int32 Count = Reader.ReadArrayNum();
        if (Reader.IsError())
        {
            return false;
        }
        TMap<K, V> Map;
        for (int32 Index = 0; Index < Count; ++Index)
        {
            // Declared inside the loop so that every pair starts from fresh values and nothing
            // carries over from the previous one.
            K Key{};
            V Element{};
            // The || reads the key first and skips the value if that fails, which keeps the reads
            // in the order they were written.
            if (!KeyProp->NetDeserialize(Reader, &Key) || !ValueProp->NetDeserialize(Reader, &Element))
            {
                return false;
            }
            Map.Add(Key, Element);
        }
        this->Get(Value) = std::move(Map);
        return true;
    }
    // Values can be nulled in place, but a key cannot, since changing it inside the map would
    // break lookup. Pairs with a surviving key are therefore gathered in Kept, which replaces the
    // map only if some key was lost.
    void ClearDestroyedReferences(void* Value) const override
    {
        TMap<K, V>& Map = this->Get(Value);
        TMap<K, V> Kept;
        bool bChanged = false;
        for (auto& Pair : Map)
        {
            // Clearing a copy and comparing it with the original reveals whether the key held a
            // destroyed object. A key that was already null does not change, so its pair stays.
            K Key = Pair.Key;
            KeyProp->ClearDestroyedReferences(&Key);
            if (!KeyProp->Identical(&Key, &Pair.Key))
            {
                bChanged = true; // the key's object is gone: the pair goes with it
                continue;
            }
            // Clears the value in the map itself before it is copied to Kept, so the result is
            // right whether or not Kept ends up being used.
            ValueProp->ClearDestroyedReferences(&Pair.Value);
            Kept.Add(Pair.Key, Pair.Value);
        }
        if (bChanged)
        {
            // When no key was lost, Map already holds the cleared values and Kept is discarded.
            Map = std::move(Kept);
        }
    }
    bool ContainsObjectReference() const override { return KeyProp->ContainsObjectReference() || ValueProp->ContainsObjectReference(); }

private:
    // Both are owned here and describe a single key and a single value; the references from
    // GetKeyProperty() and GetValueProperty() depend on them.
    std::unique_ptr<FProperty> KeyProp;
    std::unique_ptr<FProperty> ValueProp;
};

/// A dynamic multicast delegate (BlueprintAssignable). Native code binds to it through its
/// type, and reflection through AddBinding; it is never set from text or replicated.
class FMulticastDelegateProperty : public FProperty
{
public:
    // Size and alignment are passed in because only the derived template knows the concrete
    // delegate type.
    FMulticastDelegateProperty(FName InName, int32 InOffset, int32 InSize, int32 InAlignment, EPropertyFlags InFlags, const UFunction* InSignature)
        : FProperty(InName, InOffset, InSize, InAlignment, InFlags), Signature(InSignature)
    {
    }
    /// The signature: the function "<Name>__DelegateSignature", whose parameters are the delegate's.
    const UFunction* GetSignatureFunction() const { return Signature; }
    /// Binds Callback, owned by Object (skipped once Object is gone), to the delegate at Value; each
    /// broadcast hands it the arguments as a parameter block of the signature.
    virtual void AddBinding(void* Value, UObject* Object, std::function<void(void* Params)> Callback) const = 0;

    // Always equal, so a comparison of two containers never reports a difference because of their
    // listeners.
    bool Identical(const void*, const void*) const override { return true; } // bindings are not values
    bool ImportJson(void*, const nlohmann::json&, const FImportContext&, FImportError& Error) const override
    {
        Error = "a delegate is bound by code, not set from content";
        return false;
    }
    nlohmann::json ExportJson(const void*) const override { return nullptr; }
    // Writes nothing, and NetDeserialize reads nothing and succeeds, so the two stay in step in
    // the stream.
    void NetSerialize(FNetWriter&, const void*) const override {}
    bool NetDeserialize(FNetReader&, void*) const override { return true; }

private:
    // Not owned. Bindings made by AddBinding capture this pointer too, so the function must
    // outlive them as well as the property, and must not be null when a bound delegate broadcasts.
    const UFunction* Signature;
};

// Args must agree in number, order and decayed type with the properties of the signature function,
// because AddBinding matches them by position alone.
template <typename... Args>
class TMulticastDelegateProperty final : public FMulticastDelegateProperty
{
public:
    using FDelegate = TDynamicMulticastDelegate<Args...>;
    TMulticastDelegateProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, const UFunction* InSignature)
        : FMulticastDelegateProperty(
              InName, InOffset, static_cast<int32>(sizeof(FDelegate)), static_cast<int32>(alignof(FDelegate)), InFlags, InSignature)
    {
    }
    FString GetCPPType() const override { return "FMulticastScriptDelegate"; }
    void InitializeValue(void* Dest) const override { new (Dest) FDelegate(); }
    void DestroyValue(void* Value) const override { static_cast<FDelegate*>(Value)->~FDelegate(); }
    void CopyValue(void* Dest, const void* Src) const override { *static_cast<FDelegate*>(Dest) = *static_cast<const FDelegate*>(Src); }
    void AddBinding(void* Value, UObject* Object, std::function<void(void* Params)> Callback) const override
    {
        // Fetched once and captured by value, so the binding does not hold on to this property
        // object.
        const UFunction* Function = GetSignatureFunction();
        static_cast<FDelegate*>(Value)->Add(Object, [Function, Callback = std::move(Callback)](Args... CallArgs) {
            // A new parameter block is built for each broadcast and each binding, and is gone when
            // the lambda returns. Callback must therefore not keep the pointer it is given.
            FFunctionParams Params(*Function);
            // The fold below runs left to right, so Index++ pairs argument 0 with property 0 and
            // so on. With (int32, const FString&), decay removes the reference and const, and the
            // values are assigned as int32 and FString. With no arguments the fold vanishes, hence
            // maybe_unused.
            [[maybe_unused]] const TArray<FProperty*> Parameters = Function->GetProperties();
            [[maybe_unused]] int32 Index = 0;
            ((*static_cast<std::decay_t<Args>*>(Parameters[Index++]->ContainerPtrToValuePtr(Params.GetData())) = CallArgs), ...);
            // Nothing is copied back afterwards, so changes that Callback makes in the block do
            // not reach the broadcaster's arguments.
            Callback(Params.GetData());
        });
    }
};

// This trait and those below let MakeProperty recognise a template and recover its arguments. The
// primary templates have no member types, so these may be named only in a branch where value is
// true.
template <typename T>
struct TIsTMap : std::false_type
{
};
// Matches the exact, unqualified type; a const TMap falls back to the primary template.
template <typename K, typename V>
struct TIsTMap<TMap<K, V>> : std::true_type
{
    using Key = K;
    using Value = V;
};
template <typename T>
struct TIsTArray : std::false_type
{
};
template <typename T>
struct TIsTArray<TArray<T>> : std::true_type
{
    using Element = T;
};
template <typename T>
struct TIsSubclassOf : std::false_type
{
};
template <typename T>
struct TIsSubclassOf<TSubclassOf<T>> : std::true_type
{
    using Base = T;
};
template <typename T>
struct TIsWeakObjectPtr : std::false_type
{
};
template <typename T>
struct TIsWeakObjectPtr<TWeakObjectPtr<T>> : std::true_type
{
    using Object = T;
};
template <typename T>
struct TIsEnumAsByte : std::false_type
{
};
// Enum recovers the type inside the wrapper, which TEnumProperty needs beside the storage type.
template <typename E>
struct TIsEnumAsByte<TEnumAsByte<E>> : std::true_type
{
    using Enum = E;
};

/// Builds the property for a C++ value type; a type reflection cannot hold fails to compile.
template <typename T>
std::unique_ptr<FProperty> MakeProperty(FName Name, int32 Offset, EPropertyFlags Flags)
{
    // These are exact type matches, so an integer type not listed here, such as int16, is not
    // widened but falls through to the final static_assert. A type added here also needs its name
    // in TNumericProperty::GetCPPType.
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, uint8> || std::is_same_v<T, int32> || std::is_same_v<T, int64> ||
                  std::is_same_v<T, uint32> || std::is_same_v<T, float> || std::is_same_v<T, double>)
    {
        return std::make_unique<TNumericProperty<T>>(Name, Offset, Flags);
    }
    else if constexpr (std::is_same_v<T, FString>)
    {
        return std::make_unique<FStrProperty>(Name, Offset, Flags);
    }
    else if constexpr (std::is_same_v<T, FName>)
    {
        return std::make_unique<FNameProperty>(Name, Offset, Flags);
    }
    else if constexpr (std::is_enum_v<T>)
    {
        // An enum stored as itself, so storage type and enum type are the same.
        return std::make_unique<TEnumProperty<T, T>>(Name, Offset, Flags);
    }
    else if constexpr (TIsEnumAsByte<T>::value)
    {
        // Here they differ: the storage is the wrapper, while names and conversion use the enum
        // inside it.
        return std::make_unique<TEnumProperty<T, typename TIsEnumAsByte<T>::Enum>>(Name, Offset, Flags);
    }
    else if constexpr (TIsTArray<T>::value)
    {
        // The array's constructor calls MakeProperty again for the element, so an unsupported
        // element type also fails to compile.
        return std::make_unique<TArrayProperty<typename TIsTArray<T>::Element>>(Name, Offset, Flags);
    }
    else if constexpr (TIsTMap<T>::value)
    {
        return std::make_unique<TMapProperty<typename TIsTMap<T>::Key, typename TIsTMap<T>::Value>>(Name, Offset, Flags);
    }
    else if constexpr (TIsSubclassOf<T>::value)
    {
        return std::make_unique<TClassProperty<typename TIsSubclassOf<T>::Base>>(Name, Offset, Flags);
    }
    else if constexpr (TIsWeakObjectPtr<T>::value)
    {
        return std::make_unique<TWeakObjectProperty<typename TIsWeakObjectPtr<T>::Object>>(Name, Offset, Flags);
    }
    else if constexpr (std::is_same_v<T, UClass*>)
    {
        // Must be tested before the general pointer branch, which would otherwise take UClass* and
        // treat it as a reference to an ordinary object.
        return std::make_unique<FClassPointerProperty>(Name, Offset, Flags);
    }
    else if constexpr (std::is_pointer_v<T>)
    {
        using TObject = std::remove_cv_t<std::remove_pointer_t<T>>;
        // is_base_of needs the complete class, so the header defining TObject must be included
        // where the property is made; a forward declaration is not enough.
        static_assert(std::is_base_of_v<UObject, TObject>, "only object pointers can be reflected");
        return std::make_unique<TObjectProperty<TObject>>(Name, Offset, Flags);
    }
    else
    {
        // Last, because it accepts by concept and not by exact type. Everything not handled above
        // must describe itself as a structure or stop here.
        static_assert(CReflectedStruct<T>, "type cannot be reflected: give it a StaticStruct()");
        return std::make_unique<TStructProperty<T>>(Name, Offset, Flags);
    }
}

/// Byte offset of a data member (the Itanium ABI stores member pointers as offsets).
template <typename TClass, typename TValue>
int32 MemberOffset(TValue TClass::*Member)
{
    // Guards the bit_cast below: on an ABI where data member pointers have another size, this
    // stops the build.
    static_assert(sizeof(Member) == sizeof(std::ptrdiff_t));
    // For a struct with two int32 members, Count and then Total, &FStats::Total holds 4 and gives
    // 4. A null member pointer is stored as -1, so it must not be passed. For an inherited member
    // TClass is deduced as the base class, and the offset counts from there.
    return static_cast<int32>(std::bit_cast<std::ptrdiff_t>(Member));
}
