/*
 * Pushes a body with water forces computed on the triangles of a collision mesh. The first tick
 * picks the body, the ocean manager and an optional height grid, copies the cooked triangles and
 * may override the mass. Each pass then moves the vertices to world space, measures their signed
 * depth, cuts the triangles at the waterline and applies a force at the centre of each submerged
 * piece. Depth is negative under water throughout, and SplitAtWaterline relies on the corner order
 * that MakeTriangle sets up.
 */
#include "BuoyantMeshComponent.h"

#include "OceanManager.h"
#include "WaterHeightmapComponent.h"
#include "core/math/Color.h"
#include "core/math/MathUtility.h"
#include "object/Reflection.h"
#include "physics/BodyInstance.h"
#include "physics/BodySetup.h"
#include "world/Actor.h"
#include "world/DebugDraw.h"
#include "world/World.h"

#include <cmath>
#include <utility>

namespace
{
/// kg·cm/s²; a force with no component beyond this is not applied.
constexpr float MinForceComponent = 0.0001f;
/// cm²; a piece of no more area gets no force.
constexpr float MinPieceArea = 1e-8f;

const FColor WaterlineColour(255, 255, 255);

/// The point where the depth interpolated from P to Q is zero.
FVector Waterline(const FBuoyantMeshVertex& P, const FBuoyantMeshVertex& Q)
{
    // The callers pass one depth below zero and one at or above it, so the divisor cannot be zero.
    // Depths -3 and 1 give 0.75, three quarters of the way from P to Q.
    return P.Position + (Q.Position - P.Position) * (P.Depth / (P.Depth - Q.Depth));
}

bool IsFinite(const FVector& V)
{
    return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

bool IsWorthApplying(const FVector& F)
{
    // A NaN fails each comparison, so a force of nothing but NaN is rejected here; IsFinite
    // catches one where another component is large enough.
    const bool bAnyComponent = FMath::Abs(F.X) > MinForceComponent || FMath::Abs(F.Y) > MinForceComponent || FMath::Abs(F.Z) > MinForceComponent;
    return bAnyComponent && IsFinite(F);
}
} // namespace

UClass* UBuoyantMeshComponent::StaticClass()
{
    static UClass* Class = DefineClass<UBuoyantMeshComponent>(
        "/Script/BuoyancyPlugin", "BuoyantMeshComponent", CLASS_None, [](TClassBuilder<UBuoyantMeshComponent>& B) {
            B.Property("bVerticalForcesOnly", &UBuoyantMeshComponent::bVerticalForcesOnly, Reflect::Edit);
            B.Property("bUseWaterPatch", &UBuoyantMeshComponent::bUseWaterPatch, Reflect::Edit);
            B.Property("bUseStaticForces", &UBuoyantMeshComponent::bUseStaticForces, Reflect::Edit);
            B.Property("bUseDynamicForces", &UBuoyantMeshComponent::bUseDynamicForces, Reflect::Edit);
            B.Property("OceanManager", &UBuoyantMeshComponent::OceanManager, Reflect::EditAdvanced);
            B.Property("bDrawForceArrows", &UBuoyantMeshComponent::bDrawForceArrows, Reflect::Edit);
            B.Property("bDrawWaterline", &UBuoyantMeshComponent::bDrawWaterline, Reflect::Edit);
            B.Property("bDrawVertices", &UBuoyantMeshComponent::bDrawVertices, Reflect::Edit);
            B.Property("bDrawTriangles", &UBuoyantMeshComponent::bDrawTriangles, Reflect::Edit);
            B.Property("bDrawSubtriangles", &UBuoyantMeshComponent::bDrawSubtriangles, Reflect::Edit);
            B.Property("ForceArrowSize", &UBuoyantMeshComponent::ForceArrowSize, Reflect::Edit);
            B.Property("bOverrideMeshDensity", &UBuoyantMeshComponent::bOverrideMeshDensity, Reflect::Edit);
            B.Property("MeshDensity", &UBuoyantMeshComponent::MeshDensity, Reflect::Edit);
            B.Property("bOverrideMass", &UBuoyantMeshComponent::bOverrideMass, Reflect::Edit);
            B.Property("Mass", &UBuoyantMeshComponent::Mass, Reflect::Edit);
            B.Property("WaterDensity", &UBuoyantMeshComponent::WaterDensity, Reflect::Edit);
            B.Property("WaterHeightmap", &UBuoyantMeshComponent::WaterHeightmap, Reflect::Internal);
        });
    return Class;
}

UBuoyantMeshComponent::UBuoyantMeshComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_PrePhysics;
    bAutoActivate = true;
    SetComponentTickEnabled(true);
}

