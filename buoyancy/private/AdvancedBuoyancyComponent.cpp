/*
 * Makes a static mesh float by turning the part of its hull under the waves into forces on its
 * physics body. On initialisation the triangles of one level of detail are read back from the
 * render buffers once and kept in local space. Each tick then samples the water on a small grid
 * over the mesh, cuts every triangle at the waterline and splits the wet parts into pieces. Slam,
 * hydrostatic and drag forces are summed about the centre of mass and handed to the body together.
 * The grid has to be filled before any depth is taken from it, and the pieces collected before
 * their forces are worked out.
 */
#include "AdvancedBuoyancyComponent.h"

#include "OceanManager.h"
#include "TriangleGeometry.h"
#include "object/Reflection.h"
#include "physics/BodyInstance.h"
#include "render/DynamicRHI.h"
#include "render/RenderingThread.h"
#include "render/StaticMeshResources.h"
#include "world/ActorIterator.h"
#include "world/DebugDraw.h"
#include "world/Engine.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// The grid is stored column by column: index = GridRows × column + row. Its size is also written
// out as the factors 4 and 3 in GridIndex and as 0.25 and Third in FillWaterGrid, so all of these
// must change together.
constexpr int32 GridColumns = 5; // along the mesh's local X
constexpr int32 GridRows = 4;    // along the mesh's local Y
constexpr int32 GridPoints = GridColumns * GridRows;
constexpr float Third = 0.33333334f;
constexpr float DebugPointSize = 8.f; // pixels

void ShowMeshMessage(const FString& Text, float Seconds)
{
    if (GEngine)
    {
        GEngine->AddOnScreenDebugMessage(-1, Seconds, FColor::Red, Text, true, FVector2D(1.f, 1.f));
    }
}

/// Nearest grid index of a coordinate scaled to 0 … Last: halves go up, not finite gives 0.
int32 NearestCell(float Scaled, int32 Last)
{
    // A mesh with no extent along an axis divides by zero in the callers. The result is infinite
    // or NaN, and converting NaN to an integer is undefined.
    if (!FMath::IsFinite(Scaled))
    {
        return 0;
    }
    // Not negative once clamped, so truncation rounds down.
    return static_cast<int32>(FMath::Clamp(Scaled, 0.f, static_cast<float>(Last)) + 0.5f);
}

/// powf, with the common exponent 1 taken without the call.
float Power(float Base, float Exponent)
{
    return Exponent == 1.f ? Base : std::pow(Base, Exponent);
}

/// Three compare-and-swap steps, largest Key first; equal keys keep their order.
template <typename T, typename TKey>
void SortDescending(T& A, T& B, T& C, TKey Key)
{
    // Keys 1, 3, 2 become 3, 1, 2 in the first step, stay so in the second and end as 3, 2, 1 in
    // the third.
    if (Key(B) > Key(A))
    {
        std::swap(A, B);
    }
    if (Key(C) > Key(A))
    {
        std::swap(A, C);
    }
    if (Key(C) > Key(B))
    {
        std::swap(B, C);
    }
}

/// Cuts H, M, L (ordered by world Z, highest first) along the horizontal through M and
/// appends the lower, then the upper piece to Pieces and their areas to Volume. Depth gives
/// the depth (cm) of a world point.
template <typename TDepth>
void AppendSplit(TArray<FForceTriangle>& Pieces, float& Volume, const FBuoyancyVertex& H, const FBuoyancyVertex& M, const FBuoyancyVertex& L,
    const FVector& Normal, TDepth Depth)
{
    // A level triangle (H at L's height) puts P on H: the lower piece is the whole triangle.
    const float Span = H.Position.Z - L.Position.Z;
    // The share of the edge from H to L at which M's height is reached. With heights 10, 4 and 0
    // it is 6 / 10 = 0.6, which puts P at height 4.
    const float Ratio = Span != 0.f ? (H.Position.Z - M.Position.Z) / Span : 0.f;
    FBuoyancyVertex P;
    P.Position = H.Position + (L.Position - H.Position) * Ratio;
    // Looked up rather than interpolated between H and L, because the water height differs from
    // place to place.
    P.Depth = Depth(P.Position);

    FForceTriangle Lower(L, P, M, Normal, true);
    Lower.Center = (P.Position + L.Position + M.Position) * Third;
    Lower.Depth = Depth(Lower.Center);
    Lower.bSubmerged = true;
    Volume += Lower.Area;
    Pieces.Add(Lower);

    // Both pieces are added even when one has no area, since SplitTriangle counts on exactly two
    // new entries. ApplyPieceForce passes over the tiny ones.
    FForceTriangle Upper(H, P, M, Normal, false);
    Upper.Center = (P.Position + H.Position + M.Position) * Third;
    Upper.Depth = Depth(Upper.Center);
    Upper.bSubmerged = true;
    Volume += Upper.Area;
    Pieces.Add(Upper);
}
} // namespace

