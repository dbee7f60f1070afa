/*
 * Exercises the object system through small test actors: class and property lookup, JSON import
 * and export, calls by name, object lifetime, script events, delegates and modules. The property
 * tests follow one path: find an FProperty by name, turn an object into a value address with
 * ContainerPtrToValuePtr, then read or write there. Tests that need live actors spawn them in an
 * FTestWorld of their own, while classes, class default objects and the module manager are reached
 * through static calls and not built per test. Many expected numbers start from the actor's
 * default Speed of 10 and its record's default Weight of 2.5.
 */
#include "TestActors.h"

#include "TestWorld.h"
#include "object/Delegates.h"
#include "object/ModuleManager.h"
#include "object/Reflection.h"
#include "world/World.h"

#include <gtest/gtest.h>

TEST(ReflectionTest, ClassesRegisterWithoutPrefixUnderTheirPackageWithTheirParents)
{
    // Classes are looked up without the C++ prefix: ATestActorChild is found as "TestActorChild",
    // and AActor as "Actor". An unknown name gives null, not a failure.
    UClass* Class = UClass::FindClass(FName("TestActorChild"));
    ASSERT_EQ(Class, ATestActorChild::StaticClass());
    EXPECT_EQ(Class->GetPackage(), FString("/Script/EngineTests"));
    EXPECT_EQ(Class->GetSuperClass(), ATestActor::StaticClass());
    EXPECT_TRUE(Class->IsChildOf(AActor::StaticClass()));
    EXPECT_TRUE(Class->IsChildOf(UObject::StaticClass()));
    // The relation runs one way: a parent is not a child of its subclass.
    EXPECT_FALSE(ATestActor::StaticClass()->IsChildOf(Class));
    EXPECT_TRUE(ATestAbstractActor::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
    EXPECT_EQ(UClass::FindClass(FName("Actor")), AActor::StaticClass());
    EXPECT_EQ(UClass::FindClass(FName("NoSuchClass")), nullptr);
}

TEST(ReflectionTest, ClassDefaultObjectIsBuiltOnceByTheConstructorAndBelongsToNoWorld)
{
    UObject* Default = ATestActor::StaticClass()->GetDefaultObject();
    ASSERT_NE(Default, nullptr);
    // Asking twice must give the same object, since the defaults would otherwise have several
    // copies.
    EXPECT_EQ(Default, ATestActor::StaticClass()->GetDefaultObject());
    EXPECT_TRUE(Default->HasAnyFlags(RF_ClassDefaultObject));
    EXPECT_TRUE(Default->IsTemplate());
    EXPECT_EQ(Default->GetWorld(), nullptr);
    EXPECT_FLOAT_EQ(static_cast<ATestActor*>(Default)->Speed, 10.f);
    // The constructor ran, so its default subobject exists.
    EXPECT_NE(static_cast<ATestActor*>(Default)->GetRootComponent(), nullptr);
}

TEST(ReflectionTest, PropertiesKeepDeclarationOrderFlagsAndParentsFirst)
{
    const TArray<FProperty*> Properties = ATestActor::StaticClass()->GetProperties();
    std::vector<std::string> Names;
    for (FProperty* Property : Properties)
    {
        Names.push_back(Property->GetName().ToStdString());
    }
    // Inherited properties fill the front of the list, so the comparison starts at "Speed" and
    // runs to the end. A property added to ATestActor has to be added to the expected list at its
    // declared place.
    const auto First = std::find(Names.begin(), Names.end(), "Speed");
    ASSERT_NE(First, Names.end());
    EXPECT_EQ(
        std::vector<std::string>(First, Names.end()), (std::vector<std::string>{"Speed", "bFlag", "Offset", "Record", "Friend", "Table", "Anchor"}));
    // Also fails if the inherited name is missing: find then returns the end, which is not before
    // First.
    EXPECT_LT(std::find(Names.begin(), Names.end(), "InitialLifeSpan"), First); // AActor's come first

    // The lower-case spelling is deliberate: "bflag" must find bFlag, as names compare without
    // regard to case.
    const FProperty* Flag = ATestActor::StaticClass()->FindPropertyByName(FName("bflag"));
    ASSERT_NE(Flag, nullptr);
    EXPECT_TRUE(Flag->HasAnyPropertyFlags(CPF_AdvancedDisplay));
    const FProperty* Friend = ATestActor::StaticClass()->FindPropertyByName(FName("Friend"));
    EXPECT_TRUE(Friend->HasAnyPropertyFlags(CPF_Replicated));
    EXPECT_EQ(Friend->GetRepCondition(), COND_InitialOnly);
    EXPECT_EQ(Friend->GetCPPType().ToStdString(), "ATestActor*");
}

TEST(ReflectionTest, ValuesReadAndWriteAsJsonWithDefaultsFromTheClassDefaultObject)
{
    const UObject* Default = ATestActor::StaticClass()->GetDefaultObject();
    const FProperty* Record = ATestActor::StaticClass()->FindPropertyByName(FName("Record"));
    // Compares parsed JSON and not text, so the order of the keys does not matter. The enum is
    // written by name.
    EXPECT_EQ(Record->ExportJson(Record->ContainerPtrToValuePtr(Default)), nlohmann::json::parse(R"({"Weight":2.5,"Counts":[],"Mood":"TM_Calm"})"));

    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>();
    FImportContext Context;
    FImportError Error;
    // Weight is left out of this JSON. Import touches just the fields it is given, so Weight keeps
    // its 2.5 while Counts and Mood change.
    EXPECT_TRUE(
        Record->ImportJson(Record->ContainerPtrToValuePtr(Actor), nlohmann::json::parse(R"({"Counts":[1,2],"Mood":"TM_Angry"})"), Context, Error))
        << Error.ToString();
    EXPECT_EQ(Actor->Record.Counts, (TArray<int32>{1, 2}));
    EXPECT_EQ(Actor->Record.Mood, ETestMood::TM_Angry);
    EXPECT_FLOAT_EQ(Actor->Record.Weight, 2.5f);

    const FProperty* Offset = ATestActor::StaticClass()->FindPropertyByName(FName("Offset"));
    // A vector also reads from a plain array, in X, Y, Z order.
    EXPECT_TRUE(Offset->ImportJson(Offset->ContainerPtrToValuePtr(Actor), nlohmann::json::parse("[4, 5, 6]"), Context, Error));
    EXPECT_EQ(Actor->Offset, FVector(4.f, 5.f, 6.f));
    // 0.1f is 0.100000001490116...; nine significant digits print as 0.100000001.
    Actor->Speed = 0.1f;
    const FProperty* Speed = ATestActor::StaticClass()->FindPropertyByName(FName("Speed"));
    // Compares the printed text: widening the float to double and printing that in full would give
    // 0.10000000149011612.
    EXPECT_EQ(Speed->ExportJson(Speed->ContainerPtrToValuePtr(Actor)).dump(), "0.100000001");
}

TEST(ReflectionTest, WrongValuesAreRejectedAndLeaveTheValueUnchanged)
{
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>();
    const FProperty* Record = ATestActor::StaticClass()->FindPropertyByName(FName("Record"));
    // Each row pairs a bad value with a piece of text the error must contain, so that the message
    // points at the culprit. Elements count from 0, so "element 1" is the "x". The plain array
    // form of the record needs a value for each of its three fields.
    const struct
    {
        const char* Json;
        const char* Fragment;
    } Cases[] = {
        {R"({"Counts":[1,"x"]})", "element 1"},
        {R"({"Mood":"TM_Sleepy"})", "TM_Sleepy"},
        {R"({"Colour":1})", "unknown field 'Colour'"},
        {R"({"Weight":"heavy"})", "expected a number"},
        {R"([1,2])", "expected 3 values"},
    };
    for (const auto& Case : Cases)
    {
        // Reset for each case, so that a change is visible. In the first row the 1 is valid and
        // only the next element fails; if import wrote as it went, Counts would no longer be {9}.
        Actor->Record.Counts = {9};
        FImportError Error;
        EXPECT_FALSE(Record->ImportJson(Record->ContainerPtrToValuePtr(Actor), nlohmann::json::parse(Case.Json), FImportContext(), Error))
            << Case.Json;
        EXPECT_NE(Error.ToString().find(Case.Fragment), std::string::npos) << Error.ToString();
        EXPECT_EQ(Actor->Record.Counts, (TArray<int32>{9})) << "half-applied: " << Case.Json;
    }
}

TEST(ReflectionTest, FunctionsAreCalledByNameThroughTheThunk)
{
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>();
    UFunction* Function = Actor->FindFunction(FName("AddSpeed"));
    ASSERT_NE(Function, nullptr);
    // One block of memory holds the arguments, the out parameter and the return value. Parameters
    // are written into it before Invoke, and results are read from it afterwards.
    FFunctionParams Params(*Function);
    const TArray<FProperty*> Parameters = Function->GetProperties();
    // The return value counts as a property of the function, after its parameters: 0 is the input,
    // 1 the out parameter, 2 the result.
    ASSERT_EQ(Parameters.Num(), 3);
    EXPECT_TRUE(Parameters[1]->HasAnyPropertyFlags(CPF_OutParm));
    EXPECT_TRUE(Parameters[2]->HasAnyPropertyFlags(CPF_ReturnParm));
    *static_cast<float*>(Params.ValuePtr(*Parameters[0])) = 5.f;
    // Speed goes from 10 to 10 + 5 = 15. That is the return value, and the out vector holds (1, 2,
    // 3) times it.
    Function->Invoke(Actor, Params.GetData());
    EXPECT_FLOAT_EQ(*static_cast<float*>(Params.ValuePtr(*Parameters[2])), 15.f);
    EXPECT_EQ(*static_cast<FVector*>(Params.ValuePtr(*Parameters[1])), FVector(15.f, 30.f, 45.f));
    EXPECT_FLOAT_EQ(Actor->Speed, 15.f);
}

TEST(ObjectTest, DestroyedObjectsStayValidUntilCollectionWhichClearsReflectedPointersOnly)
{
    FTestWorld World;
    ATestActor* Holder = World.Spawn<ATestActor>();
    ATestActor* Target = World.Spawn<ATestActor>();
    // The same target is held in three ways: a reflected pointer, a plain pointer and a weak one.
    // Destruction and collection affect each differently.
    Holder->Friend = Target;
    Holder->PlainFriend = Target;
    TWeakObjectPtr<ATestActor> Weak(Target);

    EXPECT_TRUE(Target->Destroy());
    EXPECT_TRUE(Target->IsPendingKill());
    // The weak pointer stops being valid as soon as the target is marked, while
    // GetEvenIfPendingKill still reaches it until collection.
    EXPECT_FALSE(Weak.IsValid());
    EXPECT_EQ(Weak.GetEvenIfPendingKill(), Target);
    EXPECT_EQ(Holder->Friend, Target);    // not cleared before collection
    EXPECT_FLOAT_EQ(Target->Speed, 10.f); // memory still valid

    // The tick runs the collection. From here on Target may be compared as an address but must not
    // be dereferenced.
    World.Tick();
    EXPECT_EQ(Holder->Friend, nullptr);
    EXPECT_EQ(Holder->PlainFriend, Target); // plain pointers are left alone (now dangling)
    EXPECT_EQ(Weak.GetEvenIfPendingKill(), nullptr);
}

TEST(ScriptEventTest, NativeEventsRunTheBoundOverrideElseTheDefaultOrTheSubclass)
{
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>();
    EXPECT_EQ(Actor->OnHit(5), 10);
    // The bound function replaces the default and does not run beside it: 5 * 3 = 15 instead of
    // 10. Unbinding brings the default back.
    Actor->BindScriptEvent<int32(int32)>(FName("OnHit"), [](int32 Damage) { return Damage * 3; });
    EXPECT_EQ(Actor->OnHit(5), 15);
    Actor->UnbindScriptEvent(FName("OnHit"));
    EXPECT_EQ(Actor->OnHit(5), 10);

    // Held through the parent type on purpose: the subclass's version must still be picked, giving
    // 6 and not 10.
    ATestActor* Child = World.Spawn<ATestActorChild>();
    EXPECT_EQ(Child->OnHit(5), 6);
}

TEST(ScriptEventTest, ImplementableEventsDoNothingUnlessBound)
{
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>();
    int32 Seen = -1;
    // With nothing bound the call must simply return, as this kind of event has no default to fall
    // back on.
    Actor->OnNoticed(3);
    EXPECT_EQ(Seen, -1);
    Actor->BindScriptEvent<void(int32)>(FName("OnNoticed"), [&](int32 Level) { Seen = Level; });
    Actor->OnNoticed(3);
    EXPECT_EQ(Seen, 3);
}

TEST(ScriptEventTest, AuthorityOnlyNeedsAuthorityAndCosmeticSkipsDedicatedServers)
{
    std::vector<std::string> Log; // outlives the world, whose teardown still logs
    FTestWorld World;
    // The lambda is called on the spot to build the spawn parameters. A fixed name is needed
    // because the actor writes it in front of its log entries.
    ATestActor* Actor = World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, [] {
        FActorSpawnParameters Params;
        Params.Name = FName("Probe");
        return Params;
    }());
    // The actor gets a bare pointer to the list and does not own it.
    Actor->Log = &Log;
    Actor->ServerOnly();
    Actor->Cosmetic();
    // Without authority the second ServerOnly call must leave no entry.
    Actor->SetRole(ROLE_SimulatedProxy);
    Actor->ServerOnly();
    World->SetNetMode(NM_DedicatedServer);
    // Authority is restored first, so that only the net mode can be what stops the second Cosmetic
    // call. Four calls in all leave two entries.
    Actor->SetRole(ROLE_Authority);
    Actor->Cosmetic();
    EXPECT_EQ(Log, (std::vector<std::string>{"Probe:ServerOnly", "Probe:Cosmetic"}));
}

