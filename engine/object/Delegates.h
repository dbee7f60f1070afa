#pragma once

// Multicast delegates: native ones bound to functions, lambdas or raw objects,
// and dynamic ones bound to objects, which skip objects that are gone.

#include "core/CoreTypes.h"
#include "object/Object.h"
#include "object/WeakObjectPtr.h"

#include <array>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

/// Identifies one binding of a native multicast delegate.
class FDelegateHandle
{
public:
    FDelegateHandle() = default;
    bool IsValid() const { return Id != 0; }
    void Reset() { Id = 0; }
    bool operator==(const FDelegateHandle& Other) const { return Id == Other.Id; }

private:
    template <typename Sig>
    friend class TMulticastDelegate;
    explicit FDelegateHandle(uint64 InId) : Id(InId) {}
    uint64 Id = 0;
};

template <typename Sig>
class TMulticastDelegate;

/// A native multicast delegate. Bindings added or removed during a broadcast
/// take effect for the next broadcast.
template <typename... Args>
class TMulticastDelegate<void(Args...)>
{
public:
    FDelegateHandle AddLambda(std::function<void(Args...)> Function) { return AddEntry(nullptr, std::move(Function)); }
    FDelegateHandle AddStatic(void (*Function)(Args...)) { return AddEntry(nullptr, Function); }
    /// Binds a member function of a plain object; the object must outlive the binding.
    template <typename T>
    FDelegateHandle AddRaw(T* Object, void (T::*Method)(Args...))
    {
        return AddEntry(Object, [Object, Method](Args... CallArgs) { (Object->*Method)(CallArgs...); });
    }
    template <typename T>
    FDelegateHandle AddRaw(const T* Object, void (T::*Method)(Args...) const)
    {
        return AddEntry(Object, [Object, Method](Args... CallArgs) { (Object->*Method)(CallArgs...); });
    }
    /// Binds a member function of an engine object; skipped once the object is gone.
    template <typename T>
    FDelegateHandle AddUObject(T* Object, void (T::*Method)(Args...))
    {
        TWeakObjectPtr<T> Weak(Object);
        return AddEntry(Object, [Weak, Method](Args... CallArgs) {
            if (T* Target = Weak.Get())
            {
                (Target->*Method)(CallArgs...);
            }
        });
    }

    bool Remove(FDelegateHandle Handle)
    {
        const auto OldSize = Entries.size();
        std::erase_if(Entries, [&](const FEntry& Entry) { return Entry.Handle == Handle; });
        return Entries.size() != OldSize;
    }
    /// Removes every binding made with this object.
    void RemoveAll(const void* Object)
    {
        if (Object)
        {
            std::erase_if(Entries, [&](const FEntry& Entry) { return Entry.Object == Object; });
        }
    }
    void Clear() { Entries.clear(); }
    bool IsBound() const { return !Entries.empty(); }

    void Broadcast(Args... CallArgs) const
    {
        const std::vector<FEntry> Snapshot = Entries;
        for (const FEntry& Entry : Snapshot)
        {
            Entry.Function(CallArgs...);
        }
    }

private:
    struct FEntry
    {
        FDelegateHandle Handle;
        const void* Object = nullptr;
        std::function<void(Args...)> Function;
    };

    FDelegateHandle AddEntry(const void* Object, std::function<void(Args...)> Function)
    {
        static uint64 NextId = 0;
        FEntry Entry{FDelegateHandle(++NextId), Object, std::move(Function)};
        Entries.push_back(Entry);
        return Entry.Handle;
    }

    std::vector<FEntry> Entries;
};

/// A dynamic multicast delegate: content binds object functions, and a binding
/// to an object that is gone is skipped and dropped.
template <typename... Args>
class TDynamicMulticastDelegate
{
public:
    /// Binds Object's Method once; binding the same pair twice is ignored.
    template <typename T>
    void AddDynamic(T* Object, void (T::*Method)(Args...))
    {
        const FKey Key = MakeKey(Method);
        for (const FEntry& Entry : Entries)
        {
            if (Entry.Object == Object && Entry.Key == Key)
            {
                return;
            }
        }
        Entries.push_back(
            {TWeakObjectPtr<UObject>(Object), Key, [Method](UObject* Target, Args... CallArgs) { (static_cast<T*>(Target)->*Method)(CallArgs...); }});
    }
    template <typename T>
    void RemoveDynamic(T* Object, void (T::*Method)(Args...))
    {
        const FKey Key = MakeKey(Method);
        std::erase_if(Entries, [&](const FEntry& Entry) { return Entry.Object == Object && Entry.Key == Key; });
    }
    /// Binds a callable owned by Object (content in tests); skipped once Object is gone.
    void Add(UObject* Object, std::function<void(Args...)> Function)
    {
        Entries.push_back(
            {TWeakObjectPtr<UObject>(Object), FKey{}, [Function = std::move(Function)](UObject*, Args... CallArgs) { Function(CallArgs...); }});
    }
    void RemoveAll(const UObject* Object)
    {
        std::erase_if(Entries, [&](const FEntry& Entry) { return Entry.Object.GetEvenIfPendingKill() == Object; });
    }
    void Clear() { Entries.clear(); }
    bool IsBound() const { return !Entries.empty(); }

    void Broadcast(Args... CallArgs)
    {
        std::erase_if(Entries, [](const FEntry& Entry) { return !Entry.Object.IsValid(); });
        const std::vector<FEntry> Snapshot = Entries;
        for (const FEntry& Entry : Snapshot)
        {
            if (UObject* Target = Entry.Object.Get())
            {
                Entry.Function(Target, CallArgs...);
            }
        }
    }

private:
    using FKey = std::array<unsigned char, 2 * sizeof(void*)>;

    template <typename TMethod>
    static FKey MakeKey(TMethod Method)
    {
        static_assert(sizeof(TMethod) <= sizeof(FKey));
        FKey Key{};
        std::memcpy(Key.data(), &Method, sizeof(TMethod));
        return Key;
    }

    struct FEntry
    {
        TWeakObjectPtr<UObject> Object;
        FKey Key;
        std::function<void(UObject*, Args...)> Function;
    };

    std::vector<FEntry> Entries;
};