UBuoyantMeshComponent::~UBuoyantMeshComponent() = default;

void UBuoyantMeshComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    // The static mesh component has no tick of its own.
    UActorComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (!bBuoyancyInitialized)
    {
        InitializeBuoyancy();
        bBuoyancyInitialized = true;
        const UPrimitiveComponent* Body = PhysicsBody.Get();
        if (!Body || !Body->IsSimulatingPhysics())
        {
            return;
        }
    }
    ApplyBuoyancyForces();
}

// ---- Initialisation ------------------------------------------------------------------------

void UBuoyantMeshComponent::InitializeBuoyancy()
{
    // A body chosen beforehand is kept. Otherwise the attach parent takes the forces if it is a
    // live primitive, and the component itself if not.
    if (!PhysicsBody.Get())
    {
        UPrimitiveComponent* Parent = Cast<UPrimitiveComponent>(GetAttachParent());
        PhysicsBody = Parent && !Parent->IsPendingKill() ? Parent : this;
    }
    if (!OceanManager)
    {
        OceanManager = FindFirstOceanManager(GetWorld());
    }
    TArray<UWaterHeightmapComponent*> Grids;
    if (const AActor* Owner = GetOwner())
    {
        Owner->GetComponents(Grids);
    }
    WaterHeightmap = Grids.IsEmpty() ? nullptr : Grids[0];

    // The grid resets, then this component measures and pushes, then the body ticks.
    UPrimitiveComponent* Body = PhysicsBody.Get();
    if (Body != this)
    {
        Body->PrimaryComponentTick.AddPrerequisite(this, PrimaryComponentTick);
    }
    if (WaterHeightmap)
    {
        PrimaryComponentTick.AddPrerequisite(WaterHeightmap, WaterHeightmap->PrimaryComponentTick);
    }

    Sections = BuildSections();
    CachedWorld = GetWorld();
    // Only the magnitude is kept, because the direction of the static force comes from the
    // triangle normal and the sign of the depth. Without a world it is 0 and static forces vanish.
    GravityMagnitude = CachedWorld ? FMath::Abs(CachedWorld->GetGravityZ()) : 0.f;

    if (bOverrideMeshDensity)
    {
        // A mesh that encloses no volume leaves the mass as it is rather than making it 0.
        const float Volume = ComputeMeshVolume();
        if (Volume > 0.f)
        {
            Body->SetMassOverrideInKg(NAME_None, Volume * MeshDensity, true);
        }
    }
    // This comes second, so Mass wins when both overrides are on.
    if (bOverrideMass)
    {
        Body->SetMassOverrideInKg(NAME_None, Mass, true);
    }
}

// Copies each cooked collision mesh into a vertex list and a 32-bit index list, three indices to a
// triangle. Without a body setup the result is empty, and neither forces nor volume come out of
// it.
TArray<FBuoyantMeshSection> UBuoyantMeshComponent::BuildSections() const
{
    TArray<FBuoyantMeshSection> Result;
    const UBodySetup* Setup = GetBodySetup();
    if (!Setup)
    {
        return Result;
    }
    for (const FCookedTriangleMesh& Mesh : Setup->TriMeshes)
    {
        FBuoyantMeshSection Section;
        const FVector* Vertices = Mesh.GetVertices();
        Section.Vertices.Reserve(Mesh.GetNbVertices());
        for (int32 Index = 0; Index < Mesh.GetNbVertices(); ++Index)
        {
            Section.Vertices.Add(Vertices[Index]);
        }
        const int32 NumIndices = Mesh.GetNbTriangles() * 3;
        Section.Indices.Reserve(NumIndices);
        // The cooked data holds its indices in 16 or 32 bits and this flag tells which; reading
        // with the wrong width would pick wrong vertices.
        if (Mesh.GetTriangleMeshFlags() & TMF_16BitIndices)
        {
            const auto* Indices = static_cast<const uint16*>(Mesh.GetTriangles());
            for (int32 Index = 0; Index < NumIndices; ++Index)
            {
                Section.Indices.Add(static_cast<int32>(Indices[Index]));
            }
        }
        else
        {
            const auto* Indices = static_cast<const uint32*>(Mesh.GetTriangles());
            for (int32 Index = 0; Index < NumIndices; ++Index)
            {
                Section.Indices.Add(static_cast<int32>(Indices[Index]));
            }
        }
        Result.Add(std::move(Section));
    }
    return Result;
}

