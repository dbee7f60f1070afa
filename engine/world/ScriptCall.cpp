/*
 * Runs a reflected function named by text: a target, a function name and JSON arguments go in, a
 * JSON result or a fault comes out. Prepare does everything up to the call, in order: it resolves
 * the target, finds the function on the target's class, then imports the arguments into a
 * parameter buffer. Call invokes the function on that buffer and exports the return value and out
 * parameters from it, while Check stops after Prepare. The error texts list the names that would
 * have been accepted.
 */
#include "world/ScriptCall.h"

#include "object/Class.h"
#include "object/JsonDocument.h"
#include "object/Object.h"
#include "object/PropertyImport.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/ObjectResolver.h"
#include "world/Pawn.h"
#include "world/PlayerController.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using FJson = nlohmann::json;
using FOrderedJson = nlohmann::ordered_json;

const std::string DefaultPrefix = "Default:";
const std::string PawnTarget = "Pawn";

std::string ListActorNames(UWorld& World)
{
    std::string Names;
    for (AActor* Actor : World.GetActors())
    {
        if (IsValid(Actor))
        {
            Names += (Names.empty() ? "" : ", ") + Actor->GetName().ToStdString();
        }
    }
    return Names.empty() ? "none" : Names;
}

// Walks from the class up through its super classes, so inherited functions are listed after the
// class's own.
std::string ListFunctionNames(const UClass* Class)
{
    std::string Names;
    for (; Class; Class = Class->GetSuperClass())
    {
        for (const auto& Function : Class->GetOwnFunctions())
        {
            Names += (Names.empty() ? "" : ", ") + Function->GetName().ToStdString();
        }
    }
    return Names.empty() ? "none" : Names;
}

std::string ListParameterNames(const UFunction& Function)
{
    std::string Names;
    for (const FProperty* Param : Function.GetProperties())
    {
        // The return value is stored among the function's properties but cannot be passed in, so
        // it is not offered as a parameter.
        if (!Param->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            Names += (Names.empty() ? "" : ", ") + Param->GetName().ToStdString();
        }
    }
    return Names.empty() ? "none" : Names;
}

std::string ListComponentNames(const AActor& Actor)
{
    std::string Names;
    for (UActorComponent* Component : Actor.GetComponents())
    {
        if (IsValid(Component))
        {
            Names += (Names.empty() ? "" : ", ") + Component->GetName().ToStdString();
        }
    }
    return Names.empty() ? "none" : Names;
}

// The component of Actor named Name, or null with Error listing the actor's components.
UObject* FindComponentOf(AActor& Actor, const std::string& ActorName, const std::string& Name, std::string& Error)
{
    const FString Wanted(Name);
    for (UActorComponent* Component : Actor.GetComponents())
    {
        // Names are compared without regard to case, and the first match wins.
        if (IsValid(Component) && Component->GetName().Equals(Wanted, ESearchCase::IgnoreCase))
        {
            return Component;
        }
    }
    Error = "actor '" + ActorName + "' has no component '" + Name + "' (components: " + ListComponentNames(Actor) + ")";
    return nullptr;
}

// The component ACTOR.COMPONENT names, when an actor of the level is named ACTOR.
UObject* ResolveComponent(FObjectResolver& Resolver, const std::string& Target, std::string& Error)
{
    // Splits at the first dot: "Door.Mesh.Left" means component "Mesh.Left" of actor "Door".
    // Without a dot or without such an actor the result is null and Error stays untouched, which
    // ResolveTarget relies on.
    const size_t Dot = Target.find('.');
    AActor* Actor = Dot == std::string::npos ? nullptr : Resolver.FindActor(FString(Target.substr(0, Dot)));
    return Actor ? FindComponentOf(*Actor, Target.substr(0, Dot), Target.substr(Dot + 1), Error) : nullptr;
}

// The pawn of the world's first local player controller. A client's copy of its controller
// does not know its pawn; the pawn's copy names the controller instead.
APawn* FindLocalPawn(UWorld& World)
{
    for (APlayerController* Controller : World.GetPlayerControllers())
    {
        if (!IsValid(Controller) || !Controller->IsLocalController())
        {
            continue;
        }
        if (IsValid(Controller->GetPawn()))
        {
            return Controller->GetPawn();
        }
        // Reached only when the controller itself has no valid pawn. If no pawn names this
        // controller either, the search goes on with the next local controller.
        for (AActor* Actor : World.GetActors())
        {
            if (APawn* Pawn = Cast<APawn>(Actor); IsValid(Pawn) && Pawn->GetController() == Controller)
            {
                return Pawn;
            }
        }
    }
    return nullptr;
}

