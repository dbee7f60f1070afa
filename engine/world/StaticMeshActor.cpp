/*
 * Builds an actor around a single mesh component, which the constructor creates as a default
 * subobject and then makes the root, so placing the actor places the mesh.
 */
#include "world/StaticMeshActor.h"

#include "object/Reflection.h"
#include "world/StaticMeshComponent.h"

UClass* AStaticMeshActor::StaticClass()
{
    static UClass* Class = DefineClass<AStaticMeshActor>("/Script/Engine", "StaticMeshActor", CLASS_None,
        [](TClassBuilder<AStaticMeshActor>& B) { B.Property("StaticMeshComponent", &AStaticMeshActor::StaticMeshComponent, Reflect::Visible); });
    return Class;
}

AStaticMeshActor::AStaticMeshActor()
{
    StaticMeshComponent = CreateDefaultSubobject<UStaticMeshComponent>("StaticMeshComponent0");
    SetRootComponent(StaticMeshComponent);
}
