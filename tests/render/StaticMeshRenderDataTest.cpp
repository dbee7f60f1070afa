// Static-mesh render data: what the loader and the builders put in the buffers, read back
// the way render-side code reads them, and the rules of the buffer locks.

#include "physics/ObjMeshLoader.h"
#include "physics/StaticMeshBuilder.h"
#include "render/DynamicRHI.h"
#include "render/RenderingThread.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
/// Triangles of one level of detail as read back from its render-side buffers.
struct FReadBack
{
    // Kept as raw bytes because an index may take 2 or 4 of them; the strides say how to step
    // through.
    std::vector<uint8> Indices;
    std::vector<uint8> Positions;
    uint32 IndexStride = 0;
    uint32 PositionStride = 0;
    int32 NumTriangles = 0;

    uint32 Index(int32 Position) const
    {
        // Zeroed first because a 16-bit index fills just two of the four bytes. Copying into the
        // low bytes assumes a little-endian machine: bytes 02 01 give 258.
        uint32 Value = 0;
        std::memcpy(&Value, Indices.data() + Position * IndexStride, IndexStride);
        return Value;
    }
    FVector Corner(int32 Triangle, int32 Corner) const
    {
        FVector Out;
        // Goes through the index buffer: triangle 1, corner 2 is index entry 3 * 1 + 2 = 5, whose
        // value picks the vertex. The step is the buffer's own stride, and neither lookup checks
        // its range, so callers keep Triangle below NumTriangles.
        std::memcpy(&Out, Positions.data() + Index(3 * Triangle + Corner) * PositionStride, sizeof(FVector));
        return Out;
    }
};

/// Copies both buffers inside a render command and waits for it.
FReadBack ReadBack(const FStaticMeshLODResources& LOD)
{
    FReadBack Out;
    FRHIIndexBuffer* IndexBuffer = LOD.IndexBuffer.IndexBufferRHI.get();
    FRHIVertexBuffer* PositionBuffer = LOD.VertexBuffers.PositionVertexBuffer.VertexBufferRHI.get();
    // Both arrays get their full size before the command is enqueued, since it copies exactly that
    // many bytes into them.
    Out.Indices.resize(IndexBuffer->GetSize());
    Out.Positions.resize(PositionBuffer->GetSize());
    Out.IndexStride = IndexBuffer->GetStride();
    Out.PositionStride = LOD.VertexBuffers.PositionVertexBuffer.GetStride();
    Out.NumTriangles = LOD.GetNumTriangles();
    // The locks must be taken on the rendering thread, hence the command. It writes into Out by
    // reference, which holds because the flush waits for it before the return.
    ENQUEUE_RENDER_COMMAND(ReadBack)
    ([&Out, IndexBuffer, PositionBuffer](FRHICommandListImmediate&) {
        const void* Indices = GDynamicRHI->RHILockIndexBuffer(IndexBuffer, 0, IndexBuffer->GetSize(), RLM_ReadOnly);
        const void* Positions = GDynamicRHI->RHILockVertexBuffer(PositionBuffer, 0, PositionBuffer->GetSize(), RLM_ReadOnly);
        std::memcpy(Out.Indices.data(), Indices, Out.Indices.size());
        std::memcpy(Out.Positions.data(), Positions, Out.Positions.size());
        // Each lock has to be given back, or the next read of the same buffer would fail as a
        // second lock.
        GDynamicRHI->RHIUnlockIndexBuffer(IndexBuffer);
        GDynamicRHI->RHIUnlockVertexBuffer(PositionBuffer);
    });
    FlushRenderingCommands();
    return Out;
}

std::filesystem::path SourceDir()
{
    // The variable wins if it is set. Otherwise the root is found from the path of this source as
    // compiled, three parents up: the file name, render and tests are stripped.
    if (const char* Dir = std::getenv("SELVARINE_SOURCE_DIR"))
    {
        return Dir;
    }
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

void Destroy(UObject* Object)
{
    // Marking makes the object eligible and the collection then frees it, so the pointer must not
    // be used afterwards.
    Object->MarkPendingKill();
    CollectGarbage();
}
} // namespace

