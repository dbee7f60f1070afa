/*
 * An actor whose root is a UBuoyantDestructibleComponent, created in the constructor as a default
 * subobject; the buoyancy work happens in that component's tick, and the actor adds no behaviour
 * of its own here.
 */
#include "BuoyantDestructible.h"

#include "BuoyantDestructibleComponent.h"
#include "object/Reflection.h"

UClass* ABuoyantDestructible::StaticClass()
{
    static UClass* Class = DefineClass<ABuoyantDestructible>(
        "/Script/BuoyancyPlugin", "BuoyantDestructible", CLASS_None, [](TClassBuilder<ABuoyantDestructible>& B) {
            B.Property("BuoyantDestructibleComponent", &ABuoyantDestructible::BuoyantDestructibleComponent, Reflect::Visible);
        });
    return Class;
}

ABuoyantDestructible::ABuoyantDestructible()
{
    BuoyantDestructibleComponent = CreateDefaultSubobject<UBuoyantDestructibleComponent>("DestructibleComponent0");
    SetRootComponent(BuoyantDestructibleComponent);
}
