#include "AdvancedBuoyancyComponent.h"

#include "OceanManager.h"
#include "TriangleGeometry.h"
#include "object/Reflection.h"
#include "world/ActorIterator.h"
#include "world/DebugDraw.h"
#include "world/Engine.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <cstring>
#include <utility>

namespace
{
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
    if (!FMath::IsFinite(Scaled))
    {
        return 0;
    }
    return FMath::FloorToInt(FMath::Clamp(Scaled, 0.f, static_cast<float>(Last)) + 0.5f);
}

/// Three compare-and-swap steps, largest Key first; equal keys keep their order.
template <typename T, typename TKey>
void SortDescending(T& A, T& B, T& C, TKey Key)
{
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
} // namespace

UClass* UAdvancedBuoyancyComponent::StaticClass()
{
    using This = UAdvancedBuoyancyComponent;
    static UClass* Class = DefineClass<This>("/Script/BuoyancyPlugin", "AdvancedBuoyancyComponent", CLASS_None, [](TClassBuilder<This>& B) {
        B.Property("bUseDrag", &This::bUseDrag, Reflect::Edit);
        B.Property("bDebugOn", &This::bDebugOn, Reflect::Edit);
        B.Property("TheOcean", &This::TheOcean, Reflect::Edit);
        B.Property("WaterDensity", &This::WaterDensity, Reflect::Edit);
        B.Property("Gravity", &This::Gravity, Reflect::Edit);
        B.Property("MeshDensity", &This::MeshDensity, Reflect::Edit);
        B.Property("BuoyantMesh", &This::BuoyantMesh, Reflect::Edit);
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
    PrimaryComponentTick.TickGroup = TG_PrePhysics;
    SetComponentTickEnabled(true);
    bAutoActivate = true;
    bWantsInitializeComponent = true;
}

// ---- Initialisation and the read-back ----

void UAdvancedBuoyancyComponent::InitializeComponent()
{
    Super::InitializeComponent();
    CachedWorld = GetWorld();
    GetOcean();
    Gravity = CachedWorld ? CachedWorld->GetGravityZ() : 0.f;
    if (!FindMesh())
    {
        return;
    }
    BuoyantMesh->GetLocalBounds(LocalBoundsMin, LocalBoundsMax);
    ReadMeshTriangles();
    WaterWeight = -(Gravity * WaterDensity * 1e-6f);
}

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

void UAdvancedBuoyancyComponent::ReadMeshTriangles() {}

void UAdvancedBuoyancyComponent::AppendMeshTriangles(const TArray<uint16>& Indices, const TArray<uint8>& Positions, int32 Stride, int32 NumTriangles)
{
    if (Stride <= 0 || NumTriangles <= 0)
    {
        return;
    }
    // Vertex k is at bytes k × Stride … k × Stride + 12.
    const int32 VectorBytes = static_cast<int32>(sizeof(FVector));
    const int32 NumVertices = Positions.Num() >= VectorBytes ? (Positions.Num() - VectorBytes) / Stride + 1 : 0;
    const int32 Count = FMath::Min(NumTriangles, Indices.Num() / 3);
    for (int32 Triangle = 0; Triangle < Count; ++Triangle)
    {
        TArray<FVector> Corners;
        Corners.SetNum(3);
        bool bInside = true;
        for (int32 Corner = 0; Corner < 3; ++Corner)
        {
            const uint16 Index = Indices[3 * Triangle + Corner];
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
        MeshTriangles.Add(std::move(Corners));
        FalseVolume += Area;
        TriSizes.Add(Area);
        TriSubmergedArea.Add(0.f);
    }
}

// ---- Ocean and depth ----

void UAdvancedBuoyancyComponent::GetOcean()
{
    for (TActorIterator<AOceanManager> It(GetWorld()); It; ++It)
    {
        TheOcean = *It;
    }
}

float UAdvancedBuoyancyComponent::GetOceanDepthFromGrid(FVector Position, bool bJustGetHeightAtLocation)
{
    if (!bJustGetHeightAtLocation && AdvancedGridHeight.Num() >= GridPoints)
    {
        const FVector Local = MeshTransform.InverseTransformPosition(Position);
        const int32 Column = NearestCell(4.f * (Local.X - LocalBoundsMin.X) / (LocalBoundsMax.X - LocalBoundsMin.X), GridColumns - 1);
        const int32 Row = NearestCell(3.f * (Local.Y - LocalBoundsMin.Y) / (LocalBoundsMax.Y - LocalBoundsMin.Y), GridRows - 1);
        return Position.Z - AdvancedGridHeight[GridRows * Column + Row].Z;
    }
    // Asked directly, or no full grid yet (before the first pass, or content shrank it).
    if (!TheOcean)
    {
        return 0.f;
    }
    return Position.Z - TheOcean->GetWaveHeightValue(Position, CachedWorld, false, false).Z;
}

void UAdvancedBuoyancyComponent::FillWaterGrid()
{
    AdvancedGridHeight.Empty();
    AdvancedGridHeight.SetNum(GridPoints);
    const FTransform& ToWorld = BuoyantMesh->GetComponentTransform();
    const FVector Extent = LocalBoundsMax - LocalBoundsMin;
    for (int32 Index = 0; Index < GridPoints; ++Index)
    {
        const float Column = static_cast<float>(Index / GridRows);
        const float Row = static_cast<float>(Index % GridRows);
        const FVector Local(LocalBoundsMin.X + Extent.X * Column * 0.25f, LocalBoundsMin.Y + Extent.Y * Row * Third, 0.f);
        const FVector G = ToWorld.TransformPosition(Local);
        AdvancedGridHeight[Index] = FVector(G.X, G.Y, TheOcean->GetWaveHeightValue(G, CachedWorld, false, true).Z);
    }
}

// ---- Tick and the pass ----

void UAdvancedBuoyancyComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (!TheOcean)
    {
        GetOcean();
        return;
    }
    UpdateBuoyancy();
}

void UAdvancedBuoyancyComponent::UpdateBuoyancy()
{
    if (!FindMesh())
    {
        return;
    }
    FillWaterGrid();
    SubmergedTris.Reset();
    SubmergedVolume = 0.f;
    if (MeshTriangles.Num() > 0)
    {
        MeshTransform = BuoyantMesh->GetComponentTransform();
    }
    for (int32 Index = 0; Index < MeshTriangles.Num(); ++Index)
    {
        const TArray<FVector>& Local = MeshTriangles[Index];
        const FVector C[3] = {
            MeshTransform.TransformPosition(Local[0]), MeshTransform.TransformPosition(Local[1]), MeshTransform.TransformPosition(Local[2])};
        const float D[3] = {GetOceanDepthFromGrid(C[0], false), GetOceanDepthFromGrid(C[1], false), GetOceanDepthFromGrid(C[2], false)};
        // Outward for this engine's winding: a triangle (A, B, C) faces along (B − A) × (C − A).
        FVector Normal = (C[1] - C[0]) ^ (C[2] - C[0]);
        Normal.Normalize();
        const float Area = SubmergeTriangle(C, D, Normal);
        if (Area >= 0.f)
        {
            ApplyTriangleSlam(Index, Area, (C[0] + C[1] + C[2]) * Third, Normal);
        }
    }
    for (int32 Index = 0; Index < SubmergedTris.Num(); ++Index)
    {
        ApplyForce(SubmergedTris[Index]);
    }
}

float UAdvancedBuoyancyComponent::SubmergeTriangle(const FVector C[3], const float D[3], const FVector& Normal)
{
    FBuoyancyVertex H{C[0], D[0]};
    FBuoyancyVertex M{C[1], D[1]};
    FBuoyancyVertex L{C[2], D[2]};
    SortDescending(H, M, L, [](const FBuoyancyVertex& V) { return V.Depth; });

    // The waterline point on the edge from S under the water to T above it.
    const auto Waterline = [this](const FBuoyancyVertex& S, const FBuoyancyVertex& T) {
        FBuoyancyVertex J;
        J.Position = S.Position + (T.Position - S.Position) * (-S.Depth / (T.Depth - S.Depth));
        J.Depth = GetOceanDepthFromGrid(J.Position, false);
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
        return SplitPiece(Waterline(L, M), Waterline(L, H), L, Normal);
    }
    if (M.Depth < 0.f && H.Depth > 0.f)
    {
        const FBuoyancyVertex IL = Waterline(L, H);
        const FBuoyancyVertex IM = Waterline(M, H);
        return SplitPiece(IL, IM, M, Normal) + SplitPiece(IL, M, L, Normal);
    }
    if (H.Depth < 0.f)
    {
        return SplitPiece(H, M, L, Normal);
    }
    return -1.f;
}

float UAdvancedBuoyancyComponent::SplitPiece(FBuoyancyVertex A, FBuoyancyVertex B, FBuoyancyVertex C, const FVector& Normal)
{
    SortDescending(A, B, C, [](const FBuoyancyVertex& V) { return V.Position.Z; });
    SplitTriangle(A, B, C, Normal);
    return TriangleArea(A.Position, B.Position, C.Position);
}

TArray<FForceTriangle> UAdvancedBuoyancyComponent::SplitTriangle(FBuoyancyVertex H, FBuoyancyVertex M, FBuoyancyVertex L, FVector InArrow)
{
    // A level triangle (H at L's height) puts P on H: the lower piece is the whole triangle.
    const float Span = H.Position.Z - L.Position.Z;
    const float Ratio = Span != 0.f ? (H.Position.Z - M.Position.Z) / Span : 0.f;
    FBuoyancyVertex P;
    P.Position = H.Position + (L.Position - H.Position) * Ratio;
    P.Depth = GetOceanDepthFromGrid(P.Position, false);

    TArray<FForceTriangle> Pieces;
    FForceTriangle Lower(L, P, M, InArrow, true);
    Lower.Center = (P.Position + L.Position + M.Position) * Third;
    Lower.Depth = GetOceanDepthFromGrid(Lower.Center, false);
    Lower.bSubmerged = true;
    FForceTriangle Upper(H, P, M, InArrow, false);
    Upper.Center = (P.Position + H.Position + M.Position) * Third;
    Upper.Depth = GetOceanDepthFromGrid(Upper.Center, false);
    Upper.bSubmerged = true;

    SubmergedTris.Add(Lower);
    SubmergedVolume += Lower.Area;
    SubmergedTris.Add(Upper);
    SubmergedVolume += Upper.Area;
    Pieces.Add(std::move(Lower));
    Pieces.Add(std::move(Upper));
    return Pieces;
}

float UAdvancedBuoyancyComponent::TriangleArea(FVector A, FVector B, FVector C)
{
    return TriangleGeometry::Area(A, B, C);
}

// ---- Forces ----

void UAdvancedBuoyancyComponent::ApplyTriangleSlam(int32 Index, float Area, const FVector& Centroid, const FVector& Normal)
{
    // Content may have shortened the per-triangle record: no slam without it.
    if (!TriSubmergedArea.IsValidIndex(Index))
    {
        return;
    }
    const float Growth = FMath::Max(Area - TriSubmergedArea[Index], 0.f);
    TriSubmergedArea[Index] = Area;
    // Without a reference area there is no share of the hull that has just been wetted.
    if (FalseVolume == 0.f || Growth == 0.f)
    {
        return;
    }
    const float Mass = BuoyantMesh->GetMass();
    const float Strength = Mass * 0.5f * ImpactCoefficient;
    const FVector Velocity = VelocityAt(Centroid);
    const float FrameTime = CachedWorld ? CachedWorld->GetDeltaSeconds() : 0.f;
    const float Acceleration = Velocity.Size() / FrameTime;
    const float Facing = FMath::Clamp(Normal | Velocity.GetSafeNormal(), 0.f, 1.f);
    float K = Acceleration / MaxSlamAcceleration;
    K = FMath::IsNaN(K) ? 0.f : FMath::Clamp(K, 0.f, 1.f);
    AddBodyForce(-Normal * (Strength * Mass * Growth / FalseVolume * K * K * Facing), Centroid);
}

void UAdvancedBuoyancyComponent::ApplyForce(FForceTriangle TriForce)
{
    if (!BuoyantMesh || !(TriForce.Area >= 0.001f))
    {
        return;
    }
    const float LocalX = BuoyantMesh->GetComponentTransform().InverseTransformPosition(TriForce.Center).X;
    const float Pitch = 1.f - FMath::Clamp(LocalX + 400.f, 0.f, 800.f) * BuoyancyPitchReductionCoefficient * 0.00125f;
    TriForce.Force = TriForce.bSubmerged ? TriForce.Normal * -(TriForce.Area * FMath::Abs(TriForce.Depth)) : FVector::ZeroVector;
    const float Q = DensityCorrectionModifier;
    const FVector Hydrostatic(WaterWeight * TriForce.Force.X * Q, WaterWeight * TriForce.Force.Y * Q,
        (1.f - BuoyancyReductionCoefficient) * WaterWeight * TriForce.Force.Z * Pitch * Q);
    AddBodyForce(Hydrostatic, TriForce.CenterOfPressure);
    if (!bUseDrag)
    {
        return;
    }
    const FVector& N = TriForce.Normal;
    const FVector Velocity = VelocityAt(TriForce.Center);
    const FVector Tangential = Velocity - N * (Velocity | N);
    const FVector Viscous = Tangential * (-TriForce.Area * ViscousDragCoefficient * FMath::Max(51.4444f - Tangential.Size(), 0.f));
    const float Speed = Velocity.Size();
    if (!(Speed > 1e-8f))
    {
        return;
    }
    const float Cosine = Velocity.GetSafeNormal() | N;
    FVector Pressure;
    if (Cosine >= 0.f)
    {
        const float Scale = DragCoefficient.X * Speed * 0.002f + DragCoefficient.Y * Speed * Speed * 4e-6f;
        Pressure = N * (-(std::pow(Cosine, DragCoefficient.Z) * TriForce.Area) * Scale);
    }
    else
    {
        const float Scale = SuctionCoefficient.X * Speed * 0.002f + SuctionCoefficient.Y * Speed * Speed * 4e-6f;
        Pressure = N * (std::pow(-Cosine, SuctionCoefficient.Z) * TriForce.Area * Scale);
    }
    AddBodyForce(Viscous + Pressure, TriForce.Center);
}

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

void UAdvancedBuoyancyComponent::AddBodyForce(const FVector& Force, const FVector& Location)
{
    // Nothing that is not finite reaches the body.
    if (!(Force.Size() > 1e-8f) || Force.ContainsNaN() || Location.ContainsNaN())
    {
        return;
    }
    BuoyantMesh->AddForceAtLocation(Force, Location, NAME_None);
}

FVector UAdvancedBuoyancyComponent::VelocityAt(const FVector& Point) const
{
    const FBodyInstance* Body = BuoyantMesh->GetBodyInstance(NAME_None, true);
    return Body ? Body->GetUnrealWorldVelocityAtPoint(Point) : FVector::ZeroVector;
}
