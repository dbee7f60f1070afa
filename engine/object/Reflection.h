#pragma once

// Registration of reflected classes, structures and enumerations. Every module
// uses the same style: a StaticClass()/StaticStruct() defined with
// DefineClass/DefineStruct, and StaticEnum<E>() defined with DefineEnum.

#include "object/Class.h"
#include "object/Object.h"
#include "object/PropertyTypes.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

/// The named flag sets every registration uses, so a property's editing rules read the same in every module.
namespace Reflect
{
/// Editable in content and readable and writable from script.
inline constexpr EPropertyFlags Edit = CPF_EditAnywhere | CPF_BlueprintReadWrite;
/// Editable in content, not visible to script.
inline constexpr EPropertyFlags EditOnly = CPF_EditAnywhere;
/// As Edit, shown among the advanced settings.
inline constexpr EPropertyFlags EditAdvanced = CPF_EditAnywhere | CPF_BlueprintReadWrite | CPF_AdvancedDisplay;
/// Editable in content, readable from script only.
inline constexpr EPropertyFlags EditReadOnly = CPF_EditAnywhere | CPF_BlueprintReadOnly;
/// Readable and writable from script, not editable in content.
inline constexpr EPropertyFlags ReadWrite = CPF_BlueprintReadWrite;
/// Readable from script only.
inline constexpr EPropertyFlags ReadOnly = CPF_BlueprintReadOnly;
/// Shown in content and readable from script, never written by either.
inline constexpr EPropertyFlags Visible = CPF_VisibleAnywhere | CPF_BlueprintReadOnly;
/// Reflected for collection and replication only.
inline constexpr EPropertyFlags Internal = CPF_None;
/// As Edit, and kept by saved games.
inline constexpr EPropertyFlags EditSaveGame = CPF_EditAnywhere | CPF_BlueprintReadWrite | CPF_SaveGame;
/// A multicast delegate that content and native code bind to.
inline constexpr EPropertyFlags Assignable = CPF_BlueprintAssignable;

/// A script-callable function.
inline constexpr EFunctionFlags Callable = FUNC_BlueprintCallable;
/// A script-callable function without side effects.
inline constexpr EFunctionFlags Pure = FUNC_BlueprintCallable | FUNC_BlueprintPure;
/// A script-callable function that runs only where the object has authority.
inline constexpr EFunctionFlags CallableAuthorityOnly = FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly;
/// An event with a native default body that content may override.
inline constexpr EFunctionFlags NativeEvent = FUNC_BlueprintNativeEvent;
/// An event that only content implements; without an override it does nothing.
inline constexpr EFunctionFlags ImplementableEvent = FUNC_BlueprintImplementableEvent;
/// Reflected so that delegates can be bound to it; not callable from script.
inline constexpr EFunctionFlags BindOnly = FUNC_None;
} // namespace Reflect

/// Storage type of a function parameter: references and const removed, object pointers made mutable.
template <typename A>
struct TParamStorage
{
    using Decayed = std::remove_cvref_t<A>;
    using Type = std::conditional_t<std::is_pointer_v<Decayed>, std::remove_cv_t<std::remove_pointer_t<Decayed>>*, Decayed>;
};
template <typename A>
using TParamStorageT = typename TParamStorage<A>::Type;

namespace ReflectionDetail
{
template <typename A>
EPropertyFlags ParamFlags()
{
    EPropertyFlags Flags = CPF_Parm;
    if constexpr (std::is_lvalue_reference_v<A>)
    {
        Flags = Flags | CPF_ReferenceParm;
        Flags = Flags | (std::is_const_v<std::remove_reference_t<A>> ? CPF_ConstParm : CPF_OutParm);
    }
    return Flags;
}

template <typename A>
A ArgFrom(void* Params, int32 Offset)
{
    return *reinterpret_cast<TParamStorageT<A>*>(static_cast<char*>(Params) + Offset);
}

/// Adds the parameters and return value of a signature to Function and returns their offsets.
template <typename R, typename... Args>
std::pair<std::array<int32, sizeof...(Args)>, int32> AddSignature(UFunction& Function, std::initializer_list<const char*> ParamNames)
{
    checkf(ParamNames.size() == sizeof...(Args), "parameter names do not match the function's parameters");
    std::array<int32, sizeof...(Args)> Offsets{};
    const char* const* Name = ParamNames.begin();
    size_t Index = 0;
    ((Offsets[Index++] = Function.AddParameter(MakeProperty<TParamStorageT<Args>>(FName(*Name++), 0, ParamFlags<Args>())).GetOffset()), ...);
    int32 ReturnOffset = INDEX_NONE;
    if constexpr (!std::is_void_v<R>)
    {
        ReturnOffset =
            Function.AddParameter(MakeProperty<TParamStorageT<R>>(FName("ReturnValue"), 0, CPF_Parm | CPF_OutParm | CPF_ReturnParm)).GetOffset();
    }
    return {Offsets, ReturnOffset};
}

template <typename R, typename... Args, typename TCall, size_t... I>
void CallWithParams(const TCall& Call, UObject* Target, void* Params, const std::array<int32, sizeof...(Args)>& Offsets, int32 ReturnOffset,
    std::index_sequence<I...>)
{
    if constexpr (std::is_void_v<R>)
    {
        (void)ReturnOffset;
        Call(Target, ArgFrom<Args>(Params, Offsets[I])...);
    }
    else
    {
        *reinterpret_cast<TParamStorageT<R>*>(static_cast<char*>(Params) + ReturnOffset) = Call(Target, ArgFrom<Args>(Params, Offsets[I])...);
    }
}

template <typename R, typename... Args, typename TCall>
void BindThunk(UFunction& Function, std::initializer_list<const char*> ParamNames, TCall Call)
{
    const auto [Offsets, ReturnOffset] = AddSignature<R, Args...>(Function, ParamNames);
    Function.SetThunk([Call, Offsets = Offsets, ReturnOffset = ReturnOffset](UObject* Target, void* Params) {
        CallWithParams<R, Args...>(Call, Target, Params, Offsets, ReturnOffset, std::index_sequence_for<Args...>{});
    });
}
} // namespace ReflectionDetail

