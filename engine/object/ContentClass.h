#pragma once

// Classes defined by content: each has a name, a parent class (native or content) and
// property values, and may set the properties of the default subobjects its parent's
// constructor creates, by name. They carry values only and override no native events.
//
//     { "name": "FastBullet", "parent": "Bullet",
//       "properties": { "MuzzleVelocityMin": 120000 },
//       "components": { "Collision": { "SphereRadius": 2 } } }
//
// A definition becomes a UClass, a child of its parent, with its own class default object:
// first the parent's defaults, then its own values. Instances start from that object's
// values after the native constructor has run. A class name is unique in the process: a
// name defined again with the same text gives the same class, with other text an error.

#include "object/ImportError.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <vector>

class UClass;

struct FContentClasses
{
    /// Defines the classes of Definitions, a JSON array, in any order of parents. Asset
    /// paths in their values are relative to AssetDirectory and load for the life of the
    /// process. On a fault no class of this call stays defined; Error's path starts at the
    /// array's element. OutCreated receives the classes the call created (not those it
    /// found defined already). No asset path may lead out of ContentRoot (AssetDirectory when empty).
    static bool Define(const nlohmann::json& Definitions, const std::filesystem::path& AssetDirectory, std::vector<UClass*>& OutCreated,
        FImportError& Error, const std::filesystem::path& ContentRoot = {});
    /// Takes back classes Define created, when the load they belong to fails.
    static void Undefine(const std::vector<UClass*>& Created);
};
