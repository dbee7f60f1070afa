// Content in data, end to end through level, class and asset files: content classes and
// their defaults, asset files sharing the level's load, and faults in either.

#include "TestActors.h"

#include "object/AssetLoader.h"
#include "object/CurveFloat.h"
#include "physics/BodySetup.h"
#include "physics/CollisionQueryParams.h"
#include "physics/PhysicalMaterial.h"
#include "world/HitResult.h"
#include "world/LevelLoader.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace
{
// Gives each test a real directory to load from, because the loader reads files and resolves the
// names inside them. The process id in the path keeps test processes running side by side apart,
// and TearDown removes everything, so no file reaches the next test.
class FContentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Dir = std::filesystem::temp_directory_path() / ("selvarine-content-" + std::to_string(::getpid()));
        // Creates the parent directory as well. Write does not create directories, so a test can
        // write only to the top level or to shared.
        std::filesystem::create_directories(Dir / "shared");
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    // Replaces a file of the same name. The temporary stream closes at the end of its statement,
    // so the text is on disk before the path is returned. Binary mode keeps the bytes and line
    // ends as given.
    std::string Write(const std::string& Name, const std::string& Text) const
    {
        const std::string Path = (Dir / Name).string();
        std::ofstream(Path, std::ios::binary) << Text;
        return Path;
    }

    // Writes the text and loads it in one step. The error is formatted with the bare name instead
    // of the temporary path, so expected messages can start with "level.json:2". OutMessage is
    // emptied on success, so a message from an earlier load does not linger.
    bool Load(FLevelLoader& Loader, const std::string& Name, const std::string& Text, std::string& OutMessage) const
    {
        FLevelError Error;
        const bool bLoaded = Loader.Load(Write(Name, Text), Error);
        OutMessage = bLoaded ? std::string() : Error.Format(Name);
        return bLoaded;
    }

    // Null both when no actor has the name and when the actor found is not a T.
    template <typename T>
    T* Find(const FLevelLoader& Loader, const char* Name) const
    {
        return Cast<T>(Loader.GetResolver().FindActor(FString(Name)));
    }

    std::filesystem::path Dir;
};
} // namespace

