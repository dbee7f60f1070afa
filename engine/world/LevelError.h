#pragma once

// A fault in a level, class or asset file (or in the arguments of a script call), with where it is.

#include <cstdio>
#include <string>

struct FLevelError
{
    std::string File;      // the file the fault is in; empty for the level file itself
    std::string Message;   // what is wrong
    std::string Actor;     // name of the actor concerned, or empty
    std::string Component; // name of the component concerned, or empty
    std::string Property;  // property, parameter or key concerned, or empty
    int Line = 0;          // 1-based line in the file, or 0 when unknown

    /// Text with control characters shown as \xHH, so that no raw control byte reaches a terminal.
    static std::string Printable(const std::string& Text)
    {
        std::string Out;
        for (const char Character : Text)
        {
            const unsigned char Byte = static_cast<unsigned char>(Character);
            if (Byte < 0x20 || Byte == 0x7f)
            {
                char Escaped[8];
                std::snprintf(Escaped, sizeof(Escaped), "\\x%02x", Byte);
                Out += Escaped;
            }
            else
            {
                Out += Character;
            }
        }
        return Out;
    }

    /// "FILE:LINE: actor 'A', component 'C', property 'P': MESSAGE", leaving out what is unknown;
    /// FILE is File, or LevelFile when File is empty.
    std::string Format(const std::string& LevelFile) const
    {
        std::string Out = Printable(File.empty() ? LevelFile : File);
        if (Line > 0)
        {
            Out += ":" + std::to_string(Line);
        }
        Out += ": ";
        std::string Where;
        const auto AddPart = [&Where](const char* Kind, const std::string& Name) {
            if (!Name.empty())
            {
                Where += (Where.empty() ? "" : ", ") + std::string(Kind) + " '" + Printable(Name) + "'";
            }
        };
        AddPart("actor", Actor);
        AddPart("component", Component);
        AddPart("property", Property);
        if (!Where.empty())
        {
            Out += Where + ": ";
        }
        return Out + Printable(Message);
    }
};
