/*
 * Builds the reflection data of a small enum, struct, three actor classes, a data asset and a
 * component under /Script/EngineTests, and defines their lifecycle overrides. Each accessor builds
 * its descriptor on the first call and returns the same pointer afterwards; the module
 * registration at the end collects the accessors by address. The logging overrides append
 * "name:event" to a log supplied by the test and then call Super, so an object's own entry
 * precedes anything the base call sets off. With a null log they record nothing and still forward.
 */
#include "TestActors.h"

#include "object/ModuleManager.h"

template <>
UEnum* StaticEnum<ETestMood>()
{
    static UEnum* Enum = DefineEnum<ETestMood>(
        "/Script/EngineTests", "ETestMood", {{"TM_Calm", ETestMood::TM_Calm}, {"TM_Angry", ETestMood::TM_Angry}});
    return Enum;
}

UScriptStruct* FTestRecord::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FTestRecord>("/Script/EngineTests", "TestRecord", [](TStructBuilder<FTestRecord>& B) {
        B.Property("Weight", &FTestRecord::Weight, CPF_EditAnywhere);
        B.Property("Counts", &FTestRecord::Counts, CPF_EditAnywhere);
        B.Property("Mood", &FTestRecord::Mood, CPF_EditAnywhere);
    });
    return Struct;
}