TEST(StaticMeshRenderData, TheCrateHasTwelveOutwardTrianglesInSixteenBitIndices)
{
    FString Error;
    UStaticMesh* Mesh = ObjMeshLoader::LoadStaticMesh(FString((SourceDir() / "levels" / "crate.obj").string().c_str()), nullptr, Error);
    ASSERT_NE(Mesh, nullptr) << Error.ToStdString();
    ASSERT_EQ(Mesh->GetNumLODs(), 1);
    const FStaticMeshLODResources& LOD = Mesh->RenderData->LODResources.Last();
    EXPECT_FALSE(LOD.IndexBuffer.Is32Bit());
    // The 12 triangles share the 8 corners of the box, so their 36 indices refer to just 8
    // vertices.
    EXPECT_EQ(LOD.GetNumVertices(), 8);

    const FReadBack Read = ReadBack(LOD);
    ASSERT_EQ(Read.NumTriangles, 12);
    EXPECT_EQ(Read.IndexStride, 2u);
    // 12 triangles * 3 corners = 36 indices of 2 bytes, or 72 bytes; the 8 positions of three
    // floats take 96.
    EXPECT_EQ(Read.Indices.size(), 36u * 2u);
    EXPECT_EQ(Read.PositionStride, 12u);
    EXPECT_EQ(Read.Positions.size(), 8u * 12u);

    // 80 x 80 x 60 cm around the origin: every face normal (B − A) × (C − A) points away
    // from the centre along one axis, each of the six twice; the areas add up to the surface.
    int32 PerDirection[6] = {};
    float Area = 0.f;
    for (int32 Triangle = 0; Triangle < Read.NumTriangles; ++Triangle)
    {
        const FVector A = Read.Corner(Triangle, 0), B = Read.Corner(Triangle, 1), C = Read.Corner(Triangle, 2);
        // For these vectors ^ is the cross product and | the dot product. Half the length of the
        // cross product is the triangle's area, and its direction follows the winding order of the
        // corners.
        const FVector Cross = (B - A) ^ (C - A);
        Area += 0.5f * Cross.Size();
        const FVector Normal = Cross.GetSafeNormal();
        const FVector Centroid = (A + B + C) / 3.f;
        // This works because the box encloses the origin: from there each face's centroid lies on
        // its outer side, so an outward normal has a positive dot product with it.
        EXPECT_GT(Normal | Centroid, 0.f) << "triangle " << Triangle << " faces inward";
        const FVector Axes[6] = {FVector(1, 0, 0), FVector(-1, 0, 0), FVector(0, 1, 0), FVector(0, -1, 0), FVector(0, 0, 1), FVector(0, 0, -1)};
        for (int32 Axis = 0; Axis < 6; ++Axis)
        {
            // A tilted normal matches none of the six axes, so it leaves a count short of 2 and is
            // caught below.
            PerDirection[Axis] += Normal.Equals(Axes[Axis], 1e-5f) ? 1 : 0;
        }
    }
    for (const int32 Count : PerDirection)
    {
        EXPECT_EQ(Count, 2);
    }
    // 2 * (6400 + 4800 + 4800) = 32000 square cm. A missing or doubled triangle would change the
    // sum.
    EXPECT_NEAR(Area, 2.f * (80.f * 80.f + 80.f * 60.f + 80.f * 60.f), 0.01f);
    Destroy(Mesh);
}