// Follows one value through the layers that may set it: Speed is 10 in the native constructor, 4
// in SlowTest, 2 in SlowerTest and 1 on the actor Tuned. The later layer wins, and no layer may
// write back into the one before it.
TEST_F(FContentTest, AContentClassesDefaultsReachItsDefaultObjectAndEveryInstance)
{
    // A parent in a shared class file, a child in the level; the child names the parent before it is defined.
    Write("shared/tests.classes", R"({ "classes": [
        { "name": "SlowTest", "parent": "TestActor", "properties": { "Speed": 4, "bHidden": true,
          "Record": { "Weight": 9 } } } ] })");
    // SlowerTest sets only Speed and a value on its Root component, so bHidden and Record.Weight
    // can reach it only through SlowTest.
    const std::string Level = R"({
      "classFiles": [ "shared/tests.classes" ],
      "classes": [
        { "name": "SlowerTest", "parent": "SlowTest", "properties": { "Speed": 2 },
          "components": { "Root": { "bAutoActivate": false } } } ],
      "actors": [
        { "class": "SlowerTest", "name": "Placed" },
        { "class": "SlowerTest", "name": "Tuned", "properties": { "Speed": 1 } } ] })";
    FLevelLoader Loader;
    std::string Message;
    ASSERT_TRUE(Load(Loader, "classes.json", Level, Message)) << Message;

    // Classes are looked up by name across all loaders, not per level, so the tests in this file
    // give their content classes names of their own.
    UClass* Slow = UClass::FindClass(FName("SlowTest"));
    UClass* Slower = UClass::FindClass(FName("SlowerTest"));
    ASSERT_NE(Slow, nullptr);
    ASSERT_NE(Slower, nullptr);
    EXPECT_EQ(Slower->GetSuperClass(), Slow);
    EXPECT_TRUE(Slower->IsChildOf(ATestActor::StaticClass()));
    // A content class only changes defaults and adds no fields, so its instances must be exactly
    // as large as those of the native class they are built from.
    EXPECT_EQ(ATestActor::StaticClass()->GetInstanceSize(), static_cast<int32>(sizeof(ATestActor)));
    EXPECT_EQ(Slower->GetInstanceSize(), static_cast<int32>(sizeof(ATestActor))) << "built as the native parent";
    const ATestActor* Default = Slower->GetDefaultObject<ATestActor>();
    EXPECT_FLOAT_EQ(Default->Speed, 2.f);
    EXPECT_TRUE(Default->bHidden) << "the parent's value";
    EXPECT_FLOAT_EQ(Default->Record.Weight, 9.f);
    // The parent keeps its own default object: the child's 2 must not have overwritten this 4.
    EXPECT_FLOAT_EQ(Slow->GetDefaultObject<ATestActor>()->Speed, 4.f);
    EXPECT_FLOAT_EQ(ATestActor::StaticClass()->GetDefaultObject<ATestActor>()->Speed, 10.f) << "the native default is untouched";

    ATestActor* Placed = Find<ATestActor>(Loader, "Placed");
    ATestActor* Tuned = Find<ATestActor>(Loader, "Tuned");
    ASSERT_NE(Placed, nullptr);
    ASSERT_NE(Tuned, nullptr);
    EXPECT_EQ(Placed->GetClass(), Slower);
    EXPECT_TRUE(Placed->IsA(Slow));
    EXPECT_FLOAT_EQ(Placed->Speed, 2.f);
    EXPECT_TRUE(Placed->bHidden);
    EXPECT_FALSE(Placed->GetRootComponent()->bAutoActivate) << "the class's component value";
    EXPECT_TRUE(Tuned->PrimaryActorTick.bCanEverTick) << "the native constructor ran first";
    EXPECT_FLOAT_EQ(Tuned->Speed, 1.f) << "the level's value comes after the class's";
    // SlowTest sets only Weight inside Record, so this also shows that a partly given struct is
    // merged field by field and not replaced.
    EXPECT_EQ(Placed->Record.Counts, TArray<int32>()) << "values the classes leave alone keep the constructor's";

    // Spawned at run time, and deferred: the class values are there before the spawn finishes.
    ATestActor* Deferred = Loader.GetWorld()->SpawnActorDeferred<ATestActor>(Slower, FTransform::Identity);
    EXPECT_FLOAT_EQ(Deferred->Speed, 2.f);
    EXPECT_TRUE(Deferred->bHidden);
    Deferred->FinishSpawning(FTransform::Identity);

    // The same definitions in a second level give the same classes.
    FLevelLoader Again;
    // The first loader is still alive here, so the names are already taken. An equal definition is
    // accepted and yields the existing class; the test of bad files shows that a different one is
    // refused.
    ASSERT_TRUE(Load(Again, "again.json", Level, Message)) << Message;
    EXPECT_EQ(UClass::FindClass(FName("SlowerTest")), Slower);
    EXPECT_EQ(Find<ATestActor>(Again, "Placed")->GetClass(), Slower);
}

// The weights are keyed by material object, not by file name. A lookup with a body's material
// therefore works only if the mesh component and the asset received the same object for
// steel.physmat.
TEST_F(FContentTest, AssetFilesShareTheLevelsLoadSoMapKeysAreTheBodiesMaterials)
{
    Write("steel.physmat", R"({ "Density": 7.8 })");
    Write("wood.physmat", R"({ "Density": 0.6 })");
    Write("box.obj", "v 0 0 0\nv 100 0 0\nv 0 100 0\nf 1 2 3\n");
    // The asset names the class TableTest, while that class's own default names this asset. The
    // load has to get through that circle without failing or recursing forever.
    Write("response.asset", R"({ "class": "TestDataAsset", "properties": {
        "Weights": { "steel.physmat": 2, "wood.physmat": 0.5 },
        "ActorClass": "TableTest" } })");
    const std::string Level = R"({
      "classes": [ { "name": "TableTest", "parent": "TestActor", "properties": { "Table": "response.asset" } } ],
      "actors": [
        { "class": "StaticMeshActor", "name": "Plate", "components": [ { "name": "StaticMeshComponent0", "class": "StaticMeshComponent",
          "properties": { "StaticMesh": "box.obj", "BodyInstance": { "PhysMaterialOverride": "steel.physmat" } } } ] },
        { "class": "TestActor", "name": "Reader", "properties": { "Table": "response.asset" } } ] })";
    FLevelLoader Loader;
    std::string Message;
    ASSERT_TRUE(Load(Loader, "assets.json", Level, Message)) << Message;
    const ATestActor* Reader = Find<ATestActor>(Loader, "Reader");
    ASSERT_NE(Reader->Table, nullptr);
    // Reached through the body, a different route from the table's keys, so that the comparison
    // below means something.
    UPhysicalMaterial* OnBody = Find<AStaticMeshActor>(Loader, "Plate")->GetStaticMeshComponent()->BodyInstance.PhysMaterialOverride;
    ASSERT_NE(OnBody, nullptr);
    ASSERT_EQ(Reader->Table->Weights.Num(), 2);
    // The key is compared as an object: a second copy of steel.physmat with the same density would
    // not be found.
    EXPECT_TRUE(Reader->Table->Weights.Contains(OnBody)) << "one file, one object";
    EXPECT_FLOAT_EQ(Reader->Table->Weights.FindRef(OnBody), 2.f);
    EXPECT_EQ(Reader->Table->ActorClass.Get(), UClass::FindClass(FName("TableTest")));
    // The class's own asset lives with the class, apart from the level's load.
    const ATestActor* ClassDefault = UClass::FindClass(FName("TableTest"))->GetDefaultObject<ATestActor>();
    ASSERT_NE(ClassDefault->Table, nullptr);
    EXPECT_FLOAT_EQ(ClassDefault->Table->Weights.Num(), 2);
}

