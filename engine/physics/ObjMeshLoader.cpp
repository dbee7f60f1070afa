/*
 * Turns OBJ text into triangle lists and then into a static mesh. Parse makes one pass over the
 * lines, collecting positions, fanning faces and tracking the current material slot; it stops at
 * the first fault with a message. LoadStaticMesh opens the file, runs Parse and hands the result
 * to StaticMeshBuilder. A static initializer registers LoadObjAsset, which puts the same path
 * behind the asset loaders.
 */
#include "physics/ObjMeshLoader.h"

#include "object/AssetLoader.h"
#include "object/Class.h"
#include "physics/StaticMeshBuilder.h"
#include "world/StaticMesh.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// The whole token must be a finite number: "1.5x" and "inf" both fail. from_chars ignores the
// locale, so the decimal point is read the same on all systems.
bool ParseFloat(const std::string& Token, float& Out)
{
    const char* End = Token.data() + Token.size();
    const auto Result = std::from_chars(Token.data(), End, Out);
    return Result.ec == std::errc() && Result.ptr == End && FMath::IsFinite(Out);
}

/// The vertex index of a face corner ("7", "7/2", "7//3", "-1/2/3"), made zero-based.
bool ParseCorner(const std::string& Token, int32 NumVertices, uint32& OutIndex)
{
    // Cuts at the first slash, or keeps the whole token when there is none, since find then
    // returns npos.
    const std::string Head = Token.substr(0, Token.find('/'));
    long long Value = 0;
    const char* End = Head.data() + Head.size();
    const auto Result = std::from_chars(Head.data(), End, Value);
    if (Result.ec != std::errc() || Result.ptr != End || Value == 0)
    {
        return false;
    }
    // Negative indices count back from the latest vertex: with 8 read, -1 gives 7 and -8 gives 0,
    // while -9 gives -1 and is refused below. Zero was refused above because OBJ counts from 1.
    const long long Index = Value > 0 ? Value - 1 : NumVertices + Value;
    if (Index < 0 || Index >= NumVertices)
    {
        return false;
    }
    OutIndex = static_cast<uint32>(Index);
    return true;
}

FString LineError(int32 Line, const std::string& Message)
{
    return FString::Printf("line %d: %s", Line, Message.c_str());
}
} // namespace