UClass* UAdvancedBuoyancyComponent::StaticClass()
{
    using This = UAdvancedBuoyancyComponent;
    // Built on the first call and shared by all later ones, as a function's static is initialised
    // once.
    static UClass* Class = DefineClass<This>("/Script/BuoyancyPlugin", "AdvancedBuoyancyComponent", CLASS_None, [](TClassBuilder<This>& B) {
        B.Property("bUseDrag", &This::bUseDrag, Reflect::Edit);
        B.Property("bDebugOn", &This::bDebugOn, Reflect::Edit);
        B.Property("TheOcean", &This::TheOcean, Reflect::Edit);
        B.Property("WaterDensity", &This::WaterDensity, Reflect::Edit);
        B.Property("Gravity", &This::Gravity, Reflect::Edit);
        B.Property("MeshDensity", &This::MeshDensity, Reflect::Edit);
        B.Property("BuoyantMesh", &This::BuoyantMesh, Reflect::Edit);
        B.Property("MeshTransform", &This::MeshTransform, Reflect::Edit);
        B.Property("FalseVolume", &This::FalseVolume, Reflect::Edit);
        B.Property("BuoyancyReductionCoefficient", &This::BuoyancyReductionCoefficient, Reflect::Edit);
        B.Property("BuoyancyPitchReductionCoefficient", &This::BuoyancyPitchReductionCoefficient, Reflect::Edit);
        B.Property("DensityCorrection", &This::DensityCorrection, Reflect::Edit);
        B.Property("DensityCorrectionModifier", &This::DensityCorrectionModifier, Reflect::Edit);
        B.Property("SubmergedVolume", &This::SubmergedVolume, Reflect::Edit);
        B.Property("ImpactCoefficient", &This::ImpactCoefficient, Reflect::Edit);
        B.Property("DragCoefficient", &This::DragCoefficient, Reflect::Edit);
        B.Property("SuctionCoefficient", &This::SuctionCoefficient, Reflect::Edit);
        B.Property("ViscousDragCoefficient", &This::ViscousDragCoefficient, Reflect::Edit);
        B.Property("MaxSlamAcceleration", &This::MaxSlamAcceleration, Reflect::Edit);
        B.Property("AdvancedGridHeight", &This::AdvancedGridHeight, Reflect::Edit);
        B.Property("SubmergedTris", &This::SubmergedTris, Reflect::Edit);
        B.Property("TriSizes", &This::TriSizes, Reflect::Edit);
        B.Property("TriSubmergedArea", &This::TriSubmergedArea, Reflect::Edit);

        // Parameter names are given in the order of the C++ signature, so a reordered parameter
        // must be moved here as well.
        B.Function("ApplyForce", &This::ApplyForce, Reflect::Callable, {"TriForce"});
        B.Function("ApplySlamForce", &This::ApplySlamForce, Reflect::Callable, {"SlamForce", "TriCenter"});
        B.Function("DrawDebugStuff", &This::DrawDebugStuff, Reflect::Callable, {"TriForce", "DebugColor"});
        B.Function("GetOcean", &This::GetOcean, Reflect::Callable);
        B.Function("GetOceanDepthFromGrid", &This::GetOceanDepthFromGrid, Reflect::Callable, {"Position", "bJustGetHeightAtLocation"});
        B.Function("SetMeshDensity", &This::SetMeshDensity, Reflect::Callable, {"NewDensity", "NewWaterDensity"});
        B.Function("SplitTriangle", &This::SplitTriangle, Reflect::Callable, {"H", "M", "L", "InArrow"});
        B.Function("TriangleArea", &This::TriangleArea, Reflect::Callable, {"A", "B", "C"});
    });
    return Class;
}

UAdvancedBuoyancyComponent::UAdvancedBuoyancyComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    // Ticks ahead of the physics step, so that forces worked out from this frame's water act in
    // the same frame.
    PrimaryComponentTick.TickGroup = TG_PrePhysics;
    SetComponentTickEnabled(true);
    bAutoActivate = true;
    // Without this flag the engine does not call InitializeComponent, and no triangles would be
    // read.
    bWantsInitializeComponent = true;
}

// ---- Initialisation and the read-back ----

