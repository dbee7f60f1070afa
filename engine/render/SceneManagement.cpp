/*
 * Helpers for scene drawing: one turns an arrow along local X into a world-space draw call, the
 * other picks a primitive's colour from its selection and hover state.
 */
#include "render/SceneManagement.h"

#include "render/SceneView.h"

void DrawDirectionalArrow(FPrimitiveDrawInterface* PDI, const FMatrix& ArrowToWorld, const FLinearColor& InColor, float Length, float ArrowSize,
    uint8 DepthPriority, float Thickness)
{
    check(PDI != nullptr);
    const FVector Start = ArrowToWorld.TransformPosition(FVector::ZeroVector);
    const FVector End = ArrowToWorld.TransformPosition(FVector(Length, 0.f, 0.f));
    // The end points already carry the matrix scale, so the head needs it as well. With an X scale
    // of 2, Length 50 and ArrowSize 10 give an arrow 100 long with a head of 20.
    const float HeadSize = ArrowSize * ArrowToWorld.GetScaledAxis(EAxis::X).Size();
    PDI->DrawArrow(Start, End, HeadSize, InColor, DepthPriority, Thickness);
}

FLinearColor GetViewSelectionColor(
    const FLinearColor& DefaultColor, const FSceneView& View, bool bSelected, bool bHovered, bool bUseOverlayIntensity, bool bIndividuallySelected)
{
    FLinearColor Color = DefaultColor;
    if (bSelected)
    {
        Color = bIndividuallySelected ? View.SelectionOutlineColor : View.SubduedSelectionOutlineColor;
    }
    if (bHovered && bUseOverlayIntensity)
    {
        // Applied on top of any selection colour. An intensity of 0.5 multiplies R, G and B by 1.5
        // without clamping; alpha is kept.
        const float Brighten = 1.f + View.HoverHighlightIntensity;
        Color = FLinearColor(Color.R * Brighten, Color.G * Brighten, Color.B * Brighten, Color.A);
    }
    return Color;
}
