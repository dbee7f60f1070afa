#include "ScriptCall.h"

#include "object/Class.h"
#include "object/JsonDocument.h"
#include "object/Object.h"
#include "object/PropertyImport.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/LevelLoader.h"
#include "world/World.h"

#include <algorithm>
#include <vector>

namespace
{
using FJson = nlohmann::json;

const std::string DefaultPrefix = "Default:";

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

// The component ACTOR.COMPONENT names, when an actor of the level is named ACTOR.
UObject* ResolveComponent(FLevelLoader& Level, const std::string& Target, std::string& Error)
{
    const size_t Dot = Target.find('.');
    AActor* Actor = Dot == std::string::npos ? nullptr : Level.GetResolver().FindActor(FString(Target.substr(0, Dot)));
    if (!Actor)
    {
        return nullptr;
    }
    const FString Name(Target.substr(Dot + 1));
    for (UActorComponent* Component : Actor->GetComponents())
    {
        if (IsValid(Component) && Component->GetName().Equals(Name, ESearchCase::IgnoreCase))
        {
            return Component;
        }
    }
    Error = "actor '" + Target.substr(0, Dot) + "' has no component '" + Target.substr(Dot + 1) + "' (components: " + ListComponentNames(*Actor) +
            ")";
    return nullptr;
}

// The object a call is made on: an actor of the level, a component of one, or a class
// default object.
UObject* ResolveTarget(FLevelLoader& Level, const std::string& Target, std::string& Error)
{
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
    if (AActor* Actor = Level.GetResolver().FindActor(FString(Target)))
    {
        return Actor;
    }
    if (UObject* Component = ResolveComponent(Level, Target, Error))
    {
        return Component;
    }
    if (!Error.empty())
    {
        return nullptr;
    }
    Error = "no actor named '" + Target + "' (actors: " + ListActorNames(*Level.GetWorld()) + ")";
    return nullptr;
}

// Whether an object parameter the caller left out receives the world.
bool TakesWorldByDefault(const UFunction& Function, const FProperty& Param, UClass* ParamClass)
{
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
    Context.ResolveObject = [&](const FString&, UClass* Class, std::string& Error) -> UObject* {
        if (TakesWorldByDefault(Function, Param, Class))
        {
            return &World;
        }
        Error = "no default";
        return nullptr;
    };
    FImportError Ignored;
    Param.ImportJson(Value, FJson("World"), Context, Ignored);
}

bool ImportArguments(const UFunction& Function, FFunctionParams& Params, const FJson& Arguments, FLevelLoader& Level, std::string& Error)
{
    if (!Arguments.is_object())
    {
        Error = "the arguments must be a JSON object of parameter names and values";
        return false;
    }
    const FImportContext Context = Level.GetResolver().MakeImportContext();
    const std::string FunctionName = Function.GetName().ToStdString();
    FPropertyImportOptions Options;
    Options.Accept = [](const FProperty& Param) { return !Param.HasAnyPropertyFlags(CPF_ReturnParm); };
    Options.DescribeUnknown = [&](const std::string& Name) {
        return "function '" + FunctionName + "' has no parameter '" + Name + "' (parameters: " + ListParameterNames(Function) + ")";
    };
    std::vector<const FProperty*> Given;
    FImportError ImportError;
    if (!ImportProperties(Function, Params.GetData(), Arguments, Context, ImportError, Options, &Given))
    {
        const std::string Name = ImportError.Path.empty() ? std::string() : ImportError.Path.front().Name;
        const FProperty* Param = Function.FindPropertyByName(FName(Name.c_str()));
        if (!Param || !Options.Accept(*Param))
        {
            Error = ImportError.Message;
            return false;
        }
        ImportError.Path.erase(ImportError.Path.begin());
        Error = "parameter '" + Name + "' of '" + FunctionName + "': " + ImportError.ToString();
        return false;
    }
    for (const FProperty* Param : Function.GetProperties())
    {
        if (std::find(Given.begin(), Given.end(), Param) == Given.end() && !Param->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            DefaultToWorld(Function, *Param, Params.ValuePtr(*Param), *Level.GetWorld());
        }
    }
    return true;
}

std::string ExportResult(const UFunction& Function, FFunctionParams& Params)
{
    nlohmann::ordered_json Result = nlohmann::ordered_json::object();
    if (const FProperty* Return = Function.GetReturnProperty())
    {
        Result["ReturnValue"] = nlohmann::ordered_json(Return->ExportJson(Params.ValuePtr(*Return)));
    }
    for (const FProperty* Param : Function.GetProperties())
    {
        if (Param->HasAnyPropertyFlags(CPF_OutParm) && !Param->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            Result[Param->GetName().ToStdString()] = nlohmann::ordered_json(Param->ExportJson(Params.ValuePtr(*Param)));
        }
    }
    return Result.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
} // namespace

bool FScriptCall::Call(FLevelLoader& Level, const std::string& Target, const std::string& FunctionName, const std::string& ArgumentsJson,
    std::string& OutResult, std::string& OutError)
{
    check(Level.GetWorld() != nullptr);
    FJsonDocument Arguments;
    std::string ParseError;
    int ParseLine = 0;
    if (!Arguments.Parse(ArgumentsJson, ParseError, ParseLine))
    {
        OutError = "malformed JSON arguments: " + ParseError;
        return false;
    }
    UObject* Object = ResolveTarget(Level, Target, OutError);
    if (!Object)
    {
        return false;
    }
    const UFunction* Function = Object->GetClass()->FindFunctionByName(FName(FunctionName.c_str()));
    if (!Function || Function->HasAnyFunctionFlags(FUNC_Delegate))
    {
        OutError = "class '" + Object->GetClass()->GetName().ToStdString() + "' of '" + Target + "' has no function '" + FunctionName +
                   "' (functions: " + ListFunctionNames(Object->GetClass()) + ")";
        return false;
    }
    FFunctionParams Params(*Function);
    if (!ImportArguments(*Function, Params, Arguments.GetRoot(), Level, OutError))
    {
        return false;
    }
    Function->Invoke(Function->HasAnyFunctionFlags(FUNC_Static) ? nullptr : Object, Params.GetData());
    OutResult = ExportResult(*Function, Params);
    return true;
}