void UAdvancedBuoyancyComponent::InitializeComponent()
{
    Super::InitializeComponent();
    CachedWorld = GetWorld();
    GetOcean();
    Gravity = CachedWorld ? CachedWorld->GetGravityZ() : 0.f;
    // Triangles are read only here. If the mesh turns up later, UpdateBuoyancy finds it and fills
    // the water grid but stops there, having no triangles to work on.
    if (!FindMesh())
    {
        return;
    }
    BuoyantMesh->GetLocalBounds(LocalBoundsMin, LocalBoundsMax);
    if (BuoyantMesh->LODData.IsEmpty())
    {
        BuoyantMesh->SetLODDataCount(1, 0);
    }
    ReadMeshTriangles();
    // Gravity is negative, so the sign is turned to give a positive weight: -980 and a density of
    // 1025 give 1.0045. It is worked out once, and a later change of Gravity or WaterDensity does
    // not reach the forces.
    WaterWeight = -(Gravity * WaterDensity * 1e-6f);
}

// A mesh that is already set wins; otherwise the attach parent is taken if it is a static mesh
// component. UpdateBuoyancy calls this on every pass, so a mesh that was missing at the start is
// still picked up, and the message repeats until then.
bool UAdvancedBuoyancyComponent::FindMesh()
{
    if (!BuoyantMesh)
    {
        BuoyantMesh = Cast<UStaticMeshComponent>(GetAttachParent());
    }
    if (!BuoyantMesh)
    {
        ShowMeshMessage(FString("Mesh Missed"), 2.f);
        return false;
    }
    if (!BuoyantMesh->GetStaticMesh())
    {
        ShowMeshMessage(FString("Mesh Mesh Missed"), 2.f);
        return false;
    }
    return true;
}

void UAdvancedBuoyancyComponent::ReadMeshTriangles()
{
    // A mesh without render data or levels of detail gives no triangles.
    const UStaticMesh* Mesh = BuoyantMesh->GetStaticMesh();
    if (Mesh->GetNumLODs() == 0)
    {
        return;
    }
    // The last level of detail is by convention the coarsest, which keeps the work per tick low.
    const FStaticMeshLODResources& LOD = Mesh->RenderData->LODResources.Last();
    FIndexBufferRHIRef IndexBuffer = LOD.IndexBuffer.IndexBufferRHI;
    FVertexBufferRHIRef PositionBuffer = LOD.VertexBuffers.PositionVertexBuffer.VertexBufferRHI;
    // Indices are read 16 bits wide: a level of detail with 32-bit indices gives no triangles.
    if (!IndexBuffer || !PositionBuffer || IndexBuffer->GetStride() != sizeof(uint16))
    {
        return;
    }
    const int32 NumTriangles = LOD.GetNumTriangles();
    const int32 Stride = static_cast<int32>(LOD.VertexBuffers.PositionVertexBuffer.GetStride());
    TArray<uint16> Indices;
    Indices.SetNum(static_cast<int32>(IndexBuffer->GetSize() / sizeof(uint16)));
    TArray<uint8> Positions;
    Positions.SetNum(static_cast<int32>(PositionBuffer->GetSize()));
    // The game thread waits for the copy below, so the command may write into the arrays.
    ENQUEUE_RENDER_COMMAND(CopyBuoyancyTriangles)
    ([IndexBuffer, PositionBuffer, IndexCopy = Indices.GetData(), PositionCopy = Positions.GetData()](FRHICommandListImmediate&) {
        // The locked pointers hold only until the unlock, hence the copy into plain arrays. The
        // command captures its own references to the buffers, which keeps them alive until it has
        // run.
        const void* IndexData = GDynamicRHI->RHILockIndexBuffer(IndexBuffer.get(), 0, IndexBuffer->GetSize(), RLM_ReadOnly);
        const void* PositionData = GDynamicRHI->RHILockVertexBuffer(PositionBuffer.get(), 0, PositionBuffer->GetSize(), RLM_ReadOnly);
        std::memcpy(IndexCopy, IndexData, IndexBuffer->GetSize());
        std::memcpy(PositionCopy, PositionData, PositionBuffer->GetSize());
        GDynamicRHI->RHIUnlockIndexBuffer(IndexBuffer.get());
        GDynamicRHI->RHIUnlockVertexBuffer(PositionBuffer.get());
    });
    // Must come before the arrays are read and before this function returns: the command writes
    // through raw pointers into these local arrays.
    FlushRenderingCommands(false);
    if (!BuoyantMesh || !BuoyantMesh->GetStaticMesh())
    {
        const AActor* Owner = GetOwner();
        const FString Name = Owner ? Owner->GetName() : FString();
        ShowMeshMessage(Name + FString(": Where did the mesh go?!"), 1.f);
        return;
    }
    AppendMeshTriangles(Indices, Positions, Stride, NumTriangles);
}