// "Pawn" or "Pawn.COMPONENT".
UObject* ResolvePawnTarget(FObjectResolver& Resolver, const std::string& Target, std::string& Error)
{
    APawn* Pawn = FindLocalPawn(Resolver.GetWorld());
    if (!Pawn)
    {
        Error = "no local player pawn in this world for '" + Target + "'";
        return nullptr;
    }
    // NamesPlayerPawn has already limited the target to the two forms, so an equal length means
    // plain "Pawn". Otherwise the name starts after the dot: "Pawn.Mesh" gives "Mesh".
    if (Target.size() == PawnTarget.size())
    {
        return Pawn;
    }
    return FindComponentOf(*Pawn, PawnTarget, Target.substr(PawnTarget.size() + 1), Error);
}

// The object a call is made on: an actor of the level, a component of one, a class
// default object or the local player's pawn.
UObject* ResolveTarget(FObjectResolver& Resolver, const std::string& Target, std::string& Error)
{
    // The order of the tests decides what a name means. The "Default:" prefix and the pawn forms
    // come before actor names, so an actor called "Pawn" is not reached by that name.
    if (Target.rfind(DefaultPrefix, 0) == 0)
    {
        const std::string ClassName = Target.substr(DefaultPrefix.size());
        UClass* Class = UClass::FindClass(FName(ClassName.c_str()));
        if (!Class)
        {
            Error = "unknown class '" + ClassName + "' in '" + Target + "'";
            return nullptr;
        }
        return Class->GetDefaultObject();
    }
    if (FScriptCall::NamesPlayerPawn(Target))
    {
        return ResolvePawnTarget(Resolver, Target, Error);
    }
    // The whole text is tried as an actor name before it is split at a dot, so an actor with a dot
    // in its name can still be found.
    if (AActor* Actor = Resolver.FindActor(FString(Target)))
    {
        return Actor;
    }
    if (UObject* Component = ResolveComponent(Resolver, Target, Error))
    {
        return Component;
    }
    // A filled Error means the actor exists but the component does not, and that message is more
    // exact than the one below. This needs Error to be empty on entry, as it is when Prepare
    // calls.
    if (!Error.empty())
    {
        return nullptr;
    }
    Error = "no actor named '" + Target + "' (actors: " + ListActorNames(Resolver.GetWorld()) + ")";
    return nullptr;
}

// Whether an object parameter the caller left out receives the world.
bool TakesWorldByDefault(const UFunction& Function, const FProperty& Param, UClass* ParamClass)
{
    // The parameter must be able to hold a world, so its class has to be UWorld or one of its
    // bases, such as UObject. Beyond that, the name WorldContextObject, the exact class UWorld or
    // a static function is enough. A UObject parameter with another name on a non-static function
    // does not receive the world.
    if (!UWorld::StaticClass()->IsChildOf(ParamClass))
    {
        return false;
    }
    return Param.GetName().Equals("WorldContextObject") || ParamClass == UWorld::StaticClass() || Function.HasAnyFunctionFlags(FUNC_Static);
}

// Sets an omitted object parameter to the world when it takes the world by default.
// Reading a name into the parameter reaches the resolver only for a single object
// reference, and tells it the parameter's class.
void DefaultToWorld(const UFunction& Function, const FProperty& Param, void* Value, UWorld& World)
{
    if (!Param.ContainsObjectReference())
    {
        return;
    }
    FImportContext Context;
    // The name passed in is ignored; only the class reported by the import matters. The lambda
    // holds references to this function's arguments, which is fine because Context does not
    // outlive the call.
    Context.ResolveObject = [&](const FString&, UClass* Class, std::string& Error) -> UObject* {
        if (TakesWorldByDefault(Function, Param, Class))
        {
            return &World;
        }
        Error = "no default";
        return nullptr;
    };
    // Most refusals here only mean that the parameter does not take the world, so the error is not
    // passed to the caller.
    FImportError Ignored;
    Param.ImportJson(Value, FJson("World"), Context, Ignored);
}

