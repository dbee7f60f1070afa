#pragma once

// What scene proxies draw with: a draw interface per view, the collector that hands them
// out during GetDynamicMeshElements, and the shapes and colours proxies draw.

#include "core/Array.h"
#include "core/math/LinearColor.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"

class FSceneView;

/// Where a proxy draws lines, points and arrows for one view.
class FPrimitiveDrawInterface
{
public:
    explicit FPrimitiveDrawInterface(const FSceneView* InView) : View(InView) {}
    virtual ~FPrimitiveDrawInterface() = default;

    /// World space, cm; Thickness in cm (0 for the thinnest line).
    virtual void DrawLine(const FVector& Start, const FVector& End, const FLinearColor& Color, uint8 DepthPriorityGroup, float Thickness = 0.f) = 0;
    /// World space, cm; PointSize in cm.
    virtual void DrawPoint(const FVector& Position, const FLinearColor& Color, float PointSize, uint8 DepthPriorityGroup) = 0;
    /// An arrow from Start to End (world space, cm) with a head ArrowSize cm long.
    virtual void DrawArrow(
        const FVector& Start, const FVector& End, float ArrowSize, const FLinearColor& Color, uint8 DepthPriorityGroup, float Thickness) = 0;

    const FSceneView* View; // the view drawn into
};

/// Hands each view's draw interface to the proxy being asked for its elements.
class FMeshElementCollector
{
public:
    explicit FMeshElementCollector(TArray<FPrimitiveDrawInterface*> InViewPDIs) : ViewPDIs(std::move(InViewPDIs)) {}

    /// The draw interface of the view at ViewIndex in the family's views.
    FPrimitiveDrawInterface* GetPDI(int32 ViewIndex) const { return ViewPDIs[ViewIndex]; }
    int32 GetNumViews() const { return ViewPDIs.Num(); }

private:
    TArray<FPrimitiveDrawInterface*> ViewPDIs;
};

/// An arrow along ArrowToWorld's X axis, from its origin to Length (arrow space, cm), with a
/// head ArrowSize long; both lengths take the matrix's scale along X. Thickness in cm.
void DrawDirectionalArrow(FPrimitiveDrawInterface* PDI, const FMatrix& ArrowToWorld, const FLinearColor& InColor, float Length, float ArrowSize,
    uint8 DepthPriority, float Thickness = 0.f);

/// The colour a primitive is drawn with in View: its own colour, or the view's selection
/// colour when it is selected (SelectionOutlineColor when selected itself, else
/// SubduedSelectionOutlineColor); brightened by the view's hover intensity when the
/// cursor is over it and bUseOverlayIntensity is set. Alpha is kept.
FLinearColor GetViewSelectionColor(
    const FLinearColor& DefaultColor, const FSceneView& View, bool bSelected, bool bHovered, bool bUseOverlayIntensity, bool bIndividuallySelected);
