#pragma once

// A fault found while reading a value from text (a level, an asset or class file, the
// arguments of a call): the message and the path to the value inside the text.

#include "core/CoreTypes.h"

#include <string>
#include <utility>
#include <vector>

/// One step into a value: a property, field or map key by name, or an array element by index.
struct FImportPathStep
{
    std::string Name; // the key; empty for an element
    int64 Index = -1; // the element; -1 for a key
    bool IsIndex() const { return Index >= 0; }
};

struct FImportError
{
    std::vector<FImportPathStep> Path; // outermost step first
    std::string Message;               // what is wrong with the innermost value

    FImportError() = default;
    /// A message at the value itself (the path is cleared).
    FImportError& operator=(std::string InMessage)
    {
        Message = std::move(InMessage);
        Path.clear();
        return *this;
    }
    /// Adds the step from the enclosing value to this one.
    void Prepend(std::string Name) { Path.insert(Path.begin(), FImportPathStep{std::move(Name), -1}); }
    void Prepend(size_t Index) { Path.insert(Path.begin(), FImportPathStep{std::string(), static_cast<int64>(Index)}); }
    bool IsSet() const { return !Message.empty(); }
    /// "element 2: Length: MESSAGE", the form of messages without a file.
    std::string ToString() const
    {
        std::string Out;
        for (const FImportPathStep& Step : Path)
        {
            Out += (Step.IsIndex() ? "element " + std::to_string(Step.Index) : Step.Name) + ": ";
        }
        return Out + Message;
    }
};
