// Reflected value types beyond plain fields: transforms in their text form, the tick-group
// enumeration through a call, maps with object keys under collection, delegates bound
// through reflection, and the flags that are flags only.

#include "TestActors.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace
{
using FJson = nlohmann::json;

// Builds an import context that finds objects by name in a given list, so text such as "Steel" can
// stand for an object. The requested class is ignored, the first match wins, and a name not in the
// list gives null with a message.
FImportContext ResolveFrom(const std::vector<UObject*>& Objects)
{
    FImportContext Context;
    // The list is captured by value because callers pass a temporary that is gone once this
    // function returns. Only the pointers are copied, so the objects must still exist when the
    // context is used.
    Context.ResolveObject = [Objects](const FString& Text, UClass*, std::string& Error) -> UObject* {
        for (UObject* Object : Objects)
        {
            if (Object->GetName().Equals(Text))
            {
                return Object;
            }
        }
        Error = "no object named '" + Text.ToStdString() + "'";
        return nullptr;
    };
    return Context;
}

// Looks a property up through the object's class and stops the run on an unknown name, so callers
// can use the reference without a null test. The property describes the class, not this object, so
// the value's address still has to come from ContainerPtrToValuePtr.
FProperty& PropertyOf(const UObject* Object, const char* Name)
{
    FProperty* Property = Object->GetClass()->FindPropertyByName(FName(Name));
    check(Property != nullptr);
    return *Property;
}
} // namespace

TEST(ReflectionTypesTest, TransformReadsAndWritesLocationRotationAndScale)
{
    // Import and export below work on a raw address and this struct description, so the two must
    // belong to the same type. The empty context is enough because a transform names no objects.
    UScriptStruct* Struct = TBaseStructure<FTransform>::Get();
    FTransform Transform;
    FImportError Error;
    ASSERT_TRUE(
        ImportStructJson(Struct, &Transform, FJson::parse(R"({"Location": [1, 2, 3], "Rotation": [0, 90, 0], "Scale": [2, 2, 2]})"), {}, Error))
        << Error.ToString();
    EXPECT_EQ(Transform.GetLocation(), FVector(1.f, 2.f, 3.f));
    EXPECT_EQ(Transform.GetScale3D(), FVector(2.f, 2.f, 2.f));
    // Yaw 90 turns +X onto +Y; with scale 2 and the offset, (1, 0, 0) lands at (1, 4, 3).
    const FVector Moved = Transform.TransformPosition(FVector(1.f, 0.f, 0.f));
    EXPECT_NEAR(Moved.X, 1.f, 1e-4f);
    EXPECT_NEAR(Moved.Y, 4.f, 1e-4f);
    EXPECT_NEAR(Moved.Z, 3.f, 1e-4f);

    const FJson Out = ExportStructJson(Struct, &Transform);
    // The import took plain arrays, but the export writes named fields.
    EXPECT_EQ(Out["Location"], FJson::parse(R"({"X": 1, "Y": 2, "Z": 3})"));
    EXPECT_NEAR(Out["Rotation"]["Yaw"].get<double>(), 90.0, 1e-3);
    EXPECT_EQ(Out["Scale"]["X"], 2);

    // Parts left out keep their values; an unknown part is refused.
    ASSERT_TRUE(ImportStructJson(Struct, &Transform, FJson::parse(R"({"Location": [0, 0, 5]})"), {}, Error)) << Error.ToString();
    EXPECT_EQ(Transform.GetLocation(), FVector(0.f, 0.f, 5.f));
    EXPECT_EQ(Transform.GetScale3D(), FVector(2.f, 2.f, 2.f));
    EXPECT_FALSE(ImportStructJson(Struct, &Transform, FJson::parse(R"({"Translation": [0, 0, 5]})"), {}, Error));
    // The refusal must name the unknown key, so that whoever wrote the text can find it.
    EXPECT_NE(Error.ToString().find("Translation"), std::string::npos);
}

TEST(ReflectionTypesTest, TickGroupIsAnEnumerationScriptCanPass)
{
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>();
    const UFunction* SetTickGroup = Actor->FindFunction(FName("SetTickGroup"));
    ASSERT_NE(SetTickGroup, nullptr);
    // This buffer holds the call's arguments in the layout of the function it was built from. The
    // property finds its own slot in it, the import turns the enumerator's name into a value
    // there, and Invoke reads it from the same memory.
    FFunctionParams Params(*SetTickGroup);
    FProperty* Group = SetTickGroup->FindPropertyByName(FName("NewTickGroup"));
    FImportError Error;
    ASSERT_TRUE(Group->ImportJson(Params.ValuePtr(*Group), FJson("TG_PostUpdateWork"), {}, Error)) << Error.ToString();
    SetTickGroup->Invoke(Actor, Params.GetData());
    EXPECT_EQ(Actor->PrimaryActorTick.TickGroup, TG_PostUpdateWork);
    // An unknown enumerator name fails at the import, before there is a call to make.
    EXPECT_FALSE(Group->ImportJson(Params.ValuePtr(*Group), FJson("TG_Sometime"), {}, Error));

    const UFunction* GetTransform = Actor->FindFunction(FName("GetActorTransform"));
    ASSERT_NE(GetTransform, nullptr);
    // The location is set before the call so that the returned transform carries numbers the actor
    // did not start with.
    Actor->SetActorLocation(FVector(7.f, 8.f, 9.f));
    // The return value lives in the parameter buffer too: Invoke writes it there, and the return
    // property then says where to read it.
    FFunctionParams Out(*GetTransform);
    GetTransform->Invoke(Actor, Out.GetData());
    const FProperty* Return = GetTransform->GetReturnProperty();
    EXPECT_EQ(Return->ExportJson(Out.ValuePtr(*Return))["Location"], FJson::parse(R"({"X": 7, "Y": 8, "Z": 9})"));
}

