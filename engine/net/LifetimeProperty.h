#pragma once

// Registration of replicated properties. An actor or component class lists its replicated
// properties in its override of GetLifetimeReplicatedProps, after its parent's:
//
//     void ALXBullet::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
//     {
//         Super::GetLifetimeReplicatedProps(OutLifetimeProps);
//         DoRepLifetime(OutLifetimeProps, StaticClass(), "Velocity", COND_InitialOnly);
//         DoRepLifetime(OutLifetimeProps, StaticClass(), "RandomStream", COND_InitialOnly);
//     }
//
// A reflected property registered with CPF_Replicated (or SetRepCondition) replicates too when
// no override lists it, with the condition given at its registration.

#include "core/Array.h"
#include "object/Property.h"

class UClass;

/// One replicated property of a class and when it is sent.
struct FLifetimeProperty
{
    const FProperty* Property = nullptr;      // reflected property of the class or of a parent
    ELifetimeCondition Condition = COND_None; // when it is sent
};

/// Registers the reflected property PropertyName of Class (or of a parent) with the condition
/// set at its registration (COND_None unless SetRepCondition gave another).
void DoRepLifetime(TArray<FLifetimeProperty>& OutLifetimeProps, const UClass* Class, const char* PropertyName);
/// Registers PropertyName with an explicit condition.
void DoRepLifetime(TArray<FLifetimeProperty>& OutLifetimeProps, const UClass* Class, const char* PropertyName, ELifetimeCondition Condition);