/// Adds properties to a structure or class being defined.
template <typename TOwner>
class TPropertyBuilder
{
public:
    explicit TPropertyBuilder(UStruct& InTarget) : Target(InTarget) {}

    /// Registers a data member as a property, in declaration order.
    template <typename TBase, typename TValue>
    FProperty& Property(const char* Name, TValue TBase::*Member, EPropertyFlags Flags)
    {
        static_assert(std::is_base_of_v<TBase, TOwner>);
        TValue TOwner::*OwnMember = Member;
        return Target.AddProperty(MakeProperty<TValue>(FName(Name), MemberOffset(OwnMember), Flags));
    }
    /// Registers a property built by hand, such as one element of a fixed array under its own name.
    FProperty& Property(std::unique_ptr<FProperty> Built) { return Target.AddProperty(std::move(Built)); }

protected:
    UStruct& Target;
};

/// Adds properties and functions to a class being defined.
template <typename TClass>
class TClassBuilder : public TPropertyBuilder<TClass>
{
public:
    explicit TClassBuilder(UClass& InClass) : TPropertyBuilder<TClass>(InClass), Class(InClass) {}

    using TPropertyBuilder<TClass>::Property;
    /// Registers a dynamic multicast delegate member with its signature, "<Name>__DelegateSignature";
    /// ParamNames name the delegate's parameters in order.
    template <typename TBase, typename... Args>
    FProperty& Property(
        const char* Name, TDynamicMulticastDelegate<Args...> TBase::*Member, EPropertyFlags Flags, std::initializer_list<const char*> ParamNames = {})
    {
        static_assert(std::is_base_of_v<TBase, TClass>);
        static_assert((std::is_same_v<Args, std::decay_t<Args>> && ...), "delegate parameters are passed by value");
        const std::string SignatureName = std::string(Name) + "__DelegateSignature";
        UFunction& Signature = NewFunction(SignatureName.c_str(), FUNC_Delegate | FUNC_MulticastDelegate);
        ReflectionDetail::AddSignature<void, Args...>(Signature, ParamNames);
        Signature.SetThunk([](UObject*, void*) {});
        TDynamicMulticastDelegate<Args...> TClass::*OwnMember = Member;
        return this->Target.AddProperty(
            std::make_unique<TMulticastDelegateProperty<Args...>>(FName(Name), MemberOffset(OwnMember), Flags | CPF_BlueprintAssignable, &Signature));
    }