// Adds one entry to MeshTriangles, TriSizes and TriSubmergedArea for each accepted triangle, so
// that one index means the same triangle in all three. FalseVolume grows by each area and ends up
// as the total the slam force divides by.
void UAdvancedBuoyancyComponent::AppendMeshTriangles(const TArray<uint16>& Indices, const TArray<uint8>& Positions, int32 Stride, int32 NumTriangles)
{
    if (Stride <= 0 || NumTriangles <= 0)
    {
        return;
    }
    // Vertex k is at bytes k × Stride … k × Stride + 12.
    const int32 VectorBytes = static_cast<int32>(sizeof(FVector));
    // The last vertex needs only its own 12 bytes, not a full stride: 76 bytes at stride 16 hold
    // (76 - 12) / 16 + 1 = 5 vertices. Fewer than 12 bytes hold none.
    const int32 NumVertices = Positions.Num() >= VectorBytes ? (Positions.Num() - VectorBytes) / Stride + 1 : 0;
    const int32 Count = FMath::Min(NumTriangles, Indices.Num() / 3);
    for (int32 Triangle = 0; Triangle < Count; ++Triangle)
    {
        std::array<FVector, 3> Corners;
        bool bInside = true;
        for (int32 Corner = 0; Corner < 3; ++Corner)
        {
            const uint16 Index = Indices[3 * Triangle + Corner];
            // One index past the positions drops the whole triangle before anything is stored.
            if (Index >= NumVertices)
            {
                bInside = false;
                break;
            }
            std::memcpy(&Corners[Corner], Positions.GetData() + static_cast<int64>(Index) * Stride, sizeof(FVector));
        }
        if (!bInside)
        {
            continue;
        }
        const float Area = TriangleArea(Corners[0], Corners[1], Corners[2]);
        MeshTriangles.Add(Corners);
        FalseVolume += Area;
        TriSizes.Add(Area);
        TriSubmergedArea.Add(0.f);
    }
}

// ---- Ocean and depth ----

void UAdvancedBuoyancyComponent::GetOcean()
{
    // Runs through all ocean managers without stopping, so the last one found is used. If there
    // are none, TheOcean keeps its value.
    for (TActorIterator<AOceanManager> It(GetWorld()); It; ++It)
    {
        TheOcean = *It;
    }
}

// Height of a point above the water, so negative means submerged: a point at 230 under water at
// 250 gives -20. The grid answer relies on MeshTransform from the latest pass; without an ocean
// the direct answer is 0.
float UAdvancedBuoyancyComponent::GetOceanDepthFromGrid(FVector Position, bool bJustGetHeightAtLocation)
{
    if (!bJustGetHeightAtLocation && AdvancedGridHeight.Num() >= GridPoints)
    {
        return GridDepth(Position, MeshTransform.InverseTransformPosition(Position));
    }
    // Asked directly, or no full grid yet (before the first pass, or content shrank it).
    if (!TheOcean)
    {
        return 0.f;
    }
    return Position.Z - TheOcean->GetWaveHeightValue(Position, CachedWorld, false, false).Z;
}

// Finds the grid point nearest to a local position; positions outside the bounds go to the edge.
// With bounds 0 … 100 on both axes, X = 60 scales to 2.4 and column 2, Y = 50 to 1.5 and row 2, so
// the index is 4 × 2 + 2 = 10.
int32 UAdvancedBuoyancyComponent::GridIndex(const FVector& Local) const
{
    const int32 Column = NearestCell(4.f * (Local.X - LocalBoundsMin.X) / (LocalBoundsMax.X - LocalBoundsMin.X), GridColumns - 1);
    const int32 Row = NearestCell(3.f * (Local.Y - LocalBoundsMin.Y) / (LocalBoundsMax.Y - LocalBoundsMin.Y), GridRows - 1);
    return GridRows * Column + Row;
}

void UAdvancedBuoyancyComponent::UpdateCornerCells()
{
    // Corners and bounds are both local, so moving the mesh leaves each corner's cell unchanged.
    // Only another number of triangles or other bounds call for a new table.
    if (CornerCells.Num() == 3 * MeshTriangles.Num() && CornerCellsMin == LocalBoundsMin && CornerCellsMax == LocalBoundsMax)
    {
        return;
    }
    CornerCells.Reset();
    for (const std::array<FVector, 3>& Corners : MeshTriangles)
    {
        for (const FVector& Corner : Corners)
        {
            // The highest index is 19, which fits a byte.
            CornerCells.Add(static_cast<uint8>(GridIndex(Corner)));
        }
    }
    CornerCellsMin = LocalBoundsMin;
    CornerCellsMax = LocalBoundsMax;
}

