#pragma once

// A map from live objects to values, indexed by the object table's slot and checked against the
// slot's serial, so lookups cost no hashing and a reused slot never matches an old entry.

#include "core/CoreTypes.h"
#include "object/Object.h"

#include <vector>

template <typename T>
class TNetObjectSlotMap
{
public:
    /// The value stored for Object, or null.
    T* Find(const UObject* Object)
    {
        if (!Object)
        {
            return nullptr;
        }
        const int32 Index = Object->GetUniqueID();
        if (Index < 0 || Index >= static_cast<int32>(Entries.size()))
        {
            return nullptr;
        }
        FEntry& Entry = Entries[static_cast<size_t>(Index)];
        return Entry.bSet && Entry.Serial == FUObjectArray::Get().GetSerial(Index) ? &Entry.Value : nullptr;
    }
    const T* Find(const UObject* Object) const { return const_cast<TNetObjectSlotMap*>(this)->Find(Object); }

    /// Stores Value for Object, replacing any earlier value.
    void Add(const UObject* Object, T Value)
    {
        check(Object != nullptr);
        const int32 Index = Object->GetUniqueID();
        if (Index >= static_cast<int32>(Entries.size()))
        {
            Entries.resize(static_cast<size_t>(Index) + 1);
        }
        Entries[static_cast<size_t>(Index)] = FEntry{FUObjectArray::Get().GetSerial(Index), true, std::move(Value)};
    }

    /// Removes the entry of the object that had slot Index and serial Serial, if it is still there.
    void Remove(int32 Index, int32 Serial)
    {
        if (Index >= 0 && Index < static_cast<int32>(Entries.size()) && Entries[static_cast<size_t>(Index)].Serial == Serial)
        {
            Entries[static_cast<size_t>(Index)] = FEntry();
        }
    }

    void Reset() { Entries.clear(); }

private:
    struct FEntry
    {
        int32 Serial = 0;
        bool bSet = false;
        T Value{};
    };
    std::vector<FEntry> Entries;
};
