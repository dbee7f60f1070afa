#include "world/StaticMesh.h"

#include "object/Reflection.h"
#include "physics/BodySetup.h"

UClass* UStaticMesh::StaticClass()
{
    static UClass* Class = DefineClass<UStaticMesh>("/Script/Engine", "StaticMesh", CLASS_None,
        [](TClassBuilder<UStaticMesh>& B) { B.Property("BodySetup", &UStaticMesh::BodySetup, Reflect::Visible); });
    return Class;
}

UStaticMesh::UStaticMesh()
{
    BodySetup = CreateDefaultSubobject<UBodySetup>("BodySetup");
}