float UBuoyantMeshComponent::ComputeMeshVolume() const
{
    const FTransform& ToWorld = GetComponentTransform();
    float Volume = 0.f;
    for (const FBuoyantMeshSection& Section : BuildSections())
    {
        const int32 NumTriangles = Section.Indices.Num() / 3;
        for (int32 Triangle = 0; Triangle < NumTriangles; ++Triangle)
        {
            const FVector P1 = ToWorld.TransformPosition(Section.Vertices[Section.Indices[3 * Triangle]]);
            const FVector P2 = ToWorld.TransformPosition(Section.Vertices[Section.Indices[3 * Triangle + 1]]);
            const FVector P3 = ToWorld.TransformPosition(Section.Vertices[Section.Indices[3 * Triangle + 2]]);
            // Each triangle forms a tetrahedron with the world origin, whose signed volume is a
            // sixth of the triple product. On a closed mesh with consistent winding the parts
            // outside the mesh cancel, and the final Abs removes the dependence on the winding
            // direction. Corners (6,0,0), (0,6,0) and (0,0,6) give 216 / 6 = 36.
            Volume += (P1 | (P2 ^ P3)) / 6.f;
        }
    }
    return FMath::Abs(Volume);
}

// ---- Per-frame pass ------------------------------------------------------------------------

void UBuoyantMeshComponent::ApplyBuoyancyForces()
{
    // The body is held weakly: once it is destroyed nothing is applied.
    UPrimitiveComponent* Body = PhysicsBody.Get();
    if (!Body)
    {
        return;
    }
    const FBodyInstance* BodyInstance = Body->GetBodyInstance(NAME_None, true);
    const FTransform& ToWorld = GetComponentTransform();
    for (const FBuoyantMeshSection& Section : Sections)
    {
        VertexScratch.SetNum(Section.Vertices.Num());
        for (int32 Index = 0; Index < Section.Vertices.Num(); ++Index)
        {
            FBuoyantMeshVertex& Vertex = VertexScratch[Index];
            Vertex.Position = ToWorld.TransformPosition(Section.Vertices[Index]);
            Vertex.Depth = GetVertexDepth(Vertex.Position);
        }
        const int32 NumTriangles = Section.Indices.Num() / 3;
        for (int32 Triangle = 0; Triangle < NumTriangles; ++Triangle)
        {
            const FBuoyantMeshTriangle Tri = MakeTriangle(VertexScratch[Section.Indices[3 * Triangle]],
                VertexScratch[Section.Indices[3 * Triangle + 1]], VertexScratch[Section.Indices[3 * Triangle + 2]]);
            // SplitAtWaterline only appends, so the pieces of the previous triangle have to be
            // cleared first or they would be pushed again.
            PieceScratch.Reset();
            SplitAtWaterline(Tri, CachedWorld, bDrawWaterline, PieceScratch);
            for (const FSubmergedTriangle& Piece : PieceScratch)
            {
                const FTriangleForce Result = ComputeTriangleForce(Piece, Tri, BodyInstance);
                const FVector Force = bVerticalForcesOnly ? FVector(0.f, 0.f, Result.Force.Z) : Result.Force;
                if (IsWorthApplying(Force))
                {
                    Body->AddForceAtLocation(Force, Result.Center, NAME_None);
                }
            }
        }
    }
}

// Returns the signed height of P above the water: P.Z 100 with water at 120 gives -20. Without a
// valid ocean manager the water lies at Z 0, even if a height grid is present.
float UBuoyantMeshComponent::GetVertexDepth(const FVector& P)
{
    float WaterHeight = 0.f;
    if (IsValid(OceanManager))
    {
        WaterHeight = bUseWaterPatch && IsValid(WaterHeightmap) ? WaterHeightmap->GetHeightAtLocation(P)
                                                                : OceanManager->GetWaveHeight(P, CachedWorld);
    }
    return P.Z - WaterHeight;
}

// The normal is taken from the corners in their given order, before sorting, because sorting may
// reverse the winding. Three compare-and-swap steps then order them by depth: -5, 3, 1 becomes 3,
// -5, 1, then 3, 1, -5, and the last step changes nothing.
FBuoyantMeshTriangle UBuoyantMeshComponent::MakeTriangle(const FBuoyantMeshVertex& R1, const FBuoyantMeshVertex& R2, const FBuoyantMeshVertex& R3)
{
    FBuoyantMeshTriangle Triangle;
    Triangle.Normal = ((R2.Position - R1.Position) ^ (R3.Position - R1.Position)).GetSafeNormal();
    const FBuoyantMeshVertex* High = &R1;
    const FBuoyantMeshVertex* Mid = &R2;
    const FBuoyantMeshVertex* Low = &R3;
    if (Mid->Depth > High->Depth)
    {
        std::swap(High, Mid);
    }
    if (Low->Depth > Mid->Depth)
    {
        std::swap(Mid, Low);
    }
    if (Mid->Depth > High->Depth)
    {
        std::swap(High, Mid);
    }
    Triangle.H = *High;
    Triangle.M = *Mid;
    Triangle.L = *Low;
    return Triangle;
}

