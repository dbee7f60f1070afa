#pragma once

// A JSON text parsed whole, with the line of every value, so that messages about a value
// can name its line. Level, class, asset and argument texts all pass through it.
//
// Refused besides malformed JSON: nesting deeper than MaxDepth, a NUL byte anywhere in the
// text, and a key given twice in one object. Lines are kept in a tree beside the document,
// so memory grows with the size of the text, not with its depth.

#include "object/ImportError.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

class FJsonDocument
{
public:
    /// Deepest nesting of arrays and objects accepted.
    static constexpr int32 MaxDepth = 256;

    FJsonDocument();
    ~FJsonDocument();
    FJsonDocument(FJsonDocument&&) noexcept;
    FJsonDocument& operator=(FJsonDocument&&) noexcept;

    /// Parses Text. On a fault returns false with OutError (the reason) and OutLine (1-based
    /// line of the fault, 0 when unknown), and the document is empty.
    bool Parse(const std::string& Text, std::string& OutError, int& OutLine);
    /// Reads and parses the file at Path; OutError says "cannot read" when it cannot be read.
    bool ParseFile(const std::string& Path, std::string& OutError, int& OutLine);

    /// The parsed document.
    const nlohmann::json& GetRoot() const { return Root; }
    /// 1-based line of the value at Path from the root: the line of its key for an object
    /// member, of its first character otherwise. Where the path leaves the document, the line
    /// of the deepest value it reached; 0 for an empty document.
    int LineOf(const std::vector<FImportPathStep>& Path) const;

    struct FLineNode;

private:
    nlohmann::json Root;
    std::unique_ptr<FLineNode> Lines;
};
