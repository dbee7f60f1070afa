/*
 * Defines actors and a component that record what replication and remote calls deliver, so that
 * tests can compare the recorded values afterwards. Each StaticClass registers properties and
 * functions by name, and the same strings are passed again to DoRepLifetime and
 * CallRemoteFunction, so a rename has to change both places. A remote call enters through the
 * plain method, which hands its arguments and the matching _Implementation to CallRemoteFunction.
 * The state changes sit in the _Implementation bodies, which append to lists or overwrite fields.
 */
#include "NetTestTypes.h"

#include "net/LifetimeProperty.h"
#include "net/RemoteCall.h"

namespace
{
constexpr const char* Package = "/Script/NetTests";
// Shared by the reliable calls below. MulticastPingUnreliable spells out its own flags because it
// leaves out FUNC_NetReliable.
constexpr EFunctionFlags ReliableServer = FUNC_Net | FUNC_NetServer | FUNC_NetReliable;
constexpr EFunctionFlags ReliableMulticast = FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable;
} // namespace

template <>
UEnum* StaticEnum<ENetTestMode>()
{
    // The function-local static makes DefineEnum run once, on the first call. A value missing from
    // this list has no name, and the wire format test expects reading such a value, 7 for example,
    // to fail.
    static UEnum* Enum = DefineEnum<ENetTestMode>(
        Package, "ENetTestMode", {{"Idle", ENetTestMode::Idle}, {"Busy", ENetTestMode::Busy}, {"Broken", ENetTestMode::Broken}});
    return Enum;
}

UClass* UNetTestComponent::StaticClass()
{
    static UClass* Class = DefineClass<UNetTestComponent>(Package, "NetTestComponent", CLASS_None, [](TClassBuilder<UNetTestComponent>& B) {
        B.Property("Charge", &UNetTestComponent::Charge, CPF_None);
        // The argument names stand in the order of the method's parameters.
        B.Function("ServerAddCharge", &UNetTestComponent::ServerAddCharge, ReliableServer, {"Amount"});
        B.Function("MulticastFlash", &UNetTestComponent::MulticastFlash, ReliableMulticast, {"Value"});
    });
    return Class;
}

UNetTestComponent::UNetTestComponent()
{
    SetIsReplicatedByDefault(true);
}

void UNetTestComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
    Super::GetLifetimeReplicatedProps(OutLifetimeProps);
    // Charge is registered with CPF_None, so this entry is what makes it replicate.
    DoRepLifetime(OutLifetimeProps, StaticClass(), "Charge");
}

void UNetTestComponent::ServerAddCharge(int32 Amount)
{
    CallRemoteFunction(this, "ServerAddCharge", &UNetTestComponent::ServerAddCharge_Implementation, Amount);
}

void UNetTestComponent::ServerAddCharge_Implementation(int32 Amount)
{
    // Charge holds the running sum while ServerCharges keeps the separate amounts: calls with 5
    // and 3 leave Charge at 8 and the list at {5, 3}. No validation is registered for this call,
    // so negative amounts are added as well.
    Charge += Amount;
    ServerCharges.Add(Amount);
}

void UNetTestComponent::MulticastFlash(int32 Value)
{
    CallRemoteFunction(this, "MulticastFlash", &UNetTestComponent::MulticastFlash_Implementation, Value);
}

void UNetTestComponent::MulticastFlash_Implementation(int32 Value)
{
    Flashes.Add(Value);
}

UClass* ANetTestActor::StaticClass()
{
    static UClass* Class = DefineClass<ANetTestActor>(Package, "NetTestActor", CLASS_None, [](TClassBuilder<ANetTestActor>& B) {
        B.Property("Counter", &ANetTestActor::Counter, CPF_None);
        B.Property("InitialValue", &ANetTestActor::InitialValue, CPF_None);
        B.Property("Spot", &ANetTestActor::Spot, CPF_None);
        B.Property("Label", &ANetTestActor::Label, CPF_None);
        B.Property("Numbers", &ANetTestActor::Numbers, CPF_None);
        B.Property("Mode", &ANetTestActor::Mode, CPF_None);
        B.Property("Friend", &ANetTestActor::Friend, CPF_None);
        // The one property here that replicates by flag. It is absent from
        // GetLifetimeReplicatedProps and lands at the end of the layout, after the listed ones.
        B.Property("Kind", &ANetTestActor::Kind, CPF_Replicated);
        // Neither flagged nor listed in GetLifetimeReplicatedProps, so it stays out of the
        // replication layout.
        B.Property("Unreplicated", &ANetTestActor::Unreplicated, CPF_None);
        B.Property("Heat", &ANetTestActor::Heat, CPF_None);
        B.Function("ServerSetCounter", &ANetTestActor::ServerSetCounter, ReliableServer | FUNC_NetValidate, {"Value"});
        // Goes with FUNC_NetValidate on the line above and names the same function.
        B.Validation("ServerSetCounter", &ANetTestActor::ServerSetCounter_Validate);
        B.Function("ServerTakeNumbers", &ANetTestActor::ServerTakeNumbers, ReliableServer, {"Values"});
        B.Function("MulticastPing", &ANetTestActor::MulticastPing, ReliableMulticast, {"Value"});
        B.Function("MulticastPingUnreliable", &ANetTestActor::MulticastPingUnreliable, FUNC_Net | FUNC_NetMulticast, {"Value"});
        B.Function("ClientNotify", &ANetTestActor::ClientNotify, FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {"Value"});
        B.Function("MulticastMeet", &ANetTestActor::MulticastMeet, ReliableMulticast, {"Other", "Where", "Aim"});
        B.Function("MulticastHeat", &ANetTestActor::MulticastHeat, ReliableMulticast, {"Value"});
    });
    return Class;
}