// Appends the parts of Triangle below the water: the whole, two pieces, one piece or none. It
// needs H.Depth >= M.Depth >= L.Depth, and a corner at exactly 0 counts as dry. The winding of the
// pieces does not matter, since ComputeTriangleForce takes the normal from the whole triangle.
void UBuoyantMeshComponent::SplitAtWaterline(
    const FBuoyantMeshTriangle& Triangle, const UWorld* World, bool bDrawWaterline, TArray<FSubmergedTriangle>& OutPieces)
{
    const FBuoyantMeshVertex& H = Triangle.H;
    const FBuoyantMeshVertex& M = Triangle.M;
    const FBuoyantMeshVertex& L = Triangle.L;
    if (H.Depth < 0.f)
    {
        OutPieces.Add({H.Position, M.Position, L.Position});
    }
    else if (M.Depth < 0.f)
    {
        // Only H is dry, so the wet part is a quadrilateral, cut in two along the line from MH to
        // L. With depths 2, -2 and -6, MH is halfway from M to H and LH three quarters of the way
        // from L to H.
        const FVector MH = Waterline(M, H);
        const FVector LH = Waterline(L, H);
        OutPieces.Add({M.Position, MH, L.Position});
        OutPieces.Add({MH, LH, L.Position});
        if (bDrawWaterline)
        {
            DrawDebugLine(World, MH, LH, WaterlineColour);
        }
    }
    else if (L.Depth < 0.f)
    {
        // Only L is wet, which leaves one small triangle at that corner. With depths 4, 0 and -4,
        // LH is halfway to H and LM falls on M itself.
        const FVector LH = Waterline(L, H);
        const FVector LM = Waterline(L, M);
        OutPieces.Add({LH, LM, L.Position});
        if (bDrawWaterline)
        {
            DrawDebugLine(World, LH, LM, WaterlineColour);
        }
    }
}

FTriangleForce UBuoyantMeshComponent::ComputeTriangleForce(
    const FSubmergedTriangle& Piece, const FBuoyantMeshTriangle& Triangle, const FBodyInstance* Body)
{
    FTriangleForce Result;
    const FVector Center = (Piece.A + Piece.B + Piece.C) * 0.33333334f;
    const float Depth = GetVertexDepth(Center);
    // Heron's formula.
    const float SideA = (Piece.B - Piece.A).Size();
    const float SideB = (Piece.C - Piece.B).Size();
    const float SideC = (Piece.A - Piece.C).Size();
    const float S = (SideA + SideB + SideC) * 0.5f;
    const float Area = std::sqrt((S - SideA) * S * (S - SideB) * (S - SideC));
    // Slivers get no force. Rounding can make the product under the root negative and the area
    // NaN, which passes this test; IsWorthApplying then discards the resulting force.
    if (Area <= MinPieceArea)
    {
        return Result;
    }
    Result.Center = Center;
    // With GravityMagnitude 980, WaterDensity 0.001, Depth -50 and Area 100, the factor on the
    // normal is -4900.
    if (bUseStaticForces)
    {
        // Under water the depth is negative, so the force points against the normal.
        Result.Force += Triangle.Normal * (GravityMagnitude * WaterDensity * Depth * Area);
    }
    if (bUseDynamicForces)
    {
        const FVector Velocity = Body ? Body->GetUnrealWorldVelocityAtPoint(Center) : FVector::ZeroVector;
        Result.Force += ComputeDynamicForce(WaterDensity, Velocity, Triangle.Normal, Area);
    }
    return Result;
}

// The force grows with the square of the speed, with the area and with how squarely the face meets
// the flow. A velocity too small to normalise makes Flow zero, and the force with it.
FVector UBuoyantMeshComponent::ComputeDynamicForce(float Density, const FVector& Velocity, const FVector& Normal, float Area)
{
    const FVector Flow = (-Velocity).GetSafeNormal();
    const float SpeedSquared = Velocity.SizeSquared();
    const float K = (Normal | Flow) * Density * SpeedSquared * 0.5f;
    const FVector F0 = Normal * K * Area;
    // The second term takes back part of the force along the flow. A face with Normal (0,0,-1),
    // Area 10, Density 0.001 and Velocity (0,0,-100) has Flow (0,0,1) and F0 (0,0,50); the result
    // is 110 - 80 = 30 upwards, against the motion.
    return F0 * 2.2f - Flow * 1.6f * (F0 | Flow);
}