TEST(ReflectionTypesTest, MapsReadByKeyOrAsPairsAndRefuseRepeatedKeys)
{
    UTestDataAsset* Asset = NewObject<UTestDataAsset>(nullptr, UTestDataAsset::StaticClass(), FName("Table"));
    UTestDataAsset* Steel = NewObject<UTestDataAsset>(nullptr, UTestDataAsset::StaticClass(), FName("Steel"));
    UTestDataAsset* Wood = NewObject<UTestDataAsset>(nullptr, UTestDataAsset::StaticClass(), FName("Wood"));
    const FImportContext Context = ResolveFrom({Steel, Wood});
    FProperty& Counts = PropertyOf(Asset, "Counts");
    FProperty& Weights = PropertyOf(Asset, "Weights");
    FImportError Error;

    ASSERT_TRUE(Counts.ImportJson(Counts.ContainerPtrToValuePtr(Asset), FJson::parse(R"({"b": 2, "a": 1})"), Context, Error)) << Error.ToString();
    EXPECT_EQ(Asset->Counts.FindRef(FName("a")), 1);
    EXPECT_EQ(Asset->Counts.FindRef(FName("b")), 2);
    // The text puts "b" first, but nlohmann::json keeps object keys sorted, so the dump has one
    // fixed order whatever order the map holds its entries in.
    EXPECT_EQ(Counts.ExportJson(Counts.ContainerPtrToValuePtr(Asset)).dump(), R"({"a":1,"b":2})");

    // Object keys name their objects; the same object twice is refused, with the element named.
    ASSERT_TRUE(Weights.ImportJson(Weights.ContainerPtrToValuePtr(Asset), FJson::parse(R"([["Steel", 2.5], ["Wood", 0.5]])"), Context, Error))
        << Error.ToString();
    EXPECT_FLOAT_EQ(Asset->Weights.FindRef(Steel), 2.5f);
    EXPECT_FLOAT_EQ(Asset->Weights.FindRef(Wood), 0.5f);
    // Elements are counted from 0, so the second "Steel" is element 1 in the message checked
    // below.
    EXPECT_FALSE(Weights.ImportJson(Weights.ContainerPtrToValuePtr(Asset), FJson::parse(R"([["Steel", 1], ["Steel", 2]])"), Context, Error));
    EXPECT_EQ(Error.ToString(), "element 1: a key given twice");
    EXPECT_EQ(Asset->Weights.Num(), 2); // a refused value leaves the map as it was
    // Two more refusals: a key the resolver cannot find, and a bare number, which is neither an
    // object nor a list of pairs.
    EXPECT_FALSE(Weights.ImportJson(Weights.ContainerPtrToValuePtr(Asset), FJson::parse(R"([["Iron", 1]])"), Context, Error));
    EXPECT_FALSE(Weights.ImportJson(Weights.ContainerPtrToValuePtr(Asset), FJson(3), Context, Error));

    // Object keys export by name, so the object form comes back.
    EXPECT_EQ(Weights.ExportJson(Weights.ContainerPtrToValuePtr(Asset)).dump(), R"({"Steel":2.5,"Wood":0.5})");
    for (UObject* Object : std::vector<UObject*>{Asset, Steel, Wood})
    {
        Object->MarkPendingKill();
    }
    CollectGarbage();
}

