#pragma once

// A call of a reflected script function the way content makes it: on an actor
// named in the level or on a class default object, with arguments by parameter
// name, through the function's reflection thunk.
//
// Arguments are a JSON object; each value is read like a level property value.
// A parameter left out keeps its zero value, except that an object parameter the
// caller leaves out receives the world when it is named WorldContextObject, when
// its class is World, or when it belongs to a static function and accepts the
// world (an Object parameter of a function library).
//
// The result is one JSON object: "ReturnValue" (if any), then every output
// parameter in declaration order.

#include <string>

class FLevelLoader;

class FScriptCall
{
public:
    /// Target is an actor name or "Default:CLASSNAME". On success OutResult holds the
    /// result object on one line; otherwise OutError says what was wrong.
    static bool Call(FLevelLoader& Level, const std::string& Target, const std::string& FunctionName, const std::string& ArgumentsJson,
        std::string& OutResult, std::string& OutError);
};
