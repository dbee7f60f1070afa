/*
 * Keeps one process-wide table of modules, sorted by name, and takes them from registration
 * through start-up to shutdown. Registration only stores a descriptor; starting an entry registers
 * its types, builds its module object and runs its hook. Start order is recorded separately,
 * because a lookup can start a module ahead of its turn, and shutdown walks that record backwards.
 */
#include "object/ModuleManager.h"

#include "object/Class.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

FModuleRegistration::FModuleRegistration(const char* Name, const char* Package, std::function<std::unique_ptr<IModuleInterface>()> Create,
    std::initializer_list<UClass* (*)()> Classes, std::initializer_list<UScriptStruct* (*)()> Structs, std::initializer_list<UEnum* (*)()> Enums)
{
    FModuleManager::Get().AddModule({FName(Name), FString(Package), std::move(Create), Classes, Structs, Enums});
}

FModuleManager& FModuleManager::Get()
{
    // Built on the first call, so registrations made during static initialisation find it ready
    // whichever source file is initialised first.
    static FModuleManager Instance;
    return Instance;
}

void FModuleManager::AddModule(FModuleDescriptor Descriptor)
{
    checkf(Find(Descriptor.Name) == nullptr, "module registered twice");
    Entries.push_back({std::move(Descriptor), nullptr});
    // Sorting by text makes the start order independent of the order in which registrations ran.
    // Growing and sorting move entries, so a pointer to an entry or descriptor must not be held
    // across another AddModule.
    std::sort(Entries.begin(), Entries.end(),
        [](const FEntry& A, const FEntry& B) { return A.Descriptor.Name.ToString().ToStdString() < B.Descriptor.Name.ToString().ToStdString(); });
}

void FModuleManager::Start(FEntry& Entry)
{
    if (Entry.Module)
    {
        return;
    }
    for (auto Enum : Entry.Descriptor.Enums)
    {
        Enum();
    }
    for (auto Struct : Entry.Descriptor.Structs)
    {
        Struct();
    }
    for (auto Class : Entry.Descriptor.Classes)
    {
        Class();
    }
    Entry.Module = Entry.Descriptor.Create();
    // The object and the order are recorded before the hook runs. A hook that asks for its own
    // module therefore gets it back instead of starting it again, and a module first started by
    // the hook is shut down before this one.
    StartOrder.push_back(Entry.Descriptor.Name);
    Entry.Module->StartupModule();
}

void FModuleManager::StartupAllModules()
{
    for (FEntry& Entry : Entries)
    {
        Start(Entry);
    }
}

void FModuleManager::ShutdownAllModules()
{
    for (auto It = StartOrder.rbegin(); It != StartOrder.rend(); ++It)
    {
        if (FEntry* Entry = Find(*It))
        {
            Entry->Module->ShutdownModule();
            // An empty pointer is also the mark of a module that is not started, so GetModule
            // returns null from here on.
            Entry->Module.reset();
        }
    }
    StartOrder.clear();
}

IModuleInterface& FModuleManager::LoadModuleChecked(const FName& Name)
{
    FEntry* Entry = Find(Name);
    if (!Entry)
    {
        std::fprintf(stderr, "Fatal: module '%s' is not registered\n", *Name.ToString());
        std::abort();
    }
    Start(*Entry);
    return *Entry->Module;
}

IModuleInterface* FModuleManager::GetModule(const FName& Name) const
{
    const FEntry* Entry = Find(Name);
    return Entry ? Entry->Module.get() : nullptr;
}

std::vector<FName> FModuleManager::GetModuleNames() const
{
    std::vector<FName> Names;
    for (const FEntry& Entry : Entries)
    {
        Names.push_back(Entry.Descriptor.Name);
    }
    return Names;
}

const FModuleDescriptor* FModuleManager::FindDescriptor(const FName& Name) const
{
    const FEntry* Entry = Find(Name);
    return Entry ? &Entry->Descriptor : nullptr;
}

FModuleManager::FEntry* FModuleManager::Find(const FName& Name)
{
    for (FEntry& Entry : Entries)
    {
        if (Entry.Descriptor.Name == Name)
        {
            return &Entry;
        }
    }
    return nullptr;
}

const FModuleManager::FEntry* FModuleManager::Find(const FName& Name) const
{
    return const_cast<FModuleManager*>(this)->Find(Name);
}
