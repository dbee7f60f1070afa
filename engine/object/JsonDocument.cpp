/*
 * Parses JSON text into a value and, beside it, a tree of line numbers of the same shape, so that
 * a fault found later at some path can be reported with its line. The nlohmann SAX parser reads
 * through FCountingIterator, which publishes how many characters it has passed. FLineRecorder
 * receives the parse events, turns that count into lines and grows both trees in step. LineOf then
 * walks the line tree along an import path.
 */
#include "object/JsonDocument.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

// Mirrors one JSON value: Elements has the same indices as the array and Members the same keys as
// the object, while both stay empty for a scalar. Line is 0 until a value has been placed.
struct FJsonDocument::FLineNode
{
    int Line = 0;
    std::vector<FLineNode> Elements;          // of an array
    std::map<std::string, FLineNode> Members; // of an object, by key
};

namespace
{
using FLineNode = FJsonDocument::FLineNode;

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
    // Points outside the iterator because the parser works on its own copies, and all of them must
    // report to the one counter that FLineRecorder reads.
    size_t* Consumed;
};

// Builds the document and its line tree from parse events.
class FLineRecorder
{
public:
    FLineRecorder(const std::string& Text, const size_t& InConsumed, nlohmann::json& InRoot, FLineNode& InLines)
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

    // The names and signatures from here to parse_error are those the nlohmann parser calls.
    // Returning true lets it go on, and false ends the parse.
    bool null() { return Add(nullptr); }
    bool boolean(bool Value) { return Add(Value); }
    bool number_integer(nlohmann::json::number_integer_t Value) { return Add(Value); }
    bool number_unsigned(nlohmann::json::number_unsigned_t Value) { return Add(Value); }
    bool number_float(nlohmann::json::number_float_t Value, const std::string&) { return Add(Value); }
    bool string(std::string& Value) { return Add(std::move(Value)); }
    // Binary values occur only in the library's binary formats, not in JSON text.
    bool binary(nlohmann::json::binary_t&) { return false; }
    bool start_object(size_t) { return Open(nlohmann::json::object()); }
    bool start_array(size_t) { return Open(nlohmann::json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& Key)
    {
        FFrame& Top = Stack.back();
        // Each value is placed before the next key is read, so Node already holds the earlier
        // keys. Without this test, {"a":1,"a":2} would silently keep the 2.
        if (Top.Node->contains(Key))
        {
            return Refuse("the key '" + Key + "' is given twice in one object");
        }
        Top.PendingKey = Key;
        // Taken now because the value may start on a later line, and a member is reported at its
        // key.
        Top.PendingKeyLine = CurrentLine();
        return true;
    }
    bool parse_error(size_t Position, const std::string&, const nlohmann::json::exception& Error)
    {
        if (ErrorMessage.empty())
        {
            // Position counts the characters read, so the last of them is at Position - 1.
            ErrorLine = LineAt(Position > 0 ? Position - 1 : 0);
            ErrorMessage = Error.what();
            bFromParser = true;
        }
        return false;
    }

    int ErrorLine = 0;
    std::string ErrorMessage;
    // Tells Parse whose message this is. ParserReason must not touch the recorder's own messages,
    // as a key containing ": " would be cut in two.
    bool bFromParser = false;

private:
    // An array or object still being read. Both pointers lead into the trees under construction,
    // so children are added in place.
    struct FFrame
    {
        nlohmann::json* Node;
        FLineNode* Lines;
        std::string PendingKey;
        int PendingKeyLine = 0;
    };

    // The last character read: the end of a string, literal or bracket, or the one
    // character the parser reads past a number, which is on the number's line.
    int CurrentLine() const { return LineAt(Consumed > 0 ? Consumed - 1 : 0); }

    bool Refuse(std::string Message)
    {
        ErrorLine = CurrentLine();
        ErrorMessage = std::move(Message);
        return false;
    }

    // Places a value under the open container (or as the root) with its line node.
    std::pair<nlohmann::json*, FLineNode*> Place(nlohmann::json Value)
    {
        // With no container open, the value is the top one of the document.
        if (Stack.empty())
        {
            Root = std::move(Value);
            Lines.Line = CurrentLine();
            return {&Root, &Lines};
        }
        FFrame& Top = Stack.back();
        if (Top.Node->is_array())
        {
            // Both pushes belong together, since LineOf relies on element N of the array having
            // its line at Elements[N].
            Top.Lines->Elements.push_back(FLineNode{CurrentLine(), {}, {}});
            Top.Node->push_back(std::move(Value));
            return {&Top.Node->back(), &Top.Lines->Elements.back()};
        }
        FLineNode& Member = Top.Lines->Members[Top.PendingKey];
        Member.Line = Top.PendingKeyLine;
        nlohmann::json& Slot = (*Top.Node)[Top.PendingKey];
        Slot = std::move(Value);
        return {&Slot, &Member};
    }

    bool Add(nlohmann::json Value)
    {
        Place(std::move(Value));
        return true;
    }

    bool Open(nlohmann::json Container)
    {
        // Tested before the new frame is pushed, so exactly MaxDepth containers may be open at
        // once. This also bounds the recursion when the line tree is destroyed.
        if (Stack.size() >= static_cast<size_t>(FJsonDocument::MaxDepth))
        {
            return Refuse("nesting deeper than " + std::to_string(FJsonDocument::MaxDepth) + " arrays and objects");
        }
        const auto [Node, LineNode] = Place(std::move(Container));
        // Only the top frame's children grow, so the pointers of open frames stay valid.
        Stack.push_back({Node, LineNode, std::string(), 0});
        return true;
    }

    bool Close()
    {
        Stack.pop_back();
        return true;
    }

    const size_t& Consumed;
    nlohmann::json& Root;
    FLineNode& Lines;
    std::vector<size_t> NewLines;
    std::vector<FFrame> Stack;
};

// "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." -> "syntax error ...".
std::string ParserReason(const std::string& What)
{
    // The search for ": " starts at the column number where there is one. A message without that
    // separator is returned whole.
    const size_t Column = What.find("column ");
    const size_t Colon = What.find(": ", Column == std::string::npos ? 0 : Column);
    return Colon == std::string::npos ? What : What.substr(Colon + 2);
}
} // namespace

