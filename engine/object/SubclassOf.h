#pragma once

// A class reference restricted to T and its subclasses.

#include "object/Class.h"

template <typename T>
class TSubclassOf
{
public:
    TSubclassOf() = default;
    TSubclassOf(std::nullptr_t) {}
    /// Holds Class when it is T or derives from it, otherwise null.
    TSubclassOf(UClass* InClass) : Class(InClass && InClass->IsChildOf(T::StaticClass()) ? InClass : nullptr) {}
    template <typename U>
    TSubclassOf(const TSubclassOf<U>& Other) : Class(Other.Get())
    {
        static_assert(std::is_convertible_v<U*, T*>);
    }

    UClass* Get() const { return Class; }
    UClass* operator*() const { return Class; }
    UClass* operator->() const { return Class; }
    operator UClass*() const { return Class; }
    /// The class default object as a T, or null.
    T* GetDefaultObject() const { return Class ? static_cast<T*>(Class->GetDefaultObject()) : nullptr; }
    bool operator==(const TSubclassOf& Other) const { return Class == Other.Class; }

private:
    UClass* Class = nullptr;
};