// The whole message is compared, which pins the file, the line and the chain of names leading to
// the fault. Line breaks inside the literals therefore matter: moving one changes the expected
// line number.
TEST_F(FContentTest, BadClassAndAssetFilesStopTheLoadNamingFileAndLine)
{
    // The misspelt property is on the fourth line of this file, hence the ":4" expected below.
    Write("shared/bad.classes",
        "{ \"classes\": [\n  { \"name\": \"BadFileTest\", \"parent\": \"TestActor\",\n    \"properties\": {\n      \"Speeed\": 1 } } ] }");
    Write("wrong.asset", "{ \"class\": \"TestDataAsset\",\n  \"properties\": {\n    \"Counts\": { \"a\": \"many\" } } }");
    struct FCase
    {
        std::string Level;
        std::string Expected;
    };
    // Faults inside a class file are reported with its full path, unlike those in the level, which
    // Load formats with the bare name.
    const std::string Shared = (Dir / "shared/bad.classes").string();
    const FCase Cases[] = {
        {"{\"classes\": [\n{\"name\": \"OrphanTest\", \"parent\": \"NoSuchClass\"}]}",
            "level.json:2: class 'OrphanTest': parent: unknown parent class 'NoSuchClass' of class 'OrphanTest'"},
        {"{\"classes\": [{\"name\": \"LoopATest\", \"parent\": \"LoopBTest\"},\n{\"name\": \"LoopBTest\", \"parent\": \"LoopATest\"}]}",
            "level.json:1: class 'LoopATest': parent: a cycle of parents: LoopATest -> LoopBTest -> LoopATest"},
        {"{\"classFiles\": [\"shared/bad.classes\"]}",
            Shared + ":4: property 'Speeed': class 'BadFileTest': unknown property 'Speeed' of class 'BadFileTest'"},
        {"{\"classes\": [{\"name\": \"TypedTest\", \"parent\": \"TestActor\",\n\"properties\": {\"Speed\": \"fast\"}}]}",
            "level.json:2: property 'Speed': class 'TypedTest': expected a number (float)"},
        {"{\"classFiles\": [\"shared/none.classes\"]}", "level.json:1: cannot read class file " + (Dir / "shared/none.classes").string()},
        {"{\"classes\": [{\"name\": \"TestActor\", \"parent\": \"Actor\"}]}",
            "level.json:1: class 'TestActor': name: 'TestActor' is the name of a native class"},
        {"{\"actors\": [{\"class\": \"TestActor\", \"name\": \"A\",\n\"properties\": {\"Table\": \"wrong.asset\"}}]}",
            "level.json:2: actor 'A', property 'Table': " + (Dir / "wrong.asset").string() +
                ":3: Counts: a: expected a whole number (TMap<FName, int32>) (UTestDataAsset*)"},
        {"{\"actors\": [{\"class\": \"TestActor\", \"name\": \"A\",\n\"properties\": {\"Table\": \"missing.asset\"}}]}",
            "level.json:2: actor 'A', property 'Table': asset file not found: " + (Dir / "missing.asset").string() + " (UTestDataAsset*)"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Level);
        // A new loader for each case. All the cases reuse the name level.json, so each overwrites
        // the file of the one before.
        FLevelLoader Loader;
        std::string Message;
        EXPECT_FALSE(Load(Loader, "level.json", Case.Level, Message));
        EXPECT_EQ(Message, Case.Expected);
        // A failed load must not leave a half-built world behind.
        EXPECT_EQ(Loader.GetWorld(), nullptr);
    }
    // Nothing of a failed load stays: its classes are gone, so a corrected definition loads.
    EXPECT_EQ(UClass::FindClass(FName("BadFileTest")), nullptr);
    EXPECT_EQ(UClass::FindClass(FName("TypedTest")), nullptr);
    FLevelLoader Fixed;
    std::string Message;
    EXPECT_TRUE(Load(Fixed, "fixed.json", R"({"classes": [{"name": "TypedTest", "parent": "TestActor", "properties": {"Speed": 3}}]})", Message))
        << Message;

    // Defining a loaded name again with other values is refused.
    FLevelLoader Different;
    // Only Speed differs, 4 against the 3 loaded just before. The name is already taken by that
    // definition, so the load fails instead of changing the class.
    EXPECT_FALSE(
        Load(Different, "level.json", R"({"classes": [{"name": "TypedTest", "parent": "TestActor", "properties": {"Speed": 4}}]})", Message));
    EXPECT_EQ(Message, "level.json:1: class 'TypedTest': name: class 'TypedTest' is already defined differently");
}

