#pragma once

// Modules: each registers by name, with its script package and reflected types,
// from a static FModuleRegistration; the engine starts every module before the
// first world is initialised.

#include "core/CoreTypes.h"
#include "core/Name.h"
#include "core/String.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class UClass;
class UScriptStruct;
class UEnum;

class IModuleInterface
{
public:
    virtual ~IModuleInterface() = default;
    /// Runs once when the module starts, after its types are registered.
    virtual void StartupModule() {}
    /// Runs once when the engine shuts the module down.
    virtual void ShutdownModule() {}
    /// Whether the module holds game code.
    virtual bool IsGameModule() const { return false; }
};

/// What a module registers: its name, script package, factory and reflected types.
struct FModuleDescriptor
{
    FName Name;
    FString Package;
    std::function<std::unique_ptr<IModuleInterface>()> Create;
    std::vector<UClass* (*)()> Classes;
    std::vector<UScriptStruct* (*)()> Structs;
    std::vector<UEnum* (*)()> Enums;
};

/// Registers a module at program start; define one per module as a namespace-scope constant.
class FModuleRegistration
{
public:
    FModuleRegistration(const char* Name, const char* Package, std::function<std::unique_ptr<IModuleInterface>()> Create,
        std::initializer_list<UClass* (*)()> Classes, std::initializer_list<UScriptStruct* (*)()> Structs = {},
        std::initializer_list<UEnum* (*)()> Enums = {});
};

class FModuleManager
{
public:
    static FModuleManager& Get();

    /// Adds a module; called by FModuleRegistration during static initialisation.
    void AddModule(FModuleDescriptor Descriptor);
    /// Registers the types of every module and runs its start-up hook, in name order. Idempotent.
    void StartupAllModules();
    /// Runs every started module's shut-down hook, in reverse start order.
    void ShutdownAllModules();

    /// The module object; starts it if needed. An unknown name is a fatal error.
    IModuleInterface& LoadModuleChecked(const FName& Name);
    template <typename T>
    T& LoadModuleChecked(const FName& Name)
    {
        return static_cast<T&>(LoadModuleChecked(Name));
    }
    /// The module object if that module is registered and started, else null.
    IModuleInterface* GetModule(const FName& Name) const;
    bool IsModuleLoaded(const FName& Name) const { return GetModule(Name) != nullptr; }
    /// Names of every registered module, in name order.
    std::vector<FName> GetModuleNames() const;
    /// The descriptor of a registered module, or null.
    const FModuleDescriptor* FindDescriptor(const FName& Name) const;

private:
    struct FEntry
    {
        FModuleDescriptor Descriptor;
        std::unique_ptr<IModuleInterface> Module;
    };
    FEntry* Find(const FName& Name);
    const FEntry* Find(const FName& Name) const;
    void Start(FEntry& Entry);

    std::vector<FEntry> Entries;
    std::vector<FName> StartOrder;
};
