#pragma once

// The one loop that reads property values from text into a reflected container: the
// properties of a level entry, an asset or class file, a .physmat file, and the arguments
// of a script call.

#include "object/ImportError.h"
#include "object/Property.h"

#include <functional>
#include <string>
#include <vector>

class UStruct;

struct FPropertyImportOptions
{
    /// Whether a property may be set here (a call refuses its return value); empty accepts all.
    std::function<bool(const FProperty& Property)> Accept;
    /// The message for a name the type lacks or Accept refuses.
    std::function<std::string(const std::string& Name)> DescribeUnknown;
};

/// Reads Values, a JSON object of property names and values, into Container, an instance of
/// Type. Stops at the first fault with Error's path starting at the property's name; values
/// read before it stay set. OutSet, when given, receives each property set.
bool ImportProperties(const UStruct& Type, void* Container, const nlohmann::json& Values, const FImportContext& Context, FImportError& Error,
    const FPropertyImportOptions& Options = {}, std::vector<const FProperty*>* OutSet = nullptr);
