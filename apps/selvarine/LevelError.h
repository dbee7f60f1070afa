#pragma once

// A fault in a level file (or in the arguments of a script call), with where it is.

#include <string>

struct FLevelError
{
    std::string Message;   // what is wrong
    std::string Actor;     // name of the actor concerned, or empty
    std::string Component; // name of the component concerned, or empty
    std::string Property;  // property, parameter or key concerned, or empty
    int Line = 0;          // 1-based line in the file, or 0 when unknown

    /// "FILE:LINE: actor 'A', component 'C', property 'P': MESSAGE", leaving out what is unknown.
    std::string Format(const std::string& File) const
    {
        std::string Out = File;
        if (Line > 0)
        {
            Out += ":" + std::to_string(Line);
        }
        Out += ": ";
        std::string Where;
        const auto AddPart = [&Where](const char* Kind, const std::string& Name) {
            if (!Name.empty())
            {
                Where += (Where.empty() ? "" : ", ") + std::string(Kind) + " '" + Name + "'";
            }
        };
        AddPart("actor", Actor);
        AddPart("component", Component);
        AddPart("property", Property);
        if (!Where.empty())
        {
            Out += Where + ": ";
        }
        return Out + Message;
    }
};