// Calls the same events through FScriptEvent objects and CallNativeEvent, and expects the results
// the named calls give.
TEST(ScriptEventTest, AnEventObjectDispatchesAsItsNameDoes)
{
    std::vector<std::string> Log;
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, [] {
        FActorSpawnParameters Params;
        Params.Name = FName("Probe");
        return Params;
    }());
    ATestActor* Child = World.Spawn<ATestActorChild>();
    Actor->Log = &Log;
    const FScriptEvent OnHit("OnHit");
    const FScriptEvent ServerOnly("ServerOnly");
    // The index belongs to the name: two objects made from "OnHit" share it, so an event object
    // can be created anywhere.
    EXPECT_EQ(OnHit.GetIndex(), FScriptEvent("OnHit").GetIndex());
    EXPECT_NE(OnHit.GetIndex(), ServerOnly.GetIndex());

    // Defaults per class, then an override bound after the first calls, then unbound again.
    EXPECT_EQ(CallNativeEvent(Actor, OnHit, &ATestActor::OnHit_Implementation, 5), 10);
    // The parent's function is passed, yet the child's result of 6 comes back: a call through a
    // pointer to a virtual member still picks the subclass's version.
    EXPECT_EQ(CallNativeEvent(Child, OnHit, &ATestActor::OnHit_Implementation, 5), 6);
    // Bound after the event has already been dispatched, so a result remembered from the first
    // call would show up as 10 instead of 15.
    Actor->BindScriptEvent<int32(int32)>(FName("OnHit"), [](int32 Damage) { return Damage * 3; });
    EXPECT_EQ(CallNativeEvent(Actor, OnHit, &ATestActor::OnHit_Implementation, 5), 15);
    EXPECT_EQ(Actor->OnHit(5), 15);
    Actor->UnbindScriptEvent(FName("OnHit"));
    EXPECT_EQ(CallNativeEvent(Actor, OnHit, &ATestActor::OnHit_Implementation, 5), 10);

    // With nothing bound, the flags still decide whether the default runs.
    Actor->SetRole(ROLE_SimulatedProxy);
    // Leaves no entry because the role is a proxy here; the same call with authority below writes
    // the single expected one.
    CallNativeEvent(Actor, ServerOnly, &ATestActor::ServerOnly_Implementation);
    Actor->SetRole(ROLE_Authority);
    CallNativeEvent(Actor, ServerOnly, &ATestActor::ServerOnly_Implementation);
    EXPECT_EQ(Log, (std::vector<std::string>{"Probe:ServerOnly"}));
}

