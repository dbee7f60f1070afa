// Static mesh collision: the winding of built and loaded meshes, cooked index formats,
// OBJ parsing and the asset loader, and meshes as bodies.

#include "PhysicsTestHelpers.h"

#include "object/AssetLoader.h"
#include "physics/BodySetup.h"
#include "physics/ObjMeshLoader.h"
#include "physics/PhysicalMaterial.h"
#include "physics/StaticMeshBuilder.h"
#include "render/Texture2D.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshComponent.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace PhysicsTest;

namespace
{
/// Every triangle of a closed mesh faces away from Inside.
::testing::AssertionResult FacesOutward(const FCookedTriangleMesh& Mesh, const FVector& Inside)
{
    for (int32 Triangle = 0; Triangle < Mesh.GetNbTriangles(); ++Triangle)
    {
        // One corner is enough: the dot product below has the same value for every point in the
        // triangle's plane.
        const FVector& A = Mesh.GetVertexArray()[static_cast<int32>(Mesh.GetIndex(Triangle, 0))];
        const FVector Normal = Mesh.GetTriangleNormal(Triangle);
        // The comparison includes zero, so a triangle without a normal fails, and so does an
        // Inside point lying in a face's plane. Inside must be strictly within the mesh, and the
        // test only suits shapes whose face planes all have that point behind them, such as convex
        // ones.
        if ((Normal | (A - Inside)) <= 0.f)
        {
            return ::testing::AssertionFailure() << "triangle " << Triangle << " faces inward";
        }
    }
    return ::testing::AssertionSuccess();
}

// Flattens a mesh into three indices per triangle. Reading through GetIndex rather than the raw
// buffer makes it work for both index widths, and the result can go straight into SignedVolume or
// a new mesh.
TArray<uint32> AllIndices(const FCookedTriangleMesh& Mesh)
{
    TArray<uint32> Out;
    for (int32 Triangle = 0; Triangle < Mesh.GetNbTriangles(); ++Triangle)
    {
        for (int32 Corner = 0; Corner < 3; ++Corner)
        {
            Out.Add(Mesh.GetIndex(Triangle, Corner));
        }
    }
    return Out;
}

// Each face line uses a different corner form or repeats one with other vertices. With eight
// vertices read, -1 is vertex 8, so "-5 -1 -2 -6" means 4 8 7 3. There are no vt lines, so the
// texture indices given must not make the parser fail.
const char* const CubeObj = R"(# a unit cube of 100 cm, quads counter-clockwise from outside
v -50 -50 -50
v 50 -50 -50
v 50 50 -50
v -50 50 -50
v -50 -50 50
v 50 -50 50
v 50 50 50
v -50 50 50
vn 0 0 1
f 1 4 3 2
f 5 6 7 8
f 1/1 2/1 6/1 5/1
f 2//1 3//1 7//1 6//1
f -5 -1 -2 -6
f 4/1/1 1/1/1 5/1/1 8/1/1
)";
} // namespace

TEST(PhysicsMeshTest, BuiltMeshesFaceOutwardAndEncloseTheirVolume)
{
    UStaticMesh* Box = StaticMeshBuilder::CreateBox(nullptr, FVector(50.f, 20.f, 10.f));
    const FCookedTriangleMesh& BoxMesh = Box->GetBodySetup()->TriMeshes[0];
    EXPECT_EQ(BoxMesh.GetNbTriangles(), 12);
    EXPECT_TRUE(FacesOutward(BoxMesh, FVector::ZeroVector));
    // The extents passed to CreateBox are half sizes, so the sides are 100, 40 and 20. The
    // expected volume is positive, which checks the winding a second time: reversed triangles
    // would give the same number with a minus sign.
    EXPECT_NEAR(StaticMeshBuilder::SignedVolume(BoxMesh.GetVertexArray(), AllIndices(BoxMesh)), 100.f * 40.f * 20.f, 1.f);
    EXPECT_TRUE(NearVector(Box->GetBounds().BoxExtent, FVector(50.f, 20.f, 10.f), 1e-4f));

    const TArray<FVector> Points = {
        FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f), FVector(0.f, 100.f, 0.f), FVector(0.f, 0.f, 100.f), FVector(10.f, 10.f, 10.f)};
    // The first four points form a corner tetrahedron bounded by x + y + z = 100. The fifth has
    // the sum 30 and lies inside, so it can't be a hull vertex.
    UStaticMesh* Hull = StaticMeshBuilder::CreateHull(nullptr, Points);
    const FCookedTriangleMesh& HullMesh = Hull->GetBodySetup()->TriMeshes[0];
    EXPECT_EQ(HullMesh.GetNbTriangles(), 4); // the inner point is dropped
    // The point has the sum 60, strictly inside. The origin would not do here, because it lies on
    // three of the four faces.
    EXPECT_TRUE(FacesOutward(HullMesh, FVector(20.f, 20.f, 20.f)));
    // A corner tetrahedron has a sixth of the volume of its cube: 100³ / 6, about 166667.
    EXPECT_NEAR(StaticMeshBuilder::SignedVolume(HullMesh.GetVertexArray(), AllIndices(HullMesh)), 1.e6f / 6.f, 1.f);
    EXPECT_EQ(Hull->GetBodySetup()->AggGeom.ConvexElems.Num(), 1);

    const FCookedTriangleMesh& Plane = StaticMeshBuilder::CreatePlane(nullptr, FVector2D(10.f, 10.f))->GetBodySetup()->TriMeshes[0];
    // A plane encloses nothing, so FacesOutward has no inside point to use; both triangles are
    // checked directly for facing up.
    EXPECT_TRUE(NearVector(Plane.GetTriangleNormal(0), FVector(0.f, 0.f, 1.f), 1e-6f));
    EXPECT_TRUE(NearVector(Plane.GetTriangleNormal(1), FVector(0.f, 0.f, 1.f), 1e-6f));
}

