#include "physics/CollisionChannel.h"

#include "object/Reflection.h"

template <>
UEnum* StaticEnum<ECollisionChannel>()
{
    static UEnum* Enum = DefineEnum<ECollisionChannel>("/Script/Engine", "ECollisionChannel",
        {{"ECC_WorldStatic", ECC_WorldStatic}, {"ECC_WorldDynamic", ECC_WorldDynamic}, {"ECC_Pawn", ECC_Pawn}, {"ECC_Visibility", ECC_Visibility},
            {"ECC_Camera", ECC_Camera}, {"ECC_PhysicsBody", ECC_PhysicsBody}, {"ECC_Vehicle", ECC_Vehicle}, {"ECC_Destructible", ECC_Destructible},
            {"ECC_EngineTraceChannel1", ECC_EngineTraceChannel1}, {"ECC_EngineTraceChannel2", ECC_EngineTraceChannel2},
            {"ECC_EngineTraceChannel3", ECC_EngineTraceChannel3}, {"ECC_EngineTraceChannel4", ECC_EngineTraceChannel4},
            {"ECC_EngineTraceChannel5", ECC_EngineTraceChannel5}, {"ECC_EngineTraceChannel6", ECC_EngineTraceChannel6},
            {"ECC_GameTraceChannel1", ECC_GameTraceChannel1}, {"ECC_GameTraceChannel2", ECC_GameTraceChannel2},
            {"ECC_GameTraceChannel3", ECC_GameTraceChannel3}, {"ECC_GameTraceChannel4", ECC_GameTraceChannel4}});
    return Enum;
}

template <>
UEnum* StaticEnum<ECollisionResponse>()
{
    static UEnum* Enum = DefineEnum<ECollisionResponse>(
        "/Script/Engine", "ECollisionResponse", {{"ECR_Ignore", ECR_Ignore}, {"ECR_Overlap", ECR_Overlap}, {"ECR_Block", ECR_Block}});
    return Enum;
}