// Takes the height of the nearest grid point without blending neighbours. The grid must hold all
// its points, which the caller has to ensure.
float UAdvancedBuoyancyComponent::GridDepth(const FVector& Position, const FVector& Local) const
{
    return Position.Z - AdvancedGridHeight[GridIndex(Local)].Z;
}

float UAdvancedBuoyancyComponent::PassDepth(const FPassFrame& Frame, const FVector& Position) const
{
    // As GridIndex, with the divisions by the extent taken once per pass.
    const FVector Local = Frame.ToLocal(Position);
    const int32 Column = NearestCell((Local.X - Frame.GridOrigin.X) * Frame.GridCells.X, GridColumns - 1);
    const int32 Row = NearestCell((Local.Y - Frame.GridOrigin.Y) * Frame.GridCells.Y, GridRows - 1);
    return Position.Z - AdvancedGridHeight[GridRows * Column + Row].Z;
}

// Needs both the mesh and the ocean; TickComponent and FindMesh have checked them before the pass
// gets here.
void UAdvancedBuoyancyComponent::FillWaterGrid()
{
    AdvancedGridHeight.Reset();
    AdvancedGridHeight.SetNum(GridPoints);
    const FTransform& ToWorld = BuoyantMesh->GetComponentTransform();
    const FVector Extent = LocalBoundsMax - LocalBoundsMin;
    for (int32 Index = 0; Index < GridPoints; ++Index)
    {
        const float Column = static_cast<float>(Index / GridRows);
        const float Row = static_cast<float>(Index % GridRows);
        // The inverse of GridIndex: index 10 is column 2, row 2, hence half way along X and two
        // thirds along Y. The points lie in the mesh's local plane Z = 0 and tilt with it.
        const FVector Local(LocalBoundsMin.X + Extent.X * Column * 0.25f, LocalBoundsMin.Y + Extent.Y * Row * Third, 0.f);
        const FVector G = ToWorld.TransformPosition(Local);
        AdvancedGridHeight[Index] = FVector(G.X, G.Y, TheOcean->GetWaveHeightValue(G, CachedWorld, false, true).Z);
    }
}

// ---- Tick and the pass ----

void UAdvancedBuoyancyComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // A tick without an ocean only looks for one, so forces start on the next tick at the
    // earliest.
    if (!TheOcean)
    {
        GetOcean();
        return;
    }
    UpdateBuoyancy();
}

// Gathers what stays constant during a pass, so the transform is taken apart once and not for
// every triangle. GridCells is grid steps per local unit: an extent of 200 along X gives 4 / 200 =
// 0.02, and a point 150 from the minimum falls on column 3.
UAdvancedBuoyancyComponent::FPassFrame::FPassFrame(const FTransform& Transform, const FVector& BoundsMin, const FVector& BoundsMax)
    : Translation(Transform.GetTranslation()), GridOrigin(BoundsMin.X, BoundsMin.Y),
      GridCells((GridColumns - 1) / (BoundsMax.X - BoundsMin.X), (GridRows - 1) / (BoundsMax.Y - BoundsMin.Y))
{
    const FQuat Rotation = Transform.GetRotation();
    const FVector Scale = Transform.GetScale3D();
    UnitX = Rotation.RotateVector(FVector(1.f, 0.f, 0.f));
    UnitY = Rotation.RotateVector(FVector(0.f, 1.f, 0.f));
    UnitZ = Rotation.RotateVector(FVector(0.f, 0.f, 1.f));
    AxisX = UnitX * Scale.X;
    AxisY = UnitY * Scale.Y;
    AxisZ = UnitZ * Scale.Z;
    // The safe reciprocal gives 0 for a scale of 0, where a plain division would give infinity.
    InvScale = FTransform::GetSafeScaleReciprocal(Scale);
}