// Covers options that an .obj file cannot hold: double-sided collision, a physical material for
// each slot, and the interpolation mode of curve keys.
TEST_F(FContentTest, MeshAndCurveAssetsTakeTheirOptionsFromTheirFiles)
{
    // A unit quad in the XY plane facing +Z: one triangle in slot Stone, one in slot Moss.
    Write("quad.obj", "v 0 0 0\nv 100 0 0\nv 100 100 0\nv 0 100 0\nusemtl Stone\nf 1 2 3\nusemtl Moss\nf 1 3 4\n");
    Write("stone.physmat", R"({ "Density": 2.6 })");
    Write("moss.physmat", R"({ "Density": 0.3 })");
    Write("quad.asset", R"({ "class": "StaticMesh", "properties": { "Source": "quad.obj", "bDoubleSidedCollision": true,
        "SlotMaterials": { "Stone": "stone.physmat", "Moss": "moss.physmat" } } })");
    Write("drag.asset", R"({ "class": "CurveFloat", "properties": { "FloatCurve": { "Keys": [
        { "Time": 0, "Value": 1, "InterpMode": "RCIM_Constant" }, { "Time": 1, "Value": 3, "InterpMode": "RCIM_Linear" },
        { "Time": 2, "Value": 5 } ] } } })");
    // The mesh has the slots Stone and Moss but no Sand, so the last load in this test has to
    // fail.
    Write("bad-slot.asset", R"({ "class": "StaticMesh", "properties": { "Source": "quad.obj", "SlotMaterials": { "Sand": null } } })");
    const std::string Level = R"({ "actors": [
        { "class": "StaticMeshActor", "name": "Ground", "components": [ { "name": "StaticMeshComponent0", "class": "StaticMeshComponent",
          "properties": { "StaticMesh": "quad.asset" } } ] },
        { "class": "TestActor", "name": "Curves", "properties": { "Table": null } } ] })";
    FLevelLoader Loader;
    std::string Message;
    ASSERT_TRUE(Load(Loader, "mesh.json", Level, Message)) << Message;
    const UStaticMesh* Mesh = Find<AStaticMeshActor>(Loader, "Ground")->GetStaticMeshComponent()->StaticMesh;
    ASSERT_NE(Mesh, nullptr);
    EXPECT_EQ(Mesh->MaterialSlotNames, (TArray<FName>{FName("Stone"), FName("Moss")}));
    EXPECT_TRUE(Mesh->GetBodySetup()->bDoubleSidedGeometry);

    // The second argument asks for a trace against the triangles themselves, since the material
    // depends on which triangle is hit. The material is put into the hit only when the next line
    // asks for it.
    FCollisionQueryParams Params(FName("Complex"), true);
    Params.bReturnPhysicalMaterial = true;
    FHitResult Hit;
    UWorld* World = Loader.GetWorld();
    // From below: the quad faces up, so only double-sided collision meets it; (75, 25) lies in the Stone triangle.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(75.f, 25.f, -100.f), FVector(75.f, 25.f, 100.f), ECC_Visibility, Params));
    ASSERT_NE(Hit.PhysMaterial.Get(), nullptr);
    EXPECT_FLOAT_EQ(Hit.PhysMaterial->Density, 2.6f);
    // From above this time, at (25, 75), where y is greater than x: the Moss triangle, with
    // density 0.3.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(25.f, 75.f, 100.f), FVector(25.f, 75.f, -100.f), ECC_Visibility, Params));
    EXPECT_FLOAT_EQ(Hit.PhysMaterial->Density, 0.3f);

    // The curve asset, with its keys' interpolation modes.
    FAssetLoaders::FLoadCache Cache;
    FString LoadError;
    // Loaded directly through a cache, without a level. On failure the result is null and
    // LoadError holds the reason, which the assertion prints.
    const auto* Curve = Cast<UCurveFloat>(Cache.Load(FString((Dir / "drag.asset").string()), UCurveFloat::StaticClass(), LoadError));
    ASSERT_NE(Curve, nullptr) << LoadError.ToStdString();
    // A key's mode governs the span up to the next key. A linear first span would give 2 here,
    // halfway between 1 and 3.
    EXPECT_FLOAT_EQ(Curve->GetFloatValue(0.5f), 1.f) << "constant up to the next key";
    // Halfway from time 1 to time 2: 3 + (5 - 3) * 0.5 = 4.
    EXPECT_FLOAT_EQ(Curve->GetFloatValue(1.5f), 4.f) << "linear from 3 to 5";
    // Past the last key, at time 2, the curve holds that key's value.
    EXPECT_FLOAT_EQ(Curve->GetFloatValue(9.f), 5.f);
    FLevelLoader Bad;
    EXPECT_FALSE(Load(Bad, "bad-slot.json", R"({ "actors": [ { "class": "StaticMeshActor", "name": "Ground", "components": [
        { "name": "StaticMeshComponent0", "class": "StaticMeshComponent", "properties": { "StaticMesh": "bad-slot.asset" } } ] } ] })",
        Message));
    // Searched for as a part, because the full message also wraps it in the level's context and
    // the temporary path.
    EXPECT_NE(Message.find("bad-slot.asset:1: SlotMaterials: the mesh has no material slot 'Sand' (slots: Stone, Moss)"), std::string::npos)
        << Message;
}