TEST(StaticMeshRenderData, BuildersFillOneLevelOfDetail)
{
    struct FCase
    {
        const char* Name;
        UStaticMesh* Mesh;
        int32 Triangles;
        int32 Vertices;
        bool b32Bit;
    };
    // One triangle that names vertex 65536 needs 32-bit indices.
    TArray<FVector> Many;
    // 65537 entries make 65536 the last valid index, one more than the 65535 that 16 bits can
    // hold.
    Many.AddDefaulted(65537);
    Many[1] = FVector(1, 0, 0);
    Many[65536] = FVector(0, 1, 0);
    const FCase Cases[] = {
        {"box", StaticMeshBuilder::CreateBox(nullptr, FVector(50, 40, 30)), 12, 8, false},
        {"plane", StaticMeshBuilder::CreatePlane(nullptr, FVector2D(10, 20)), 2, 4, false},
        {"wide indices", StaticMeshBuilder::CreateFromTriangles(nullptr, Many, {0, 1, 65536}, EMeshSimpleCollision::None), 1, 65537, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ASSERT_EQ(Case.Mesh->GetNumLODs(), 1);
        const FStaticMeshLODResources& LOD = Case.Mesh->RenderData->LODResources[0];
        EXPECT_EQ(LOD.GetNumVertices(), Case.Vertices);
        EXPECT_EQ(LOD.IndexBuffer.Is32Bit(), Case.b32Bit);
        const FReadBack Read = ReadBack(LOD);
        EXPECT_EQ(Read.NumTriangles, Case.Triangles);
        EXPECT_EQ(Read.IndexStride, Case.b32Bit ? 4u : 2u);
        // The size follows from both counts: the box has 36 indices * 2 bytes = 72, the wide
        // triangle 3 * 4 = 12.
        EXPECT_EQ(Read.Indices.size(), size_t(3 * Case.Triangles) * Read.IndexStride);
        Destroy(Case.Mesh);
    }
    // The plane faces +Z.
    UStaticMesh* Plane = StaticMeshBuilder::CreatePlane(nullptr, FVector2D(10, 20));
    const FReadBack Read = ReadBack(Plane->RenderData->LODResources[0]);
    for (int32 Triangle = 0; Triangle < 2; ++Triangle)
    {
        const FVector A = Read.Corner(Triangle, 0), B = Read.Corner(Triangle, 1), C = Read.Corner(Triangle, 2);
        // The normal comes from the winding read back from the buffer, so a plane with its corners
        // in the reverse order would give -Z and fail.
        EXPECT_TRUE(((B - A) ^ (C - A)).GetSafeNormal().Equals(FVector(0, 0, 1), 1e-6f));
    }
    Destroy(Plane);
}

TEST(StaticMeshRenderData, FurtherLevelsOfDetailGoBehindTheFirst)
{
    UStaticMesh* Mesh = StaticMeshBuilder::CreateBox(nullptr, FVector(50, 50, 50));
    const TArray<FVector> Coarse = {FVector(0, 0, 0), FVector(10, 0, 0), FVector(0, 10, 0), FVector(0, 0, 10)};
    // The second level has four vertices and two triangles, few enough not to be confused with the
    // box's 12.
    StaticMeshBuilder::AddRenderLOD(Mesh, Coarse, {0, 2, 1, 0, 1, 3});
    ASSERT_EQ(Mesh->GetNumLODs(), 2);
    EXPECT_EQ(ReadBack(Mesh->RenderData->LODResources[0]).NumTriangles, 12);
    const FReadBack Last = ReadBack(Mesh->RenderData->LODResources.Last());
    ASSERT_EQ(Last.NumTriangles, 2);
    // Triangle 1, corner 2 is entry 5 of the index list, whose value is 3, and vertex 3 is (0, 0,
    // 10). This shows that the level reads its own vertices and not those of the box.
    EXPECT_EQ(Last.Corner(1, 2), FVector(0, 0, 10));
    Destroy(Mesh);
}

TEST(StaticMeshRenderData, AQueuedReadOutlivesTheMeshItReads)
{
    UStaticMesh* Mesh = StaticMeshBuilder::CreateBox(nullptr, FVector(50, 40, 30));
    // A raw pointer that does not keep the buffer alive. It stays valid for the queued read
    // because the buffer's release is queued behind that read.
    FRHIVertexBuffer* Positions = Mesh->RenderData->LODResources[0].VertexBuffers.PositionVertexBuffer.VertexBufferRHI.get();
    std::atomic<bool> bRelease = false;
    ENQUEUE_RENDER_COMMAND(Hold)
    ([&bRelease] {
        // Spinning here holds the queue, so the read behind it cannot start until the mesh has
        // been destroyed and bRelease is set.
        while (!bRelease)
        {
            std::this_thread::yield();
        }
    });
    FVector First;
    ENQUEUE_RENDER_COMMAND(ReadFirstCorner)
    ([Positions, &First] {
        std::memcpy(&First, GDynamicRHI->RHILockVertexBuffer(Positions, 0, sizeof(FVector), RLM_ReadOnly), sizeof(FVector));
        GDynamicRHI->RHIUnlockVertexBuffer(Positions);
    });
    // The mesh goes while the read is still queued: its buffers are freed behind the read.
    Destroy(Mesh);
    bRelease = true;
    FlushRenderingCommands();
    // The vector passed to CreateBox is half the box's size, so the first corner lies at its
    // negative: (-50, -40, -30).
    EXPECT_EQ(First, FVector(-50, -40, -30));
}

TEST(StaticMeshRenderData, LocksOutsideTheRulesAreCaught)
{
    UStaticMesh* Mesh = StaticMeshBuilder::CreateBox(nullptr, FVector(1, 1, 1));
    FRHIIndexBuffer* Indices = Mesh->RenderData->LODResources[0].IndexBuffer.IndexBufferRHI.get();
    const uint32 Size = Indices->GetSize();
    struct FCase
    {
        const char* Name;
        std::function<void()> Misuse;
    };
    // The box has 36 indices of 2 bytes, so Size is 72, and a lock of 72 bytes at offset 2 would
    // end at 74. In the second case the first lock is allowed and the second one fails.
    const FCase Cases[] = {
        {"past the end", [=] { GDynamicRHI->RHILockIndexBuffer(Indices, 2, Size, RLM_ReadOnly); }},
        {"twice",
            [=] {
                GDynamicRHI->RHILockIndexBuffer(Indices, 0, Size, RLM_ReadOnly);
                GDynamicRHI->RHILockIndexBuffer(Indices, 0, Size, RLM_ReadOnly);
            }},
        {"unlock without lock", [=] { GDynamicRHI->RHIUnlockIndexBuffer(Indices); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // The misuse runs on the rendering thread, so what is caught is the broken lock rule and
        // not a wrong thread. The flush then throws the failure on the test's thread.
        ENQUEUE_RENDER_COMMAND(Misuse)([&Case] { Case.Misuse(); });
        EXPECT_THROW(FlushRenderingCommands(), std::logic_error);
        // Leave the buffer unlocked for the next case.
        ENQUEUE_RENDER_COMMAND(Reset)
        ([=] {
            // After the double lock there is a lock to release. After an unlock without a lock
            // there is none, so this unlock throws too; catching it here keeps the flush below
            // from reporting it.
            try
            {
                GDynamicRHI->RHIUnlockIndexBuffer(Indices);
            }
            catch (const std::logic_error&)
            {
            }
        });
        FlushRenderingCommands();
    }
    Destroy(Mesh);
}

TEST(StaticMeshRenderData, ALockOffTheRenderingThreadIsCaughtInDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the rendering-thread check is made in debug builds";
#else
    if (!IsThreadedRendering())
    {
        GTEST_SKIP() << "rendering runs inline: every thread is the rendering thread";
    }
    UStaticMesh* Mesh = StaticMeshBuilder::CreateBox(nullptr, FVector(1, 1, 1));
    FRHIIndexBuffer* Indices = Mesh->RenderData->LODResources[0].IndexBuffer.IndexBufferRHI.get();
    FRHIVertexBuffer* Positions = Mesh->RenderData->LODResources[0].VertexBuffers.PositionVertexBuffer.VertexBufferRHI.get();
    // The range is valid and no lock is held, so the calling thread is the one thing wrong with
    // these two locks. They are called directly, not enqueued, and throw at once.
    EXPECT_THROW(GDynamicRHI->RHILockIndexBuffer(Indices, 0, Indices->GetSize(), RLM_ReadOnly), std::logic_error);
    EXPECT_THROW(GDynamicRHI->RHILockVertexBuffer(Positions, 0, Positions->GetSize(), RLM_ReadOnly), std::logic_error);
    Destroy(Mesh);
#endif
}

TEST(StaticMeshRenderData, SetLODDataCountTrimsThenFills)
{
    struct FCase
    {
        int32 Before;
        uint32 MinSize;
        uint32 MaxSize;
        int32 After;
    };
    // Entries above MaxSize are cut first, then missing ones are added up to MinSize. With (1, 0)
    // three entries are cut to none and filled to 1, so MinSize wins where the two conflict; the
    // other order would end at 0. Two entries within (0, 8) stay as they are.
    const FCase Cases[] = {{0, 1, 0, 1}, {3, 1, 0, 1}, {3, 1, 2, 2}, {1, 2, 4, 2}, {2, 0, 8, 2}};
    for (const FCase& Case : Cases)
    {
        UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>();
        Component->LODData.AddDefaulted(Case.Before);
        Component->SetLODDataCount(Case.MinSize, Case.MaxSize);
        EXPECT_EQ(Component->LODData.Num(), Case.After) << Case.Before << " entries, (" << Case.MinSize << ", " << Case.MaxSize << ")";
        Destroy(Component);
    }
}