namespace
{
// Records the values it receives in order, so a test sees both how often and with what it was
// called.
struct FListener
{
    std::vector<int32> Seen;
    void OnValue(int32 Value) { Seen.push_back(Value); }
};
} // namespace

TEST(DelegateTest, NativeMulticastAddRawAndRemoveAll)
{
    TMulticastDelegate<void(int32)> Delegate;
    FListener A;
    FListener B;
    Delegate.AddRaw(&A, &FListener::OnValue);
    Delegate.AddRaw(&B, &FListener::OnValue);
    // A second binding of the same listener is kept, not merged: A receives the first broadcast
    // twice.
    Delegate.AddRaw(&A, &FListener::OnValue);
    Delegate.Broadcast(1);
    // Removes both of A's bindings at once, so the 2 reaches B alone.
    Delegate.RemoveAll(&A);
    Delegate.Broadcast(2);
    EXPECT_EQ(A.Seen, (std::vector<int32>{1, 1}));
    EXPECT_EQ(B.Seen, (std::vector<int32>{1, 2}));
}

TEST(DelegateTest, DynamicMulticastSkipsObjectsThatAreGone)
{
    FTestWorld World;
    ATestActor* Alive = World.Spawn<ATestActor>();
    ATestActor* Doomed = World.Spawn<ATestActor>();
    TDynamicMulticastDelegate<> Plain;
    TDynamicMulticastDelegate<float> WithParams;
    int32 Calls = 0;
    Plain.Add(Alive, [&] { ++Calls; });
    Plain.Add(Doomed, [&] { ++Calls; });
    WithParams.AddDynamic(Alive, &ATestActor::Accelerate);
    // Unlike AddRaw, adding the same object and function again changes nothing. One broadcast of 1
    // takes Speed from 10 to 11, not 12.
    WithParams.AddDynamic(Alive, &ATestActor::Accelerate); // bound once only

    Plain.Broadcast();
    WithParams.Broadcast(1.f);
    EXPECT_EQ(Calls, 2);
    EXPECT_FLOAT_EQ(Alive->Speed, 11.f);

    // The world is not ticked, so the actor is marked but not collected. The mark alone must keep
    // its function from running: 2 calls plus Alive's one make 3.
    Doomed->Destroy();
    Plain.Broadcast();
    EXPECT_EQ(Calls, 3);
    WithParams.RemoveDynamic(Alive, &ATestActor::Accelerate);
    // One removal leaves the delegate empty, which again shows that the second AddDynamic was not
    // stored.
    EXPECT_FALSE(WithParams.IsBound());
}

