/*
 * Wraps std::vector behind int32 counts and indices, so growth, copying and element lifetime
 * follow the vector's rules. operator[] goes through check, and so do Insert, RemoveAt,
 * RemoveAtSwap, Pop and SetNum before they change anything, so a failure handler that throws
 * leaves the elements as they were. The index searches scan from the front and report INDEX_NONE
 * when nothing matches. Pointers, references and iterators into the array stop being valid once
 * growth reallocates the storage.
 */
#pragma once

// Dynamic array with the engine's container interface, stored contiguously.

#include "core/CoreTypes.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

template <typename T>
class TArray
{
public:
    using ElementType = T;

    TArray() = default;
    TArray(std::initializer_list<T> Init) : Data(Init) {}
    TArray(const T* Ptr, int32 Count) : Data(Ptr, Ptr + Count) {}

    /// Number of elements.
    int32 Num() const { return static_cast<int32>(Data.size()); }
    /// Allocated capacity in elements.
    int32 Max() const { return static_cast<int32>(Data.capacity()); }
    bool IsEmpty() const { return Data.empty(); }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }

    T& operator[](int32 Index)
    {
        check(IsValidIndex(Index));
        return Data[static_cast<size_t>(Index)];
    }
    const T& operator[](int32 Index) const
    {
        check(IsValidIndex(Index));
        return Data[static_cast<size_t>(Index)];
    }

    T* GetData() { return Data.data(); }
    const T* GetData() const { return Data.data(); }
    // Counts back from the end: with 5 elements, Last(1) reads index 5 - 1 - 1 = 3. On an empty
    // array the index is -1, so the check in operator[] fails.
    T& Last(int32 IndexFromEnd = 0) { return (*this)[Num() - 1 - IndexFromEnd]; }
    const T& Last(int32 IndexFromEnd = 0) const { return (*this)[Num() - 1 - IndexFromEnd]; }
    T& Top() { return Last(); }

    /// Appends an element; returns its index.
    int32 Add(const T& Item)
    {
        Data.push_back(Item);
        return Num() - 1;
    }
    int32 Add(T&& Item)
    {
        Data.push_back(std::move(Item));
        return Num() - 1;
    }
    template <typename... ArgsType>
    int32 Emplace(ArgsType&&... Args)
    {
        Data.emplace_back(std::forward<ArgsType>(Args)...);
        return Num() - 1;
    }
    /// Appends a value-initialised element; returns its index.
    int32 AddDefaulted(int32 Count = 1)
    {
        // Read before the resize because the old count is the index of the first new element:
        // adding 3 to an array of 4 returns 4.
        const int32 First = Num();
        Data.resize(Data.size() + static_cast<size_t>(Count));
        return First;
    }
    /// Appends the item unless an equal one is present; returns its index.
    int32 AddUnique(const T& Item)
    {
        // Linear scan, so filling a large array this way takes quadratic time.
        const int32 Found = Find(Item);
        return Found != INDEX_NONE ? Found : Add(Item);
    }
    void Append(const TArray& Other) { Data.insert(Data.end(), Other.Data.begin(), Other.Data.end()); }
    void Insert(const T& Item, int32 Index)
    {
        // Index may equal Num(), which appends.
        check(Index >= 0 && Index <= Num());
        Data.insert(Data.begin() + Index, Item);
    }
    void Push(const T& Item) { Add(Item); }
    T Pop()
    {
        check(Num() > 0);
        // Moved out first, because pop_back destroys the element.
        T Item = std::move(Data.back());
        Data.pop_back();
        return Item;
    }

    /// Removes the element at Index, keeping the order of the rest.
    void RemoveAt(int32 Index, int32 Count = 1)
    {
        // A Count of 0 is allowed and removes nothing, even with Index equal to Num().
        check(Count >= 0 && Index >= 0 && Index + Count <= Num());
        Data.erase(Data.begin() + Index, Data.begin() + Index + Count);
    }
    /// Removes the element at Index by moving the last element into its place.
    void RemoveAtSwap(int32 Index)
    {
        check(IsValidIndex(Index));
        // The last element needs no replacement; skipping the assignment avoids moving it onto
        // itself, which can lose its value.
        if (Index != Num() - 1)
        {
            Data[static_cast<size_t>(Index)] = std::move(Data.back());
        }
        Data.pop_back();
    }
    /// Removes every element equal to Item, keeping order; returns the count removed.
    int32 Remove(const T& Item)
    {
        const auto OldSize = Data.size();
        Data.erase(std::remove(Data.begin(), Data.end(), Item), Data.end());
        return static_cast<int32>(OldSize - Data.size());
    }
    /// Removes the first element equal to Item, keeping order.
    int32 RemoveSingle(const T& Item)
    {
        const int32 Index = Find(Item);
        if (Index == INDEX_NONE)
        {
            return 0;
        }
        RemoveAt(Index);
        return 1;
    }
    int32 RemoveSwap(const T& Item)
    {
        int32 Removed = 0;
        // Runs backwards so that the element RemoveAtSwap moves into Index has already been
        // tested. Removing A from [A, B, A, C] gives [A, B, C] at index 2, then [C, B] at index 0,
        // and returns 2.
        for (int32 Index = Num() - 1; Index >= 0; --Index)
        {
            if (Data[static_cast<size_t>(Index)] == Item)
            {
                RemoveAtSwap(Index);
                ++Removed;
            }
        }
        return Removed;
    }
    template <typename Predicate>
    int32 RemoveAll(Predicate Pred)
    {
        const auto OldSize = Data.size();
        // remove_if packs the kept elements to the front in their order; erase then cuts off the
        // leftover tail.
        Data.erase(std::remove_if(Data.begin(), Data.end(), Pred), Data.end());
        return static_cast<int32>(OldSize - Data.size());
    }

    /// Resizes to Count elements; new elements are value-initialised.
    void SetNum(int32 Count)
    {
        check(Count >= 0);
        Data.resize(static_cast<size_t>(Count));
    }
    // This and the next variant forward to SetNum, so added elements are value-initialised here
    // too.
    void SetNumZeroed(int32 Count) { SetNum(Count); }
    void SetNumUninitialized(int32 Count) { SetNum(Count); }
    void Reserve(int32 Count) { Data.reserve(static_cast<size_t>(Count)); }
    /// Removes every element and releases the memory unless Slack asks to keep some.
    void Empty(int32 Slack = 0)
    {
        // Swapping with a temporary frees the old block when the temporary dies; clear() would
        // keep the capacity.
        std::vector<T>().swap(Data);
        if (Slack > 0)
        {
            Data.reserve(static_cast<size_t>(Slack));
        }
    }
    /// Removes every element and keeps the memory.
    void Reset() { Data.clear(); }

    int32 Find(const T& Item) const
    {
        for (int32 Index = 0; Index < Num(); ++Index)
        {
            if (Data[static_cast<size_t>(Index)] == Item)
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }
    bool Find(const T& Item, int32& OutIndex) const
    {
        // OutIndex is written on failure too, as INDEX_NONE.
        OutIndex = Find(Item);
        return OutIndex != INDEX_NONE;
    }
    bool Contains(const T& Item) const { return Find(Item) != INDEX_NONE; }
    template <typename Predicate>
    int32 IndexOfByPredicate(Predicate Pred) const
    {
        for (int32 Index = 0; Index < Num(); ++Index)
        {
            if (Pred(Data[static_cast<size_t>(Index)]))
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }
    template <typename Predicate>
    const T* FindByPredicate(Predicate Pred) const
    {
        const int32 Index = IndexOfByPredicate(Pred);
        // Points into the array's own storage, so it holds only until the array reallocates or the
        // element moves.
        return Index == INDEX_NONE ? nullptr : &Data[static_cast<size_t>(Index)];
    }
    template <typename Predicate>
    void Sort(Predicate Pred)
    {
        // Pred must be a strict weak ordering (false for equal elements); equal elements may
        // change places, unlike in StableSort.
        std::sort(Data.begin(), Data.end(), Pred);
    }
    void Sort() { std::sort(Data.begin(), Data.end()); }
    template <typename Predicate>
    void StableSort(Predicate Pred)
    {
        std::stable_sort(Data.begin(), Data.end(), Pred);
    }

    bool operator==(const TArray& Other) const { return Data == Other.Data; }
    bool operator!=(const TArray& Other) const { return Data != Other.Data; }

    auto begin() { return Data.begin(); }
    auto end() { return Data.end(); }
    auto begin() const { return Data.begin(); }
    auto end() const { return Data.end(); }

    /// The underlying storage, for engine internals.
    std::vector<T>& GetVector() { return Data; }
    const std::vector<T>& GetVector() const { return Data; }

private:
    std::vector<T> Data;
};