// Runs the pooling steps on an actor that came from a level file instead of a direct spawn. The
// tick count should read 1 before pooling, still 1 while pooled, and 3 after two frames of reuse.
TEST_F(FContentTest, APooledActorOfALevelTicksAgainAfterReuse)
{
    FLevelLoader Loader;
    std::string Message;
    ASSERT_TRUE(
        Load(Loader, "pool.json", R"({ "actors": [ { "class": "TestActor", "name": "Shell", "properties": { "InitialLifeSpan": 0 } } ] })", Message))
        << Message;
    ATestActor* Shell = Find<ATestActor>(Loader, "Shell");
    UWorld* World = Loader.GetWorld();
    World->Tick(1.f / 60.f);
    ASSERT_EQ(Shell->TickCount, 1);
    // Into the pool, as a pool does it: hidden, not ticking, out of play.
    Shell->SetActorHiddenInGame(true);
    Shell->SetActorTickEnabled(false);
    Shell->EndPlay(EEndPlayReason::RemovedFromWorld);
    World->Tick(1.f / 60.f);
    EXPECT_EQ(Shell->TickCount, 1);
    // Out again: shown, ticking, a life span, and BeginPlay.
    Shell->SetActorHiddenInGame(false);
    Shell->SetActorTickEnabled(true);
    // Set before BeginPlay, so the span has to survive that call and count down only with the
    // frames that follow.
    Shell->SetLifeSpan(2.f);
    ASSERT_FALSE(Shell->HasActorBegunPlay());
    Shell->BeginPlay();
    World->Tick(1.f / 60.f);
    World->Tick(1.f / 60.f);
    EXPECT_EQ(Shell->TickCount, 3);
    EXPECT_TRUE(Shell->HasActorBegunPlay());
    // Two frames of 1/60 s have passed since the span was set, leaving about 1.967 s. The
    // tolerance absorbs float rounding.
    EXPECT_NEAR(Shell->GetLifeSpan(), 2.f - 2.f / 60.f, 1e-4f);
}