TEST(ModuleTest, ModulesAreStartedAndFoundByName)
{
    EXPECT_TRUE(FModuleManager::Get().IsModuleLoaded(FName("Engine")));
    IModuleInterface& Module = FModuleManager::Get().LoadModuleChecked(FName("EngineTests"));
    // Compares addresses: loading a module by name and looking it up must give the same instance.
    EXPECT_EQ(&Module, FModuleManager::Get().GetModule(FName("EngineTests")));
    EXPECT_FALSE(Module.IsGameModule());
}

TEST(ModuleTest, UnknownModuleIsFatal)
{
    // The statement runs in a child process, so the fatal error ends that process and not the test
    // run. The text is matched against its error output.
    EXPECT_DEATH(FModuleManager::Get().LoadModuleChecked(FName("NoSuchModule")), "module 'NoSuchModule' is not registered");
}

TEST(ReflectionTest, NumbersOutsideTheirTypeAreRejected)
{
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>();
    const FProperty* Speed = ATestActor::StaticClass()->FindPropertyByName(FName("Speed"));
    // Taken from the record's struct and not from the actor, so its value address is the Counts
    // array itself.
    const FProperty* Counts = FTestRecord::StaticStruct()->FindPropertyByName(FName("Counts"));
    const struct
    {
        const FProperty* Property;
        // Must be the address of a value of the property's own type, since a void pointer carries
        // no type to check.
        void* Value;
        const char* Json;
        bool bAccepted;
    } Cases[] = {
        {Speed, &Actor->Speed, "1e300", false}, // beyond float
        {Speed, &Actor->Speed, "-3.4e38", true},
        {Counts, &Actor->Record.Counts, "[2147483647]", true},
        {Counts, &Actor->Record.Counts, "[2147483648]", false},
        {Counts, &Actor->Record.Counts, "[-2147483648.0]", true},
        {Counts, &Actor->Record.Counts, "[1e19]", false}, // beyond int64 as well
        {Counts, &Actor->Record.Counts, "[18446744073709551615]", false},
        {Counts, &Actor->Record.Counts, "[1.5]", false},
    };
    // An int32 runs from -2147483648 to 2147483647, so one past the top is refused. A decimal
    // point is fine if the number is whole: -2147483648.0 passes, 1.5 does not.
    // 18446744073709551615 is the largest unsigned 64-bit value and would become -1 if it were
    // simply cast to a signed type. For floats the limit is about 3.4028e38, so -3.4e38 still
    // fits.
    for (const auto& Case : Cases)
    {
        FImportError Error;
        EXPECT_EQ(Case.Property->ImportJson(Case.Value, nlohmann::json::parse(Case.Json), FImportContext(), Error), Case.bAccepted)
            << Case.Json << " " << Error.ToString();
    }
}