TEST(PhysicsMeshTest, CookedMeshesUseSixteenBitIndicesWhenTheyFit)
{
    TArray<FVector> Few = {FVector(0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f)};
    const FCookedTriangleMesh Small(Few, {0, 1, 2});
    EXPECT_EQ(Small.GetTriangleMeshFlags(), static_cast<uint32>(TMF_16BitIndices));
    // GetTriangles returns an untyped pointer, so the flag decides which type it may be cast to.
    // Reading an element checks that buffer and flag agree.
    EXPECT_EQ(static_cast<const uint16*>(Small.GetTriangles())[2], 2);

    TArray<FVector> Many;
    // This is more than the 65536 vertices that 16 bits can address. Index 69999 cut to 16 bits
    // would read 4463, so the checks below would catch a wrong width.
    Many.SetNum(70000);
    Many[69999] = FVector(1.f, 0.f, 0.f);
    Many[1] = FVector(0.f, 1.f, 0.f);
    const FCookedTriangleMesh Large(Many, {0, 69999, 1});
    EXPECT_EQ(Large.GetTriangleMeshFlags(), static_cast<uint32>(TMF_None));
    EXPECT_EQ(static_cast<const uint32*>(Large.GetTriangles())[1], 69999u);
    EXPECT_EQ(Large.GetIndex(0, 1), 69999u);
}

TEST(PhysicsObjTest, ParsesPolygonsCornerFormsAndNegativeIndices)
{
    std::istringstream Stream(CubeObj);
    TArray<FVector> Vertices;
    TArray<uint32> Indices;
    FString Error;
    ASSERT_TRUE(ObjMeshLoader::Parse(Stream, Vertices, Indices, Error)) << *Error;
    EXPECT_EQ(Vertices.Num(), 8);
    EXPECT_EQ(Indices.Num(), 36); // six quads, two triangles each
    // The first face is "1 4 3 2". OBJ counts from 1 and the output from 0, so the first triangle
    // of the quad is 0, 3, 2.
    EXPECT_EQ(Indices[0], 0u);
    EXPECT_EQ(Indices[1], 3u);
    EXPECT_EQ(Indices[2], 2u);
    const FCookedTriangleMesh Mesh(Vertices, Indices);
    EXPECT_TRUE(FacesOutward(Mesh, FVector::ZeroVector));
    // The cube has sides of 100 cm. A corner form resolved to the wrong vertex would bend a face
    // and change this volume.
    EXPECT_NEAR(StaticMeshBuilder::SignedVolume(Vertices, Indices), 1.e6f, 1.f);
}