UClass* ATestActor::StaticClass()
{
    static UClass* Class = DefineClass<ATestActor>("/Script/EngineTests", "TestActor", CLASS_None, [](TClassBuilder<ATestActor>& B) {
        B.Property("Speed", &ATestActor::Speed, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("bFlag", &ATestActor::bFlag, CPF_EditAnywhere | CPF_AdvancedDisplay);
        B.Property("Offset", &ATestActor::Offset, CPF_VisibleAnywhere | CPF_BlueprintReadOnly);
        B.Property("Record", &ATestActor::Record, CPF_EditAnywhere);
        // The condition applies to the property just added. PlainFriend has the same type but is
        // left out of this table, which gives the class one reflected and one unreflected actor
        // pointer.
        B.Property("Friend", &ATestActor::Friend, CPF_EditAnywhere).SetRepCondition(COND_InitialOnly);
        B.Property("Table", &ATestActor::Table, Reflect::Edit);
        B.Property("Anchor", &ATestActor::Anchor, Reflect::Edit);
        // Names follow the order of the C++ parameters, and the reference parameter is listed like
        // the one passed by value.
        B.Function("AddSpeed", &ATestActor::AddSpeed, FUNC_BlueprintCallable, {"Amount", "OutScaled"});
        B.Function("Accelerate", &ATestActor::Accelerate, Reflect::CallableAuthorityOnly, {"Amount"});
        // The wrapper in the class passes this same string to CallNativeEvent, so a rename has to
        // change both.
        B.Function("OnHit", &ATestActor::OnHit, FUNC_BlueprintNativeEvent, {"Damage"});
        B.Function("OnNoticed", &ATestActor::OnNoticed, FUNC_BlueprintImplementableEvent, {"Level"});
        B.Function("ServerOnly", &ATestActor::ServerOnly, FUNC_BlueprintNativeEvent | FUNC_BlueprintAuthorityOnly);
        B.Function("Cosmetic", &ATestActor::Cosmetic, FUNC_BlueprintNativeEvent | FUNC_BlueprintCosmetic);
    });
    return Class;
}

ATestActor::ATestActor()
{
    // Without a root the actor would report an identity transform and refuse to be moved.
    RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
    PrimaryActorTick.bCanEverTick = true;
}

float ATestActor::AddSpeed(float Amount, FVector& OutScaled)
{
    Speed += Amount;
    // Uses the speed already raised: from the defaults, Amount 5 makes Speed 15 and OutScaled (15,
    // 30, 45).
    OutScaled = Offset * Speed;
    return Speed;
}

void ATestActor::BeginPlay()
{
    Note("BeginPlay");
    Super::BeginPlay();
}

void ATestActor::EndPlay(EEndPlayReason::Type Reason)
{
    Note("EndPlay");
    Super::EndPlay(Reason);
}

void ATestActor::Tick(float DeltaSeconds)
{
    // Counted even when no log is set, so a test can check ticks by number alone.
    ++TickCount;
    Note("Tick");
    Super::Tick(DeltaSeconds);
}

void ATestActor::ApplyWorldOffset(const FVector& InOffset, bool bWorldShift)
{
    // Holds the last shift only; each call overwrites it.
    LastWorldOffset = InOffset;
    Super::ApplyWorldOffset(InOffset, bWorldShift);
}

UClass* ATestActorChild::StaticClass()
{
    // Nothing is added here because OnHit is inherited and the override is an ordinary virtual:
    // Damage 10 gives 11 here and 20 in the parent.
    static UClass* Class = DefineClass<ATestActorChild>("/Script/EngineTests", "TestActorChild", CLASS_None, [](TClassBuilder<ATestActorChild>&) {});
    return Class;
}

UClass* ATestAbstractActor::StaticClass()
{
    // The abstract flag is what makes SpawnActor return null for this class.
    static UClass* Class = DefineClass<ATestAbstractActor>(
        "/Script/EngineTests", "TestAbstractActor", CLASS_Abstract, [](TClassBuilder<ATestAbstractActor>&) {});
    return Class;
}

UClass* UTestDataAsset::StaticClass()
{
    static UClass* Class = DefineClass<UTestDataAsset>(
        "/Script/EngineTests", "TestDataAsset", CLASS_EditInlineNew, [](TClassBuilder<UTestDataAsset>& B) {
            B.Property("Counts", &UTestDataAsset::Counts, Reflect::Edit);
            B.Property("Weights", &UTestDataAsset::Weights, Reflect::Edit);
            B.Property("Targets", &UTestDataAsset::Targets, Reflect::Edit);
            B.Property("ActorClass", &UTestDataAsset::ActorClass, Reflect::Edit);
            B.Property("Saved", &UTestDataAsset::Saved, Reflect::EditSaveGame);
            B.Property("OnChanged", &UTestDataAsset::OnChanged, Reflect::Assignable, {"Amount", "Scale"});
        });
    return Class;
}

UClass* UTestComponent::StaticClass()
{
    static UClass* Class = DefineClass<UTestComponent>("/Script/EngineTests", "TestComponent", CLASS_None, [](TClassBuilder<UTestComponent>&) {});
    return Class;
}

UTestComponent::UTestComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    // InitializeComponent is called only on components that ask for it with this flag.
    bWantsInitializeComponent = true;
}

void UTestComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    if (Log)
    {
        Log->push_back(GetName().ToStdString() + ":Tick");
    }
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
}

void UTestComponent::InitializeComponent()
{
    if (Log)
    {
        Log->push_back(GetName().ToStdString() + ":Initialize");
    }
    Super::InitializeComponent();
}

void UTestComponent::BeginPlay()
{
    if (Log)
    {
        Log->push_back(GetName().ToStdString() + ":BeginPlay");
    }
    Super::BeginPlay();
}

namespace
{
class FEngineTestsModule final : public IModuleInterface
{
};

// Passes the accessors themselves, not their results, so this line does not itself build any
// descriptor. A new reflected type needs its accessor in the matching list.
const FModuleRegistration GEngineTestsModule("EngineTests", "/Script/EngineTests", [] { return std::make_unique<FEngineTestsModule>(); },
    {&ATestActor::StaticClass, &ATestActorChild::StaticClass, &ATestAbstractActor::StaticClass, &UTestComponent::StaticClass,
        &UTestDataAsset::StaticClass},
    {&FTestRecord::StaticStruct}, {&StaticEnum<ETestMood>});
} // namespace