namespace ObjMeshLoader
{
// On failure the vertex and index arrays may hold what was read before the fault, so callers
// should use them only after true.
bool Parse(std::istream& Stream, TArray<FVector>& OutVertices, TArray<uint32>& OutIndices, FString& OutError, TArray<uint16>* OutMaterialIndices,
    TArray<FName>* OutSlots)
{
    OutVertices.Reset();
    OutIndices.Reset();
    TArray<FName> Slots;
    TArray<uint16> TriangleSlots;
    int32 CurrentSlot = -1; // none until a "usemtl" or a face
    std::string Text;
    int32 LineNumber = 0;
    while (std::getline(Stream, Text))
    {
        ++LineNumber;
        std::istringstream Line(Text);
        std::string Keyword;
        if (!(Line >> Keyword) || Keyword[0] == '#')
        {
            continue;
        }
        if (Keyword == "v")
        {
            std::string X, Y, Z;
            FVector Position;
            if (!(Line >> X >> Y >> Z) || !ParseFloat(X, Position.X) || !ParseFloat(Y, Position.Y) || !ParseFloat(Z, Position.Z))
            {
                OutError = LineError(LineNumber, "a vertex needs three numbers");
                return false;
            }
            OutVertices.Add(Position);
        }
        else if (Keyword == "usemtl")
        {
            std::string SlotName;
            if (!(Line >> SlotName))
            {
                OutError = LineError(LineNumber, "usemtl needs a material name");
                return false;
            }
            const FName Slot(SlotName.c_str());
            CurrentSlot = Slots.Find(Slot);
            // A name seen before returns to its old slot, so switching back and forth between
            // materials adds no duplicates.
            if (CurrentSlot == INDEX_NONE)
            {
                CurrentSlot = Slots.Add(Slot);
            }
        }
        else if (Keyword == "f")
        {
            TArray<uint32> Corners;
            std::string Token;
            while (Line >> Token)
            {
                uint32 Index = 0;
                // Passes the count so far, not the final one: relative indices depend on it, and a
                // face may not refer to a later vertex.
                if (!ParseCorner(Token, OutVertices.Num(), Index))
                {
                    OutError = LineError(LineNumber, "face corner '" + Token + "' names no vertex read so far");
                    return false;
                }
                Corners.Add(Index);
            }
            if (Corners.Num() < 3)
            {
                OutError = LineError(LineNumber, "a face needs at least three corners");
                return false;
            }
            // Faces ahead of the first usemtl share one unnamed slot, created only when such a
            // face turns up.
            if (CurrentSlot < 0)
            {
                CurrentSlot = Slots.Add(FName());
            }
            // Fans from the first corner and keeps the winding: corners 4, 5, 6, 7 give (4,5,6)
            // and (4,6,7). One slot entry is added per triangle, keeping TriangleSlots in step
            // with OutIndices.
            for (int32 Corner = 1; Corner + 1 < Corners.Num(); ++Corner)
            {
                OutIndices.Add(Corners[0]);
                OutIndices.Add(Corners[Corner]);
                OutIndices.Add(Corners[Corner + 1]);
                TriangleSlots.Add(static_cast<uint16>(CurrentSlot));
            }
        }
    }
    if (OutIndices.IsEmpty())
    {
        OutError = FString("the file has no faces");
        return false;
    }
    // A single unnamed slot means faces without a material name, which counts as having no slots.
    const bool bHasSlots = Slots.Num() > 1 || (Slots.Num() == 1 && !Slots[0].IsNone());
    if (OutSlots && bHasSlots)
    {
        *OutSlots = std::move(Slots);
        if (OutMaterialIndices)
        {
            *OutMaterialIndices = std::move(TriangleSlots);
        }
    }
    return true;
}

UStaticMesh* LoadStaticMesh(const FString& Path, UObject* Outer, FString& OutError)
{
    std::ifstream File(Path.ToStdString());
    if (!File)
    {
        OutError = FString("cannot open '") + Path + FString("'");
        return nullptr;
    }
    TArray<FVector> Vertices;
    TArray<uint32> Indices;
    TArray<uint16> MaterialIndices;
    TArray<FName> Slots;
    if (!Parse(File, Vertices, Indices, OutError, &MaterialIndices, &Slots))
    {
        OutError = Path + FString(": ") + OutError;
        return nullptr;
    }
    // The mesh is named after the file without folder or extension: "props/crate.obj" gives
    // "crate".
    const FName Name(std::filesystem::path(Path.ToStdString()).stem().string().c_str());
    UStaticMesh* Mesh = StaticMeshBuilder::CreateFromTriangles(
        Outer, std::move(Vertices), Indices, EMeshSimpleCollision::ConvexHull, Name, std::move(MaterialIndices));
    Mesh->MaterialSlotNames = std::move(Slots);
    return Mesh;
}

} // namespace ObjMeshLoader

namespace
{
UObject* LoadObjAsset(const FString& AbsolutePath, UClass* ExpectedClass, FString& OutError)
{
    // Accepts StaticMesh itself or one of its base classes as the expected type, and refuses
    // before the file is opened.
    if (!UStaticMesh::StaticClass()->IsChildOf(ExpectedClass))
    {
        OutError = FString("an .obj file holds a StaticMesh, which is not a kind of ") + ExpectedClass->GetName();
        return nullptr;
    }
    return ObjMeshLoader::LoadStaticMesh(AbsolutePath, nullptr, OutError);
}

// The initializer runs during static initialization, so registration needs no explicit call; the
// bool exists only to trigger it.
const bool GObjLoaderRegistered = [] {
    FAssetLoaders::Get().Register(".obj", &LoadObjAsset);
    return true;
}();
} // namespace
