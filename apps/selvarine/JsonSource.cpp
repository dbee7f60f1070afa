/*
 * Parses a JSON text once through nlohmann's event interface and builds two things side by side:
 * the document and a map from JSON pointer to line. Parse feeds the parser counting iterators,
 * which write the number of characters read into one shared counter; the recorder reads that
 * counter to find the line of a key or element. The recorder keeps a stack of the open containers
 * with their pointers, so that a new value knows where it belongs. A failed parse leaves a null
 * document and no lines.
 */
#include "JsonSource.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace
{
// Reads characters and publishes how many were read, so that parse events know
// where in the text they are.
class FCountingIterator
{
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // The parser copies and moves iterators, so the count lives outside them, and Begin stays put
    // to make Current - Begin an absolute offset.
    FCountingIterator(const char* InBegin, const char* InCurrent, size_t* InConsumed) : Begin(InBegin), Current(InCurrent), Consumed(InConsumed) {}

    reference operator*() const { return *Current; }
    FCountingIterator& operator++()
    {
        ++Current;
        *Consumed = static_cast<size_t>(Current - Begin);
        return *this;
    }
    FCountingIterator operator++(int)
    {
        FCountingIterator Before = *this;
        ++*this;
        return Before;
    }
    bool operator==(const FCountingIterator& Other) const { return Current == Other.Current; }

private:
    const char* Begin;
    const char* Current;
    size_t* Consumed;
};

// Builds the document from parse events and records the line of each value.
class FLineRecorder
{
public:
    FLineRecorder(const std::string& Text, const size_t& InConsumed, nlohmann::json& InRoot, std::unordered_map<std::string, int>& InLines)
        : Consumed(InConsumed), Root(InRoot), Lines(InLines)
    {
        for (size_t Index = 0; Index < Text.size(); ++Index)
        {
            if (Text[Index] == '\n')
            {
                NewLines.push_back(Index);
            }
        }
    }

    /// 1-based line of the character at Offset.
    int LineAt(size_t Offset) const { return 1 + static_cast<int>(std::lower_bound(NewLines.begin(), NewLines.end(), Offset) - NewLines.begin()); }

    bool null() { return Add(nullptr) != nullptr; }
    bool boolean(bool Value) { return Add(Value) != nullptr; }
    bool number_integer(nlohmann::json::number_integer_t Value) { return Add(Value) != nullptr; }
    bool number_unsigned(nlohmann::json::number_unsigned_t Value) { return Add(Value) != nullptr; }
    bool number_float(nlohmann::json::number_float_t Value, const std::string&) { return Add(Value) != nullptr; }
    bool string(std::string& Value) { return Add(std::move(Value)) != nullptr; }
    // Returning false ends the parse; JSON text has no binary values, so it does not raise this
    // event.
    bool binary(nlohmann::json::binary_t&) { return false; }
    bool start_object(size_t) { return Open(nlohmann::json::object()); }
    bool start_array(size_t) { return Open(nlohmann::json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& Key)
    {
        FFrame& Top = Stack.back();
        Top.PendingKey = Key;
        // A member gets the line of its key, which is why Add records no line for object members.
        Lines[FJsonSource::Child(Top.Path, Key)] = CurrentLine();
        return true;
    }
    bool parse_error(size_t Position, const std::string&, const nlohmann::json::exception& Error)
    {
        // Position counts characters from 1. At an unexpected end it is one past the text, which
        // still gives the last line.
        ErrorLine = LineAt(Position > 0 ? Position - 1 : 0);
        ErrorMessage = Error.what();
        return false;
    }

    int ErrorLine = 0;
    std::string ErrorMessage;

private:
    struct FFrame
    {
        // Points into Root. It stays valid because only the innermost open container grows, so an
        // array cannot reallocate while one of its elements is still open.
        nlohmann::json* Node;
        std::string Path;
        std::string PendingKey;
    };

    // The last character read: the end of a string, literal or bracket, or the one
    // character the parser reads past a number, which is on the number's line.
    int CurrentLine() const { return LineAt(Consumed > 0 ? Consumed - 1 : 0); }

    nlohmann::json* Add(nlohmann::json Value)
    {
        if (Stack.empty())
        {
            Root = std::move(Value);
            Lines[""] = CurrentLine();
            return &Root;
        }
        FFrame& Top = Stack.back();
        if (Top.Node->is_array())
        {
            Lines[FJsonSource::Child(Top.Path, Top.Node->size())] = CurrentLine();
            Top.Node->push_back(std::move(Value));
            return &Top.Node->back();
        }
        nlohmann::json& Slot = (*Top.Node)[Top.PendingKey];
        Slot = std::move(Value);
        return &Slot;
    }

    bool Open(nlohmann::json Container)
    {
        std::string Path;
        if (!Stack.empty())
        {
            const FFrame& Top = Stack.back();
            // Taken before Add, while the array's size is still the index of the new element: with
            // two elements present the path ends in /2, the same pointer Add records.
            Path = Top.Node->is_array() ? FJsonSource::Child(Top.Path, Top.Node->size()) : FJsonSource::Child(Top.Path, Top.PendingKey);
        }
        nlohmann::json* Node = Add(std::move(Container));
        Stack.push_back({Node, std::move(Path), std::string()});
        return true;
    }

    bool Close()
    {
        Stack.pop_back();
        return true;
    }

    const size_t& Consumed;
    nlohmann::json& Root;
    std::unordered_map<std::string, int>& Lines;
    std::vector<size_t> NewLines;
    std::vector<FFrame> Stack;
};

// "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." -> "syntax error ...".
std::string ParserReason(const std::string& What)
{
    const size_t Column = What.find("column ");
    const size_t Colon = What.find(": ", Column == std::string::npos ? 0 : Column);
    return Colon == std::string::npos ? What : What.substr(Colon + 2);
}
} // namespace

bool FJsonSource::Parse(const std::string& Text, std::string& OutError, int& OutLine)
{
    Root = nlohmann::json();
    Lines.clear();
    size_t Consumed = 0;
    FLineRecorder Recorder(Text, Consumed, Root, Lines);
    const char* Begin = Text.data();
    const FCountingIterator First(Begin, Begin, &Consumed);
    const FCountingIterator Last(Begin, Begin + Text.size(), &Consumed);
    if (!nlohmann::json::sax_parse(First, Last, &Recorder))
    {
        OutError = ParserReason(Recorder.ErrorMessage);
        OutLine = Recorder.ErrorLine;
        Root = nlohmann::json();
        Lines.clear();
        return false;
    }
    return true;
}

int FJsonSource::LineOf(const std::string& Pointer) const
{
    const auto Found = Lines.find(Pointer);
    return Found == Lines.end() ? 0 : Found->second;
}

std::string FJsonSource::Child(const std::string& Parent, const std::string& Key)
{
    std::string Out = Parent + "/";
    for (const char C : Key)
    {
        // These are the escapes of JSON pointers, made character by character so that the ~ of an
        // escape is not escaped again: the key a/b~c below the root becomes /a~1b~0c.
        if (C == '~')
        {
            Out += "~0";
        }
        else if (C == '/')
        {
            Out += "~1";
        }
        else
        {
            Out += C;
        }
    }
    return Out;
}

std::string FJsonSource::Child(const std::string& Parent, size_t Index)
{
    return Parent + "/" + std::to_string(Index);
}