ANetTestActor::ANetTestActor()
{
    bReplicates = true;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    // The component turns on its own replication in its constructor, so nothing more is set here.
    Gadget = CreateDefaultSubobject<UNetTestComponent>("Gadget");
}

void ANetTestActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
    // Running the base class first puts the engine's properties ahead of these; the layout test
    // checks that order, so moving this call or reordering the lines below changes the result.
    Super::GetLifetimeReplicatedProps(OutLifetimeProps);
    DoRepLifetime(OutLifetimeProps, StaticClass(), "Counter");
    DoRepLifetime(OutLifetimeProps, StaticClass(), "InitialValue", COND_InitialOnly);
    DoRepLifetime(OutLifetimeProps, StaticClass(), "Spot");
    DoRepLifetime(OutLifetimeProps, StaticClass(), "Label");
    DoRepLifetime(OutLifetimeProps, StaticClass(), "Numbers");
    DoRepLifetime(OutLifetimeProps, StaticClass(), "Mode");
    DoRepLifetime(OutLifetimeProps, StaticClass(), "Friend");
    DoRepLifetime(OutLifetimeProps, StaticClass(), "Heat");
    // "Kind" replicates through its CPF_Replicated flag.
}

void ANetTestActor::BeginPlay()
{
    Super::BeginPlay();
    bBegunPlay = true;
    // These are copies, so later changes to Counter or InitialValue don't disturb what BeginPlay
    // saw. Both copies start at -1, which tells a BeginPlay that saw 0 from one that never ran.
    CounterAtBeginPlay = Counter;
    InitialValueAtBeginPlay = InitialValue;
    OwnerAtBeginPlay = GetOwner();
}

void ANetTestActor::ServerSetCounter(int32 Value)
{
    CallRemoteFunction(this, "ServerSetCounter", &ANetTestActor::ServerSetCounter_Implementation, Value);
}

void ANetTestActor::ServerSetCounter_Implementation(int32 Value)
{
    // Counter keeps the latest value and ServerValues the whole sequence: calls with 3 and 7 leave
    // 7 and {3, 7}.
    Counter = Value;
    ServerValues.Add(Value);
}

bool ANetTestActor::ServerSetCounter_Validate(int32 Value)
{
    // Zero passes and -1 is refused. The check changes no state.
    return Value >= 0;
}

void ANetTestActor::ServerTakeNumbers(const TArray<int32>& Values)
{
    CallRemoteFunction(this, "ServerTakeNumbers", &ANetTestActor::ServerTakeNumbers_Implementation, Values);
}

void ANetTestActor::ServerTakeNumbers_Implementation(const TArray<int32>& Values)
{
    // Assignment replaces the earlier array, so only the latest call can be seen here, unlike the
    // lists that grow with each call.
    ServerNumbers = Values;
}

void ANetTestActor::MulticastPing(int32 Value)
{
    CallRemoteFunction(this, "MulticastPing", &ANetTestActor::MulticastPing_Implementation, Value);
}

void ANetTestActor::MulticastPing_Implementation(int32 Value)
{
    // The empty list marks the first call, so the test has to come before the Add below. After the
    // Add the list is no longer empty and the flag would never be set.
    if (MulticastValues.IsEmpty())
    {
        bBegunPlayAtFirstMulticast = HasActorBegunPlay();
    }
    MulticastValues.Add(Value);
}

void ANetTestActor::MulticastPingUnreliable(int32 Value)
{
    CallRemoteFunction(this, "MulticastPingUnreliable", &ANetTestActor::MulticastPingUnreliable_Implementation, Value);
}

void ANetTestActor::MulticastPingUnreliable_Implementation(int32 Value)
{
    UnreliableValues.Add(Value);
}

void ANetTestActor::ClientNotify(int32 Value)
{
    CallRemoteFunction(this, "ClientNotify", &ANetTestActor::ClientNotify_Implementation, Value);
}

void ANetTestActor::ClientNotify_Implementation(int32 Value)
{
    ClientValues.Add(Value);
}

void ANetTestActor::MulticastMeet(AActor* Other, const FVector_NetQuantize& Where, const FVector_NetQuantizeNormal& Aim)
{
    CallRemoteFunction(this, "MulticastMeet", &ANetTestActor::MulticastMeet_Implementation, Other, Where, Aim);
}

void ANetTestActor::MulticastMeet_Implementation(AActor* Other, const FVector_NetQuantize& Where, const FVector_NetQuantizeNormal& Aim)
{
    // Each call overwrites all three fields, so they describe the latest meeting only. MetActor is
    // null when Other is null.
    MetActor = Other;
    MetWhere = Where;
    MetAim = Aim;
}

void ANetTestActor::MulticastHeat(float Value)
{
    CallRemoteFunction(this, "MulticastHeat", &ANetTestActor::MulticastHeat_Implementation, Value);
}

void ANetTestActor::MulticastHeat_Implementation(float Value)
{
    Heats.Add(Value);
}

UClass* ANetTestMover::StaticClass()
{
    // The empty builder adds no properties or functions of its own, and the class has no
    // GetLifetimeReplicatedProps override, so whatever it replicates comes from AActor.
    static UClass* Class = DefineClass<ANetTestMover>(Package, "NetTestMover", CLASS_None, [](TClassBuilder<ANetTestMover>&) {});
    return Class;
}

ANetTestMover::ANetTestMover()
{
    bReplicates = true;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
}