TEST(PhysicsObjTest, RejectsBadFilesWithTheLine)
{
    struct FCase
    {
        const char* Text;
        const char* Message;
    };
    // In order: a face with two corners, an index past the last vertex, a vertex with two
    // coordinates, index 0 where counting starts at 1, and -4 with only three vertices read. The
    // last text has no bad line, so its error names the lack of faces instead.
    const FCase Cases[] = {
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3"},
        {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "line 3"},
        {"v 0 0\n", "line 1"},
        {"v 0 0 0\nf 0 1 1\n", "line 2"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n", "line 4"},
        {"# nothing\nv 0 0 0\n", "no faces"},
    };
    for (const FCase& Case : Cases)
    {
        std::istringstream Stream(Case.Text);
        TArray<FVector> Vertices;
        TArray<uint32> Indices;
        FString Error;
        EXPECT_FALSE(ObjMeshLoader::Parse(Stream, Vertices, Indices, Error)) << Case.Text;
        EXPECT_NE(Error.ToStdString().find(Case.Message), std::string::npos) << *Error;
    }
}

TEST(PhysicsObjTest, AssetLoaderMakesSimulatingMeshesFromObjFiles)
{
    const std::filesystem::path Path = std::filesystem::temp_directory_path() / "selvarine_physics_cube.obj";
    {
        // The inner block closes the stream, so the whole file is on disk before the loader opens
        // it.
        std::ofstream File(Path);
        File << CubeObj;
    }
    FString Error;
    FAssetLoaders::FLoadCache Cache;
    auto* Mesh = Cast<UStaticMesh>(Cache.Load(FString(Path.string()), UStaticMesh::StaticClass(), Error));
    ASSERT_NE(Mesh, nullptr) << *Error;
    EXPECT_TRUE(NearVector(Mesh->GetBounds().BoxExtent, FVector(50.f), 1e-4f));
    EXPECT_EQ(Mesh->GetBodySetup()->TriMeshes.Num(), 1);
    EXPECT_EQ(Mesh->GetBodySetup()->AggGeom.ConvexElems.Num(), 1);
    // The same path is already in this cache as a static mesh; asking for another class must give
    // null and not that mesh.
    EXPECT_EQ(Cache.Load(FString(Path.string()), UTexture2D::StaticClass(), Error), nullptr); // an OBJ is no texture

    FTestWorld World;
    // Mesh and simulation flag are set in the callback, so they are in place when the component
    // registers and makes its body.
    UStaticMeshComponent* Crate = SpawnRoot<UStaticMeshComponent>(
        World.Get(), FTransform(FVector(0.f, 0.f, 500.f)), [Mesh](UStaticMeshComponent& Component) {
            Component.StaticMesh = Mesh;
            Component.BodyInstance.bSimulatePhysics = true;
        });
    EXPECT_TRUE(Crate->IsSimulatingPhysics());
    // The volume is 10⁶ cm³, and at a density of 1 g/cm³ that is 1000 kg.
    EXPECT_NEAR(Crate->GetMass(), 1000.f, 1.f);
    FVector Min;
    FVector Max;
    Crate->GetLocalBounds(Min, Max);
    EXPECT_TRUE(NearVector(Max, FVector(50.f), 1e-4f));
    World.Tick(1.f / 60.f, 10);
    EXPECT_LT(Crate->GetComponentLocation().Z, 500.f);
    std::filesystem::remove(Path);
}

TEST(PhysicsMeshTest, MeshComponentsWithoutAMeshHaveNoBodySetupAndNoBody)
{
    FTestWorld World;
    // Registering without a mesh is allowed: the component just has no body, and its local bounds
    // are zero.
    UStaticMeshComponent* Empty = SpawnRoot<UStaticMeshComponent>(World.Get(), FVector::ZeroVector);
    EXPECT_EQ(Empty->GetBodySetup(), nullptr);
    EXPECT_FALSE(Empty->HasValidPhysicsState());
    FVector Min;
    FVector Max;
    Empty->GetLocalBounds(Min, Max);
    EXPECT_TRUE(Min.IsZero() && Max.IsZero());
    // A mesh set later gets a body at once, and a triangle-only mesh asked to simulate becomes its hull.
    Empty->SetStaticMesh(StaticMeshBuilder::CreateFromTriangles(nullptr,
        StaticMeshBuilder::CreateBox(nullptr, FVector(10.f))->GetBodySetup()->TriMeshes[0].GetVertexArray(),
        AllIndices(StaticMeshBuilder::CreateBox(nullptr, FVector(10.f))->GetBodySetup()->TriMeshes[0]), EMeshSimpleCollision::None));
    EXPECT_TRUE(Empty->HasValidPhysicsState());
    EXPECT_FALSE(Empty->IsSimulatingPhysics());
    Empty->SetSimulatePhysics(true);
    EXPECT_TRUE(Empty->IsSimulatingPhysics());
    // Half sizes of 10 give a cube of 20 cm, 8000 cm³, so 8 kg. The mass comes from the hull, as
    // the mesh was made without simple collision.
    EXPECT_NEAR(Empty->GetMass(), 8.f, 0.01f);
}

TEST(PhysicsAssetTest, PhysicalMaterialFilesSetTheirProperties)
{
    const std::filesystem::path Good = std::filesystem::temp_directory_path() / "selvarine_physics_oak.physmat";
    const std::filesystem::path Bad = std::filesystem::temp_directory_path() / "selvarine_physics_bad.physmat";
    // The unnamed stream is destroyed at the end of the statement, which writes and closes the
    // file before any load.
    std::ofstream(Good) << R"({ "Density": 0.75, "Restitution": 0.1 })";
    std::ofstream(Bad) << R"({ "Hardness": 3 })";
    FAssetLoaders::FLoadCache Cache;
    FString Error;
    auto* Oak = Cast<UPhysicalMaterial>(Cache.Load(FString(Good.string()), UPhysicalMaterial::StaticClass(), Error));
    ASSERT_NE(Oak, nullptr) << *Error;
    EXPECT_FLOAT_EQ(Oak->Density, 0.75f);
    EXPECT_FLOAT_EQ(Oak->Restitution, 0.1f);
    EXPECT_FLOAT_EQ(Oak->Friction, 0.7f); // not in the file: the default
    // An unknown property fails the whole load instead of being skipped, and the error has to name
    // it.
    EXPECT_EQ(Cache.Load(FString(Bad.string()), UPhysicalMaterial::StaticClass(), Error), nullptr);
    EXPECT_NE(Error.ToStdString().find("Hardness"), std::string::npos) << *Error;
    std::filesystem::remove(Good);
    std::filesystem::remove(Bad);
}