void UAdvancedBuoyancyComponent::UpdateBuoyancy()
{
    if (!FindMesh())
    {
        return;
    }
    FillWaterGrid();
    // Pieces and their total belong to one pass. They are cleared before the check for triangles,
    // so a mesh without any leaves no old pieces behind.
    SubmergedTris.Reset();
    SubmergedVolume = 0.f;
    if (MeshTriangles.Num() == 0)
    {
        return;
    }
    // Stored for GetOceanDepthFromGrid, which turns world positions into grid cells with it after
    // the pass as well.
    MeshTransform = BuoyantMesh->GetComponentTransform();
    const FPassFrame Frame(MeshTransform, LocalBoundsMin, LocalBoundsMax);
    const FBodyInstance* Body = BuoyantMesh->GetBodyInstance(NAME_None, true);
    const float Mass = BuoyantMesh->GetMass();
    FForceSum Sum{BuoyantMesh->GetCenterOfMass()};
    UpdateCornerCells();
    for (int32 Index = 0; Index < MeshTriangles.Num(); ++Index)
    {
        const std::array<FVector, 3>& Local = MeshTriangles[Index];
        // Depths first, from world Z alone: most dry triangles need nothing more.
        const uint8* Cells = &CornerCells[3 * Index];
        const float D[3] = {Frame.WorldZ(Local[0]) - AdvancedGridHeight[Cells[0]].Z, Frame.WorldZ(Local[1]) - AdvancedGridHeight[Cells[1]].Z,
            Frame.WorldZ(Local[2]) - AdvancedGridHeight[Cells[2]].Z};
        // Written as "not below" so that a depth that is NaN counts as dry. A triangle skipped
        // here keeps its last TriSubmergedArea, and when it gets wet again only growth beyond that
        // value counts.
        if (!(D[0] < 0.f) && !(D[1] < 0.f) && !(D[2] < 0.f))
        {
            continue; // nothing under water
        }
        const FVector C[3] = {Frame.ToWorld(Local[0]), Frame.ToWorld(Local[1]), Frame.ToWorld(Local[2])};
        // Outward for this engine's winding: a triangle (A, B, C) faces along (B − A) × (C − A).
        FVector Normal = (C[1] - C[0]) ^ (C[2] - C[0]);
        Normal.Normalize();
        const float Area = SubmergeTriangle(Frame, C, D, Normal);
        // A negative area is the sign for a triangle that counts as dry, so 0 still goes through
        // and updates the record.
        if (Area >= 0.f)
        {
            ApplyTriangleSlam(Body, Mass, Index, Area, (C[0] + C[1] + C[2]) * Third, Normal, Sum);
        }
    }
    // Velocities read here are not affected by the slam forces above, which are still waiting in
    // Sum.
    for (const FForceTriangle& Piece : SubmergedTris)
    {
        ApplyPieceForce(Piece, Frame, Body, Sum);
    }
    AddBodyForces(Sum);
}

// Sorts the corners by depth and cuts by how many are under water: one leaves a triangle, two
// leave a quadrilateral handled as two triangles, three leave the whole. Returns the wet area in
// world units, or -1 when dry.
float UAdvancedBuoyancyComponent::SubmergeTriangle(const FPassFrame& Frame, const FVector C[3], const float D[3], const FVector& Normal)
{
    FBuoyancyVertex H{C[0], D[0]};
    FBuoyancyVertex M{C[1], D[1]};
    FBuoyancyVertex L{C[2], D[2]};
    SortDescending(H, M, L, [](const FBuoyancyVertex& V) { return V.Depth; });

    // The waterline point on the edge from S under the water to T above it.
    const auto Waterline = [this, &Frame](const FBuoyancyVertex& S, const FBuoyancyVertex& T) {
        FBuoyancyVertex J;
        // The fraction of the way from S to T at which a linearly changing depth reaches 0: depths
        // of -30 and 10 give 30 / 40 = 0.75. S is under and T above, so the divisor is positive.
        J.Position = S.Position + (T.Position - S.Position) * (-S.Depth / (T.Depth - S.Depth));
        J.Depth = PassDepth(Frame, J.Position);
        return J;
    };
    // Strict comparisons: a vertex exactly at the waterline is not under it, and the
    // triangle then counts as dry.
    if (!(L.Depth < 0.f))
    {
        return -1.f;
    }
    if (M.Depth > 0.f)
    {
        return SplitPiece(Frame, Waterline(L, M), Waterline(L, H), L, Normal);
    }
    if (M.Depth < 0.f && H.Depth > 0.f)
    {
        // The wet part has the corners IL, IM, M and L. The diagonal from IL to M divides it into
        // the two triangles below.
        const FBuoyancyVertex IL = Waterline(L, H);
        const FBuoyancyVertex IM = Waterline(M, H);
        return SplitPiece(Frame, IL, IM, M, Normal) + SplitPiece(Frame, IL, M, L, Normal);
    }
    if (H.Depth < 0.f)
    {
        return SplitPiece(Frame, H, M, L, Normal);
    }
    // Reached when L is under water but M or H lies exactly on it, as with depths 0, -5 and -10.
    return -1.f;
}

float UAdvancedBuoyancyComponent::SplitPiece(const FPassFrame& Frame, FBuoyancyVertex A, FBuoyancyVertex B, FBuoyancyVertex C, const FVector& Normal)
{
    // Sorted again, this time by height: the order by depth can differ from it, because each
    // corner is measured against its own grid point's water.
    SortDescending(A, B, C, [](const FBuoyancyVertex& V) { return V.Position.Z; });
    AppendSplit(SubmergedTris, SubmergedVolume, A, B, C, Normal, [this, &Frame](const FVector& P) { return PassDepth(Frame, P); });
    return TriangleGeometry::Area(A.Position, B.Position, C.Position);
}