// Fills the parameter buffer from the JSON object, then offers the world to parameters the caller
// left out. Any fault ends the import before the function can run.
bool ImportArguments(
    const UFunction& Function, FFunctionParams& Params, const FJson& Arguments, FObjectResolver& Resolver, FScriptCall::FFault& Fault)
{
    if (!Arguments.is_object())
    {
        Fault = {FScriptCall::EFault::Arguments, {}, "the arguments must be a JSON object of parameter names and values"};
        return false;
    }
    const FImportContext Context = Resolver.MakeImportContext();
    const std::string FunctionName = Function.GetName().ToStdString();
    FPropertyImportOptions Options;
    // Hides the return value from the import, so an argument with its name is treated as unknown.
    Options.Accept = [](const FProperty& Param) { return !Param.HasAnyPropertyFlags(CPF_ReturnParm); };
    Options.DescribeUnknown = [&](const std::string& Name) {
        return "function '" + FunctionName + "' has no parameter '" + Name + "' (parameters: " + ListParameterNames(Function) + ")";
    };
    std::vector<const FProperty*> Given;
    FImportError ImportError;
    if (!ImportProperties(Function, Params.GetData(), Arguments, Context, ImportError, Options, &Given))
    {
        // The first step of the error path is the argument's name; later steps lead into its
        // value.
        const std::string Name = ImportError.Path.empty() ? std::string() : ImportError.Path.front().Name;
        const FProperty* Param = Function.FindPropertyByName(FName(Name.c_str()));
        // The name is not a parameter that can be passed, so the import's message is used
        // unchanged.
        if (!Param || !Options.Accept(*Param))
        {
            Fault = {FScriptCall::EFault::Parameter, Name, ImportError.Message};
            return false;
        }
        // The message below already names the parameter, so that step is removed and the path
        // shows only where inside the value the import failed.
        ImportError.Path.erase(ImportError.Path.begin());
        Fault = {FScriptCall::EFault::Parameter, Name, "parameter '" + Name + "' of '" + FunctionName + "': " + ImportError.ToString()};
        return false;
    }
    for (const FProperty* Param : Function.GetProperties())
    {
        // Given holds the parameters the import read from the JSON, so an argument the caller
        // supplied is not replaced by the world.
        if (std::find(Given.begin(), Given.end(), Param) == Given.end() && !Param->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            DefaultToWorld(Function, *Param, Params.ValuePtr(*Param), Resolver.GetWorld());
        }
    }
    return true;
}

// JSON has no NaN or infinity; they are written as strings a reader can see.
FOrderedJson ShowNonFinite(FOrderedJson Value)
{
    // The JSON library would write such numbers as null, which could not be told from a real null.
    // A list [1.5, NaN] becomes [1.5, "NaN"].
    if (Value.is_number_float() && !std::isfinite(Value.get<double>()))
    {
        const double Number = Value.get<double>();
        return std::isnan(Number) ? "NaN" : (Number > 0 ? "Infinity" : "-Infinity");
    }
    // Objects and arrays are rebuilt element by element, so a bad number is found at any depth.
    if (Value.is_structured())
    {
        for (auto& Element : Value)
        {
            Element = ShowNonFinite(std::move(Element));
        }
    }
    return Value;
}

// The buffer must already hold what the function wrote. The ordered JSON type keeps the return
// value first and the out parameters in their declared order; a function with neither gives {}.
std::string ExportResult(const UFunction& Function, FFunctionParams& Params)
{
    FOrderedJson Result = FOrderedJson::object();
    if (const FProperty* Return = Function.GetReturnProperty())
    {
        Result["ReturnValue"] = FOrderedJson(Return->ExportJson(Params.ValuePtr(*Return)));
    }
    for (const FProperty* Param : Function.GetProperties())
    {
        if (Param->HasAnyPropertyFlags(CPF_OutParm) && !Param->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            Result[Param->GetName().ToStdString()] = FOrderedJson(Param->ExportJson(Params.ValuePtr(*Param)));
        }
    }
    // An indent of -1 puts the result on one line. Text that is not valid UTF-8 gets replacement
    // characters instead of making dump throw.
    return ShowNonFinite(std::move(Result)).dump(-1, ' ', false, FOrderedJson::error_handler_t::replace);
}

