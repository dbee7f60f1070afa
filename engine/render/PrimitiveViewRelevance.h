#pragma once

// How a primitive takes part in a view.

/// By default a primitive is opaque and in the main pass, but not drawn.
struct FPrimitiveViewRelevance
{
    bool bDrawRelevance = false;    // drawn in this view at all
    bool bDynamicRelevance = false; // draws through GetDynamicMeshElements each frame
    bool bStaticRelevance = false;  // draws cached static meshes
    bool bShadowRelevance = false;  // casts shadows
    bool bOpaque = true;            // opaque surfaces
    bool bRenderInMainPass = true;  // drawn in the main pass
};