// Expects H, M and L already ordered by height, highest first. The pieces join SubmergedTris and
// SubmergedVolume until the next pass clears them, and that pass gives them no force.
TArray<FForceTriangle> UAdvancedBuoyancyComponent::SplitTriangle(FBuoyancyVertex H, FBuoyancyVertex M, FBuoyancyVertex L, FVector InArrow)
{
    const int32 First = SubmergedTris.Num();
    AppendSplit(SubmergedTris, SubmergedVolume, H, M, L, InArrow, [this](const FVector& P) { return GetOceanDepthFromGrid(P, false); });
    return {SubmergedTris[First], SubmergedTris[First + 1]};
}

float UAdvancedBuoyancyComponent::TriangleArea(FVector A, FVector B, FVector C)
{
    return TriangleGeometry::Area(A, B, C);
}

// ---- Forces ----

void UAdvancedBuoyancyComponent::ApplyTriangleSlam(
    const FBodyInstance* Body, float Mass, int32 Index, float Area, const FVector& Centroid, const FVector& Normal, FForceSum& Sum)
{
    // Content may have shortened the per-triangle record: no slam without it.
    if (!TriSubmergedArea.IsValidIndex(Index))
    {
        return;
    }
    const float Growth = FMath::Max(Area - TriSubmergedArea[Index], 0.f);
    // Stored before the early return below, so a shrinking wet area also becomes the value the
    // next pass compares with.
    TriSubmergedArea[Index] = Area;
    // Without a reference area there is no share of the hull that has just been wetted.
    if (FalseVolume == 0.f || Growth == 0.f)
    {
        return;
    }
    const float Strength = Mass * 0.5f * ImpactCoefficient;
    const FVector Velocity = Body->GetUnrealWorldVelocityAtPoint(Centroid);
    const float FrameTime = CachedWorld ? CachedWorld->GetDeltaSeconds() : 0.f;
    // The acceleration that would stop this point within one frame: 600 cm/s at 1/60 s gives
    // 36000. A frame time of 0 gives infinity, which ends as K = 1, or NaN for a point at rest,
    // which ends as K = 0.
    const float Acceleration = Velocity.Size() / FrameTime;
    // The cosine between the outward normal and the motion, cut off at 0, so a face moving away
    // from the water it touches gets no slam.
    const float Facing = FMath::Clamp(Normal | Velocity.GetSafeNormal(), 0.f, 1.f);
    float K = Acceleration / MaxSlamAcceleration;
    K = FMath::IsNaN(K) ? 0.f : FMath::Clamp(K, 0.f, 1.f);
    // Pushes inward, against the normal. K enters squared: at half of MaxSlamAcceleration the
    // force is a quarter of its full value.
    Sum.Add(-Normal * (Strength * Mass * Growth / FalseVolume * K * K * Facing), Centroid);
}

// Puts a single piece through the same steps as a pass, with its own frame and sum, and gives the
// result to the body at once.
void UAdvancedBuoyancyComponent::ApplyForce(FForceTriangle TriForce)
{
    if (BuoyantMesh)
    {
        FForceSum Sum{BuoyantMesh->GetCenterOfMass()};
        ApplyPieceForce(TriForce, FPassFrame(BuoyantMesh->GetComponentTransform(), LocalBoundsMin, LocalBoundsMax),
            BuoyantMesh->GetBodyInstance(NAME_None, true), Sum);
        AddBodyForces(Sum);
    }
}