// A call ready to run: its object, function and arguments.
struct FPreparedCall
{
    UObject* Object = nullptr;
    const UFunction* Function = nullptr;
    // Owns the buffer; it can be made only once the function is known, because it is built from
    // that function.
    std::unique_ptr<FFunctionParams> Params;
};

// Stops at the first step that fails and describes it in Fault, whose kind tells the caller
// whether the target, the function or the arguments were wrong.
bool Prepare(FObjectResolver& Resolver, const std::string& Target, const std::string& FunctionName, const FJson& Arguments, FPreparedCall& Out,
    FScriptCall::FFault& Fault)
{
    std::string Error;
    Out.Object = ResolveTarget(Resolver, Target, Error);
    if (!Out.Object)
    {
        Fault = {FScriptCall::EFault::Target, {}, Error};
        return false;
    }
    Out.Function = Out.Object->GetClass()->FindFunctionByName(FName(FunctionName.c_str()));
    // A delegate entry can be found by name but is not callable here, so it is reported like a
    // missing function.
    if (!Out.Function || Out.Function->HasAnyFunctionFlags(FUNC_Delegate))
    {
        Fault = {FScriptCall::EFault::Function, {},
            "class '" + Out.Object->GetClass()->GetName().ToStdString() + "' of '" + Target + "' has no function '" + FunctionName +
                "' (functions: " + ListFunctionNames(Out.Object->GetClass()) + ")"};
        return false;
    }
    Out.Params = std::make_unique<FFunctionParams>(*Out.Function);
    return ImportArguments(*Out.Function, *Out.Params, Arguments, Resolver, Fault);
}
} // namespace

bool FScriptCall::NamesPlayerPawn(const std::string& Target)
{
    // Besides "Pawn" itself, at least one character must follow the dot: "Pawn.M" has 6 characters
    // and passes, "Pawn." has 5 and does not. "Pawns" fails for lack of the dot. The comparison is
    // case-sensitive.
    return Target == PawnTarget || (Target.size() > PawnTarget.size() + 1 && Target.rfind(PawnTarget + ".", 0) == 0);
}

// Parses the text and hands the root to the overload below, reducing its fault to the message.
bool FScriptCall::Call(FObjectResolver& Resolver, const std::string& Target, const std::string& FunctionName, const std::string& ArgumentsJson,
    std::string& OutResult, std::string& OutError)
{
    FJsonDocument Arguments;
    std::string ParseError;
    int ParseLine = 0;
    if (!Arguments.Parse(ArgumentsJson, ParseError, ParseLine))
    {
        OutError = "malformed JSON arguments: " + ParseError;
        return false;
    }
    FFault Fault;
    if (!Call(Resolver, Target, FunctionName, Arguments.GetRoot(), OutResult, Fault))
    {
        OutError = Fault.Message;
        return false;
    }
    return true;
}

bool FScriptCall::Call(FObjectResolver& Resolver, const std::string& Target, const std::string& FunctionName, const nlohmann::json& Arguments,
    std::string& OutResult, FFault& OutFault)
{
    FPreparedCall Prepared;
    if (!Prepare(Resolver, Target, FunctionName, Arguments, Prepared, OutFault))
    {
        return false;
    }
    const UFunction& Function = *Prepared.Function;
    // A static function runs without an object, though the target was still needed to find the
    // function through its class.
    Function.Invoke(Function.HasAnyFunctionFlags(FUNC_Static) ? nullptr : Prepared.Object, Prepared.Params->GetData());
    // Out parameters are written into the same buffer the arguments came from, so the export has
    // to follow the call. OutResult is set only on success.
    OutResult = ExportResult(Function, *Prepared.Params);
    return true;
}

// Reports the same faults as Call because both use Prepare, but the function is not invoked and
// the filled buffer is dropped on return.
bool FScriptCall::Check(
    FObjectResolver& Resolver, const std::string& Target, const std::string& FunctionName, const nlohmann::json& Arguments, FFault& OutFault)
{
    FPreparedCall Prepared;
    return Prepare(Resolver, Target, FunctionName, Arguments, Prepared, OutFault);
}