// These are defined here because FLineNode is complete only in this file, and the owning pointer
// needs the full type to destroy it. The empty node lets LineOf answer 0 before any parse.
FJsonDocument::FJsonDocument() : Lines(std::make_unique<FLineNode>()) {}
FJsonDocument::~FJsonDocument() = default;
FJsonDocument::FJsonDocument(FJsonDocument&&) noexcept = default;
FJsonDocument& FJsonDocument::operator=(FJsonDocument&&) noexcept = default;

bool FJsonDocument::Parse(const std::string& Text, std::string& OutError, int& OutLine)
{
    // The old content goes first, so a failed parse does not leave the previous document behind.
    Root = nlohmann::json();
    Lines = std::make_unique<FLineNode>();
    // The parser would take a NUL for the end of the text; no JSON text holds one.
    if (const size_t Nul = Text.find('\0'); Nul != std::string::npos)
    {
        OutError = "a NUL byte in the text";
        OutLine = 1 + static_cast<int>(std::count(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(Nul), '\n'));
        return false;
    }
    // The recorder and both iterators refer to this counter, so it must outlive them.
    size_t Consumed = 0;
    FLineRecorder Recorder(Text, Consumed, Root, *Lines);
    const char* Begin = Text.data();
    const FCountingIterator First(Begin, Begin, &Consumed);
    const FCountingIterator Last(Begin, Begin + Text.size(), &Consumed);
    if (!nlohmann::json::sax_parse(First, Last, &Recorder))
    {
        OutError = Recorder.bFromParser ? ParserReason(Recorder.ErrorMessage) : Recorder.ErrorMessage;
        OutLine = Recorder.ErrorLine;
        // The recorder writes straight into Root and Lines, so a failure part way leaves
        // half-built trees to discard.
        Root = nlohmann::json();
        Lines = std::make_unique<FLineNode>();
        return false;
    }
    return true;
}

bool FJsonDocument::ParseFile(const std::string& Path, std::string& OutError, int& OutLine)
{
    std::ifstream File(Path, std::ios::binary);
    std::ostringstream Text;
    if (!File || !(Text << File.rdbuf()) || File.bad())
    {
        OutError = "cannot read the file";
        OutLine = 0;
        return false;
    }
    return Parse(Text.str(), OutError, OutLine);
}

// Goes as deep as the path and the tree agree and gives the line of the last value reached. A path
// to a member that is not in the text thus gives the line of the object that lacks it, and an
// empty path the line of the top value.
int FJsonDocument::LineOf(const std::vector<FImportPathStep>& Path) const
{
    const FLineNode* Node = Lines.get();
    for (const FImportPathStep& Step : Path)
    {
        const FLineNode* Next = nullptr;
        if (Step.IsIndex() && static_cast<size_t>(Step.Index) < Node->Elements.size())
        {
            Next = &Node->Elements[static_cast<size_t>(Step.Index)];
        }
        else if (!Step.IsIndex())
        {
            const auto Found = Node->Members.find(Step.Name);
            Next = Found == Node->Members.end() ? nullptr : &Found->second;
        }
        if (!Next)
        {
            break;
        }
        Node = Next;
    }
    return Node->Line;
}
