#pragma once

// A reference that does not keep its object alive and turns invalid once the
// object is destroyed or pending kill.

#include "object/Object.h"

template <typename T>
class TWeakObjectPtr
{
public:
    TWeakObjectPtr() = default;
    TWeakObjectPtr(std::nullptr_t) {}
    TWeakObjectPtr(const T* Object) { Reset(Object); }
    template <typename U>
    TWeakObjectPtr(const TWeakObjectPtr<U>& Other) : ObjectIndex(Other.ObjectIndex), ObjectSerial(Other.ObjectSerial)
    {
        static_assert(std::is_convertible_v<U*, T*>);
    }

    TWeakObjectPtr& operator=(const T* Object)
    {
        Reset(Object);
        return *this;
    }

    /// The object, or null once it is destroyed or pending kill.
    T* Get() const
    {
        UObject* Object = GetEvenIfPendingKill();
        return Object && !Object->IsPendingKill() ? static_cast<T*>(Object) : nullptr;
    }
    /// The object while its memory is alive, pending kill or not.
    T* GetEvenIfPendingKill() const
    {
        return ObjectIndex == INDEX_NONE ? nullptr : static_cast<T*>(FUObjectArray::Get().Resolve(ObjectIndex, ObjectSerial));
    }
    bool IsValid() const { return Get() != nullptr; }
    /// True when it was set to an object that is now gone.
    bool IsStale() const { return ObjectIndex != INDEX_NONE && Get() == nullptr; }
    void Reset()
    {
        ObjectIndex = INDEX_NONE;
        ObjectSerial = 0;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return IsValid(); }
    bool operator==(const TWeakObjectPtr& Other) const { return ObjectIndex == Other.ObjectIndex && ObjectSerial == Other.ObjectSerial; }
    bool operator==(const T* Object) const { return Get() == Object; }

private:
    template <typename U>
    friend class TWeakObjectPtr;

    void Reset(const T* Object)
    {
        if (!Object)
        {
            Reset();
            return;
        }
        ObjectIndex = Object->GetUniqueID();
        ObjectSerial = FUObjectArray::Get().GetSerial(ObjectIndex);
    }

    int32 ObjectIndex = INDEX_NONE;
    int32 ObjectSerial = 0;
};
