/*
 * Keeps key-value pairs in one contiguous vector and finds keys by a linear scan with ==, so a
 * lookup takes time proportional to the number of pairs and keys need neither a hash nor an
 * ordering. Insertion and removal look the key up through IndexOf first, which keeps keys unique
 * as long as callers do not change Key through an iterator. References and pointers to values last
 * only until an insertion reallocates the vector or a removal shifts the pairs.
 */
#pragma once

// Associative container with the engine's map interface; iteration follows insertion order.

#include "core/CoreTypes.h"

#include <cstddef>
#include <utility>
#include <vector>

template <typename KeyType, typename ValueType>
class TMap
{
public:
    struct TPair
    {
        KeyType Key;
        ValueType Value;
    };

    int32 Num() const { return static_cast<int32>(Pairs.size()); }
    bool Contains(const KeyType& Key) const { return IndexOf(Key) >= 0; }

    /// Sets the value for Key, replacing any earlier one; returns a reference to it.
    ValueType& Add(const KeyType& Key, const ValueType& Value)
    {
        const int32 Index = IndexOf(Key);
        if (Index >= 0)
        {
            Pairs[static_cast<size_t>(Index)].Value = Value;
            return Pairs[static_cast<size_t>(Index)].Value;
        }
        Pairs.push_back({Key, Value});
        return Pairs.back().Value;
    }
    ValueType& FindOrAdd(const KeyType& Key)
    {
        const int32 Index = IndexOf(Key);
        if (Index >= 0)
        {
            return Pairs[static_cast<size_t>(Index)].Value;
        }
        // A missing key gets a value-initialized entry, so even a read through operator[] inserts:
        // on an empty map it leaves Num() at 1.
        Pairs.push_back({Key, ValueType()});
        return Pairs.back().Value;
    }
    ValueType* Find(const KeyType& Key)
    {
        const int32 Index = IndexOf(Key);
        return Index >= 0 ? &Pairs[static_cast<size_t>(Index)].Value : nullptr;
    }
    const ValueType* Find(const KeyType& Key) const
    {
        const int32 Index = IndexOf(Key);
        return Index >= 0 ? &Pairs[static_cast<size_t>(Index)].Value : nullptr;
    }
    // Returns a copy, and a default value for a missing key without inserting it, unlike
    // operator[].
    ValueType FindRef(const KeyType& Key) const
    {
        const ValueType* Found = Find(Key);
        return Found ? *Found : ValueType();
    }
    ValueType& operator[](const KeyType& Key) { return FindOrAdd(Key); }
    int32 Remove(const KeyType& Key)
    {
        const int32 Index = IndexOf(Key);
        if (Index < 0)
        {
            return 0;
        }
        // Erasing moves the later pairs down by one, which keeps insertion order at linear cost.
        Pairs.erase(Pairs.begin() + Index);
        return 1;
    }
    // Swapping with a temporary releases the storage as well; clear() would keep the capacity.
    void Empty() { std::vector<TPair>().swap(Pairs); }

    auto begin() { return Pairs.begin(); }
    auto end() { return Pairs.end(); }
    auto begin() const { return Pairs.begin(); }
    auto end() const { return Pairs.end(); }

private:
    int32 IndexOf(const KeyType& Key) const
    {
        for (size_t Index = 0; Index < Pairs.size(); ++Index)
        {
            if (Pairs[Index].Key == Key)
            {
                return static_cast<int32>(Index);
            }
        }
        return -1;
    }

    std::vector<TPair> Pairs;
};