    /// Registers a member function; ParamNames name its parameters in order.
    template <typename TBase, typename R, typename... Args>
    UFunction& Function(const char* Name, R (TBase::*Method)(Args...), EFunctionFlags Flags, std::initializer_list<const char*> ParamNames = {})
    {
        static_assert(std::is_base_of_v<TBase, TClass>);
        UFunction& Function = NewFunction(Name, Flags);
        ReflectionDetail::BindThunk<R, Args...>(Function, ParamNames, [Method](UObject* Target, auto&&... CallArgs) -> R {
            return (static_cast<TClass*>(Target)->*Method)(std::forward<decltype(CallArgs)>(CallArgs)...);
        });
        return Function;
    }
    template <typename TBase, typename R, typename... Args>
    UFunction& Function(const char* Name, R (TBase::*Method)(Args...) const, EFunctionFlags Flags, std::initializer_list<const char*> ParamNames = {})
    {
        static_assert(std::is_base_of_v<TBase, TClass>);
        UFunction& Function = NewFunction(Name, Flags | FUNC_Const);
        ReflectionDetail::BindThunk<R, Args...>(Function, ParamNames, [Method](UObject* Target, auto&&... CallArgs) -> R {
            return (static_cast<const TClass*>(Target)->*Method)(std::forward<decltype(CallArgs)>(CallArgs)...);
        });
        return Function;
    }
    /// Registers a static function of the class (function libraries).
    template <typename R, typename... Args>
    UFunction& Function(const char* Name, R (*Static)(Args...), EFunctionFlags Flags, std::initializer_list<const char*> ParamNames = {})
    {
        UFunction& Function = NewFunction(Name, Flags | FUNC_Static);
        ReflectionDetail::BindThunk<R, Args...>(
            Function, ParamNames, [Static](UObject*, auto&&... CallArgs) -> R { return Static(std::forward<decltype(CallArgs)>(CallArgs)...); });
        return Function;
    }
    /// Sets the validation run on the server before a server call; same parameters as the call.
    template <typename TBase, typename... Args>
    void Validation(const char* FunctionName, bool (TBase::*Method)(Args...))
    {
        UFunction* Function = Class.FindFunctionByName(FName(FunctionName));
        checkf(Function != nullptr, "validation for an unregistered function");
        std::vector<int32> Offsets;
        for (FProperty* Param : Function->GetProperties())
        {
            if (!Param->HasAnyPropertyFlags(CPF_ReturnParm))
            {
                Offsets.push_back(Param->GetOffset());
            }
        }
        checkf(Offsets.size() == sizeof...(Args), "validation parameters do not match the call");
        Function->SetValidateThunk([Method, Offsets](UObject* Target, void* Params) {
            return CallValidate<TBase, Args...>(Method, Target, Params, Offsets, std::index_sequence_for<Args...>{});
        });
    }

private:
    template <typename TBase, typename... Args, size_t... I>
    static bool CallValidate(bool (TBase::*Method)(Args...), UObject* Target, [[maybe_unused]] void* Params,
        [[maybe_unused]] const std::vector<int32>& Offsets, std::index_sequence<I...>)
    {
        return (static_cast<TClass*>(Target)->*Method)(ReflectionDetail::ArgFrom<Args>(Params, Offsets[I])...);
    }

    UFunction& NewFunction(const char* Name, EFunctionFlags Flags)
    {
        return Class.AddFunction(std::make_unique<UFunction>(FName(Name), &Class, Flags));
    }

    UClass& Class;
};

template <typename TStruct>
using TStructBuilder = TPropertyBuilder<TStruct>;

namespace ReflectionDetail
{
template <typename T>
UObject* ConstructObject()
{
    T* Object = new T();
    check(static_cast<void*>(static_cast<UObject*>(Object)) == static_cast<void*>(Object));
    return Object;
}
} // namespace ReflectionDetail

/// Defines a class: registers it under Package with its parent T::Super, then
/// lets Describe add its properties and functions. Call once, from T::StaticClass().
template <typename T, typename TDescribe>
UClass* DefineClass(const char* Package, const char* Name, EClassFlags Flags, TDescribe Describe)
{
    static_assert(std::is_base_of_v<UObject, T> && !std::is_abstract_v<T>);
    UClass* Super = nullptr;
    if constexpr (!std::is_same_v<T, UObject>)
    {
        Super = T::Super::StaticClass();
    }
    auto* Class = new UClass(FName(Name), FString(Package), Super, Flags, &ReflectionDetail::ConstructObject<T>, static_cast<int32>(sizeof(T)));
    TClassBuilder<T> Builder(*Class);
    Describe(Builder);
    FTypeRegistry::Get().Register(Class);
    return Class;
}

/// Defines a plain structure; call once, from T::StaticStruct() or TBaseStructure<T>::Get().
template <typename T, typename TDescribe>
UScriptStruct* DefineStruct(const char* Package, const char* Name, TDescribe Describe)
{
    FStructOps Ops;
    Ops.Size = static_cast<int32>(sizeof(T));
    Ops.Alignment = static_cast<int32>(alignof(T));
    Ops.Construct = [](void* Dest) { new (Dest) T(); };
    Ops.Destruct = [](void* Value) { static_cast<T*>(Value)->~T(); };
    Ops.Copy = [](void* Dest, const void* Src) { *static_cast<T*>(Dest) = *static_cast<const T*>(Src); };
    if constexpr (std::equality_comparable<T>)
    {
        Ops.Equals = [](const void* A, const void* B) { return *static_cast<const T*>(A) == *static_cast<const T*>(B); };
    }
    auto* Struct = new UScriptStruct(FName(Name), FString(Package), Ops);
    TStructBuilder<T> Builder(*Struct);
    Describe(Builder);
    FTypeRegistry::Get().Register(Struct);
    return Struct;
}

/// Defines an enumeration from its value names; call once, from StaticEnum<E>().
template <typename E>
UEnum* DefineEnum(const char* Package, const char* Name, std::initializer_list<std::pair<const char*, E>> Values)
{
    std::vector<std::pair<FName, int64>> Entries;
    for (const auto& [ValueName, Value] : Values)
    {
        Entries.emplace_back(FName(ValueName), static_cast<int64>(Value));
    }
    auto* Enum = new UEnum(FName(Name), FString(Package), std::move(Entries));
    FTypeRegistry::Get().Register(Enum);
    return Enum;
}
