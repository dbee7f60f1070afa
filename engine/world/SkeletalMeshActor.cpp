/*
 * Builds an actor around one skeletal mesh component, which the constructor creates and makes the
 * root, and shows that component to reflection; the bones come from whatever mesh the component is
 * given.
 */
#include "world/SkeletalMeshActor.h"

#include "object/Reflection.h"
#include "world/SkeletalMeshComponent.h"

UClass* ASkeletalMeshActor::StaticClass()
{
    static UClass* Class = DefineClass<ASkeletalMeshActor>(
        "/Script/Engine", "SkeletalMeshActor", CLASS_None, [](TClassBuilder<ASkeletalMeshActor>& B) {
            B.Property("SkeletalMeshComponent", &ASkeletalMeshActor::SkeletalMeshComponent, Reflect::Visible);
        });
    return Class;
}

ASkeletalMeshActor::ASkeletalMeshActor()
{
    SkeletalMeshComponent = CreateDefaultSubobject<USkeletalMeshComponent>("SkeletalMeshComponent0");
    SetRootComponent(SkeletalMeshComponent);
}