void UAdvancedBuoyancyComponent::ApplyPieceForce(const FForceTriangle& TriForce, const FPassFrame& Frame, const FBodyInstance* Body, FForceSum& Sum)
{
    // The negated form also turns away an area that is NaN.
    if (!(TriForce.Area >= 0.001f))
    {
        return;
    }
    // Without a reduction the factor is 1 wherever the piece lies.
    float Pitch = 1.f;
    if (BuoyancyPitchReductionCoefficient != 0.f)
    {
        // The reduction grows along local X from none at -400 to the full coefficient at 400;
        // 0.00125 is 1 / 800. With a coefficient of 0.2 the factor is 1 at -400, 0.9 at 0 and 0.8
        // from 400 on.
        Pitch = 1.f - FMath::Clamp(Frame.ToLocal(TriForce.Center).X + 400.f, 0.f, 800.f) * BuoyancyPitchReductionCoefficient * 0.00125f;
    }
    // The unscaled force, as the record's Force would hold it.
    const FVector Force = TriForce.bSubmerged ? TriForce.Normal * -(TriForce.Area * FMath::Abs(TriForce.Depth)) : FVector::ZeroVector;
    const float Q = DensityCorrectionModifier;
    // Both reductions act on the vertical part alone; the horizontal parts are scaled only by
    // water weight and density correction.
    const FVector Hydrostatic(
        WaterWeight * Force.X * Q, WaterWeight * Force.Y * Q, (1.f - BuoyancyReductionCoefficient) * WaterWeight * Force.Z * Pitch * Q);
    Sum.Add(Hydrostatic, TriForce.CenterOfPressure);
    if (!bUseDrag)
    {
        return;
    }
    const FVector& N = TriForce.Normal;
    const FVector Velocity = Body->GetUnrealWorldVelocityAtPoint(TriForce.Center);
    const FVector Tangential = Velocity - N * (Velocity | N);
    // Acts against the sliding along the face, with a factor that falls as the sliding gets
    // faster: 31.4444 at a speed of 20, and 0 from 51.4444 on.
    const FVector Viscous = Tangential * (-TriForce.Area * ViscousDragCoefficient * FMath::Max(51.4444f - Tangential.Size(), 0.f));
    const float Speed = Velocity.Size();
    // A point almost at rest has no usable direction for the cosine below. The viscous part is
    // left out with it.
    if (!(Speed > 1e-8f))
    {
        return;
    }
    const float Cosine = Velocity.GetSafeNormal() | N;
    FVector Pressure;
    if (Cosine >= 0.f)
    {
        // X weighs the linear part, Y the quadratic part and Z is the exponent of the cosine. At a
        // speed of 500 both speed factors are 1, so Scale is simply X + Y.
        const float Scale = DragCoefficient.X * Speed * 0.002f + DragCoefficient.Y * Speed * Speed * 4e-6f;
        Pressure = N * (-(Power(Cosine, DragCoefficient.Z) * TriForce.Area) * Scale);
    }
    else
    {
        const float Scale = SuctionCoefficient.X * Speed * 0.002f + SuctionCoefficient.Y * Speed * Speed * 4e-6f;
        // A face moving away from the water is pulled outward along its normal. The cosine is
        // negated because a negative base with a fractional exponent gives NaN.
        Pressure = N * (Power(-Cosine, SuctionCoefficient.Z) * TriForce.Area * Scale);
    }
    Sum.Add(Viscous + Pressure, TriForce.Center);
}

// Goes straight to the mesh at the given point, without FForceSum, so its finite checks do not
// apply here.
void UAdvancedBuoyancyComponent::ApplySlamForce(FVector SlamForce, FVector TriCenter)
{
    if (BuoyantMesh && !SlamForce.ContainsNaN() && !TriCenter.ContainsNaN())
    {
        BuoyantMesh->AddForceAtLocation(SlamForce, TriCenter, NAME_None);
    }
}

void UAdvancedBuoyancyComponent::SetMeshDensity(float NewDensity, float /*NewWaterDensity*/)
{
    MeshDensity = NewDensity;
}

void UAdvancedBuoyancyComponent::DrawDebugStuff(FForceTriangle TriForce, FColor DebugColor)
{
    if (!(FMath::Abs(TriForce.Area) > 1e-8f))
    {
        return;
    }
    UWorld* World = GetWorld();
    for (const FVector& Point : {TriForce.Center, TriForce.H.Position, TriForce.M.Position, TriForce.L.Position})
    {
        DrawDebugPoint(World, Point, DebugPointSize, DebugColor);
    }
}

void UAdvancedBuoyancyComponent::FForceSum::Add(const FVector& InForce, const FVector& Location)
{
    // Nothing that is not finite reaches the body (an infinite or undefined part makes the
    // squared length or the sum of the location's parts infinite or undefined).
    const float SizeSquared = InForce.SizeSquared();
    if (!(SizeSquared > 1e-16f && SizeSquared < INFINITY) || !FMath::IsFinite(Location.X + Location.Y + Location.Z))
    {
        return;
    }
    Force += InForce;
    // Lever arm cross force: an offset of (100, 0, 0) with a force of (0, 0, 5) adds (0, -500, 0).
    Torque += (Location - Origin) ^ InForce;
    bAny = true;
}

// Callers must have checked BuoyantMesh. The totals are tested again because finite parts can
// still overflow when added up.
void UAdvancedBuoyancyComponent::AddBodyForces(const FForceSum& Sum)
{
    // The body adds each force at a point the same way: to its total, and its moment to the torque.
    if (Sum.bAny && !Sum.Force.ContainsNaN() && !Sum.Torque.ContainsNaN())
    {
        BuoyantMesh->AddForce(Sum.Force, NAME_None, false);
        BuoyantMesh->AddTorqueInRadians(Sum.Torque, NAME_None, false);
    }
}