TEST(ReflectionTypesTest, CollectedObjectsLeaveMapsAsReferencesDo)
{
    UTestDataAsset* Asset = NewObject<UTestDataAsset>(nullptr, UTestDataAsset::StaticClass(), FName("Holder"));
    UTestDataAsset* Gone = NewObject<UTestDataAsset>(nullptr, UTestDataAsset::StaticClass(), FName("Gone"));
    UTestDataAsset* Kept = NewObject<UTestDataAsset>(nullptr, UTestDataAsset::StaticClass(), FName("Kept"));
    // Weights has objects as keys and Targets has them as values, and collection treats the two
    // differently. Each map gets one entry for the object that goes and one for the object that
    // stays.
    Asset->Weights.Add(Gone, 1.f);
    Asset->Weights.Add(Kept, 2.f);
    Asset->Targets.Add(FName("first"), Gone);
    Asset->Targets.Add(FName("second"), Kept);
    // Gone is still referenced by both maps, so this mark is what lets the collection take it.
    Gone->MarkPendingKill();
    CollectGarbage();
    // An entry cannot outlive its key, so the whole pair is dropped and one of two remains.
    EXPECT_EQ(Asset->Weights.Num(), 1);
    EXPECT_FLOAT_EQ(Asset->Weights.FindRef(Kept), 2.f);
    // Here the key is a name, so the entry stays and only its value becomes null. The count has to
    // be checked as well, since FindRef would also give null for a missing key.
    ASSERT_EQ(Asset->Targets.Num(), 2);
    EXPECT_EQ(Asset->Targets.FindRef(FName("first")), nullptr);
    EXPECT_EQ(Asset->Targets.FindRef(FName("second")), Kept);
    Asset->MarkPendingKill();
    Kept->MarkPendingKill();
    CollectGarbage();
}

TEST(ReflectionTypesTest, DelegatesHaveASignatureAndBindThroughReflection)
{
    UTestDataAsset* Asset = NewObject<UTestDataAsset>(nullptr, UTestDataAsset::StaticClass(), FName("Announcer"));
    UTestDataAsset* Listener = NewObject<UTestDataAsset>(nullptr, UTestDataAsset::StaticClass(), FName("Listener"));
    // The cast is unchecked and relies on OnChanged being a multicast delegate; a property of
    // another kind would be misread here.
    const auto* Property = static_cast<const FMulticastDelegateProperty*>(&PropertyOf(Asset, "OnChanged"));
    EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_BlueprintAssignable));
    const UFunction* Signature = Property->GetSignatureFunction();
    ASSERT_NE(Signature, nullptr);
    // The signature's name is the delegate's own name with a fixed suffix, and the same function
    // object can be found by that name from the asset.
    EXPECT_EQ(Signature->GetFName(), FName("OnChanged__DelegateSignature"));
    EXPECT_EQ(Asset->FindFunction(FName("OnChanged__DelegateSignature")), Signature);
    EXPECT_TRUE(Signature->HasAnyFunctionFlags(FUNC_Delegate | FUNC_MulticastDelegate));
    const TArray<FProperty*> Parameters = Signature->GetProperties();
    ASSERT_EQ(Parameters.Num(), 2);
    EXPECT_EQ(Parameters[0]->GetFName(), FName("Amount"));
    EXPECT_EQ(Parameters[1]->GetCPPType(), FString("float"));

    std::vector<std::string> Heard;
    // A reflected binding gets the broadcast's arguments as one untyped block, and the signature's
    // parameters know where each value lies in it. Heard is captured by reference, so it must
    // outlive the broadcasts. Listener owns the binding and decides how long it stays active.
    Property->AddBinding(Property->ContainerPtrToValuePtr(Asset), Listener, [&Heard, Parameters](void* Params) {
        Heard.push_back(Parameters[0]->ExportJson(Parameters[0]->ContainerPtrToValuePtr(Params)).dump() + "," +
                        Parameters[1]->ExportJson(Parameters[1]->ContainerPtrToValuePtr(Params)).dump());
    });
    int32 NativeCalls = 0;
    // The native binding is owned by the asset itself, so ending Listener does not silence it. One
    // Broadcast has to reach both kinds: the reflected one records "3,0.5" and this one counts 1.
    Asset->OnChanged.Add(Asset, [&NativeCalls](int32, float) { ++NativeCalls; });
    Asset->OnChanged.Broadcast(3, 0.5f);
    EXPECT_EQ(Heard, (std::vector<std::string>{"3,0.5"}));
    EXPECT_EQ(NativeCalls, 1);

    // A binding whose owner is gone is skipped; content cannot set a delegate from text.
    Listener->MarkPendingKill();
    // Listener is only marked at this point and not yet collected, so the mark alone must be
    // enough to skip its binding. Heard keeps its single entry.
    Asset->OnChanged.Broadcast(4, 1.f);
    EXPECT_EQ(Heard.size(), 1u);
    FImportError Error;
    EXPECT_FALSE(Property->ImportJson(Property->ContainerPtrToValuePtr(Asset), FJson(nullptr), {}, Error));

    EXPECT_TRUE(PropertyOf(Asset, "Saved").HasAnyPropertyFlags(CPF_SaveGame));
    EXPECT_TRUE(UTestDataAsset::StaticClass()->HasAnyClassFlags(CLASS_EditInlineNew));
    EXPECT_TRUE(UTestDataAsset::StaticClass()->IsChildOf(UDataAsset::StaticClass()));
    // Listener was marked earlier, so this one collection takes both objects.
    Asset->MarkPendingKill();
    CollectGarbage();
}
