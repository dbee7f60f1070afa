#pragma once

// A JSON text parsed together with the line of every value, so that messages
// about a value can name its line.

#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>

class FJsonSource
{
public:
    /// Parses Text. On malformed JSON returns false with OutError (the parser's reason)
    /// and OutLine (1-based line of the fault).
    bool Parse(const std::string& Text, std::string& OutError, int& OutLine);

    /// The parsed document.
    const nlohmann::json& GetRoot() const { return Root; }
    /// 1-based line of the value at a JSON pointer ("/actors/0/properties/Speed"): the line of
    /// its key for an object member, of its first character otherwise; 0 when unknown.
    int LineOf(const std::string& Pointer) const;

    /// The pointer of an object member or array element below Parent.
    static std::string Child(const std::string& Parent, const std::string& Key);
    static std::string Child(const std::string& Parent, size_t Index);

private:
    nlohmann::json Root;
    std::unordered_map<std::string, int> Lines;
};
