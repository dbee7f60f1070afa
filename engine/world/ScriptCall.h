#pragma once

// A call of a reflected script function the way content makes it, through the
// function's reflection thunk, with arguments by parameter name. The host's `call`
// and a level's timed calls both go through here.
//
// Targets: an actor by name, one of its components as "Actor.Component", a class
// default object as "Default:CLASSNAME", or the local player's pawn as "Pawn" (one
// of its components as "Pawn.Component"), found when the call is made.
//
// Arguments are a JSON object; each value is read like a level property value.
// A parameter left out keeps its zero value, except that an object parameter the
// caller leaves out receives the world when it is named WorldContextObject, when
// its class is World, or when it belongs to a static function and accepts the
// world (an Object parameter of a function library).
//
// The result is one JSON object: "ReturnValue" (if any), then every output
// parameter in declaration order. A float that is not finite is written as the
// string "NaN", "Infinity" or "-Infinity", since JSON has no such numbers.

#include <nlohmann/json_fwd.hpp>

#include <string>

class FObjectResolver;

class FScriptCall
{
public:
    /// What a failed call or check was about.
    enum class EFault
    {
        Arguments, // the arguments as a whole (not a JSON object, malformed)
        Target,    // the target cannot be found
        Function,  // the target's class has no such function
        Parameter, // one argument, named by OutFault.Parameter
    };
    struct FFault
    {
        EFault Kind = EFault::Target;
        std::string Parameter; // the argument at fault, for EFault::Parameter
        std::string Message;
    };

    /// Whether Target names the local player's pawn or one of its components, which exist only at run time.
    static bool NamesPlayerPawn(const std::string& Target);

    /// Calls Function on Target with ArgumentsJson, the text of a JSON object. On success
    /// OutResult holds the result object on one line; otherwise OutError says what was wrong.
    static bool Call(FObjectResolver& Resolver, const std::string& Target, const std::string& FunctionName, const std::string& ArgumentsJson,
        std::string& OutResult, std::string& OutError);
    /// The same with arguments already read.
    static bool Call(FObjectResolver& Resolver, const std::string& Target, const std::string& FunctionName, const nlohmann::json& Arguments,
        std::string& OutResult, FFault& OutFault);
    /// Finds the target and the function and reads the arguments, without calling.
    static bool Check(
        FObjectResolver& Resolver, const std::string& Target, const std::string& FunctionName, const nlohmann::json& Arguments, FFault& OutFault);
};
