// The parser every level, class, asset and argument text passes through: lines found from
// a structured path, and the texts it refuses (deep nesting, a NUL byte, a repeated key).

#include "object/JsonDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Returning the braced list converts it to the vector, so each call below can spell out its path
// inline.
std::vector<FImportPathStep> PathOf(std::initializer_list<FImportPathStep> Steps)
{
    return Steps;
}

// A step by name carries index -1, which no array element can have, and so differs from the steps
// Element builds.
FImportPathStep Key(const char* Name)
{
    return FImportPathStep{Name, -1};
}

FImportPathStep Element(int64 Index)
{
    return FImportPathStep{std::string(), Index};
}
} // namespace

TEST(JsonDocumentTest, LinesFollowTheDeepestStepThePathReaches)
{
    // Each row of the literal ends in a newline, so counting its rows from 1 gives the expected
    // lines.
    const std::string Text = "{\n"
                             "  \"actors\": [\n"
                             "    { \"name\": \"A\" },\n"
                             "    { \"name\": \"B\",\n"
                             "      \"properties\": { \"Speed\": 3 } }\n"
                             "  ]\n"
                             "}\n";
    FJsonDocument Document;
    std::string Error;
    int Line = 0;
    ASSERT_TRUE(Document.Parse(Text, Error, Line)) << Error;
    EXPECT_EQ(Document.LineOf({}), 1);
    EXPECT_EQ(Document.LineOf(PathOf({Key("actors")})), 2);
    EXPECT_EQ(Document.LineOf(PathOf({Key("actors"), Element(0), Key("name")})), 3);
    EXPECT_EQ(Document.LineOf(PathOf({Key("actors"), Element(1), Key("properties"), Key("Speed")})), 5);
    // Steps that leave the document stop at the deepest value reached.
    EXPECT_EQ(Document.LineOf(PathOf({Key("actors"), Element(1), Key("properties"), Key("Speed"), Element(4)})), 5);
    EXPECT_EQ(Document.LineOf(PathOf({Key("actors"), Element(9)})), 2);
}

TEST(JsonDocumentTest, HostileTextsAreRefusedWithTheirLine)
{
    struct FCase
    {
        std::string Text;
        const char* Fragment;
        int Line;
    };
    // One level past the limit, with the brackets balanced so that depth is the sole ground for
    // refusal.
    const std::string Deep = std::string(static_cast<size_t>(FJsonDocument::MaxDepth) + 1, '[') + std::string(FJsonDocument::MaxDepth + 1, ']');
    const FCase Cases[] = {
        {Deep, "nesting deeper than 256", 1},
        // 100,000 brackets are refused at the limit, long before the end of the text.
        {std::string(100000, '['), "nesting deeper than 256", 1},
        {std::string("{\"actors\":[]}") + '\0' + "garbage", "NUL byte", 1},
        {std::string("{\n\"actors\":\n[]}\n") + '\0', "NUL byte", 4},
        {"{\"class\": \"Actor\",\n \"class\": \"OceanManager\"}", "the key 'class' is given twice", 2},
        {"{\"a\": {\"b\": 1, \"b\": 2}}", "the key 'b' is given twice", 1},
        {"{\"a\": 1,}", "syntax error", 1},
    };
    for (const FCase& Case : Cases)
    {
        // The trace is cut to 40 characters because one case is 100,000 long.
        SCOPED_TRACE(Case.Text.substr(0, 40));
        FJsonDocument Document;
        std::string Error;
        int Line = 0;
        EXPECT_FALSE(Document.Parse(Case.Text, Error, Line));
        EXPECT_NE(Error.find(Case.Fragment), std::string::npos) << Error;
        EXPECT_EQ(Line, Case.Line);
        // A refused text must leave no partly built tree behind.
        EXPECT_TRUE(Document.GetRoot().is_null());
    }
}

TEST(JsonDocumentTest, NestingAtTheLimitAndRepeatedKeysInDifferentObjectsAreAccepted)
{
    const std::string AtLimit = std::string(FJsonDocument::MaxDepth, '[') + std::string(FJsonDocument::MaxDepth, ']');
    FJsonDocument Document;
    std::string Error;
    int Line = 0;
    EXPECT_TRUE(Document.Parse(AtLimit, Error, Line)) << Error;
    // The last object closes inner, with a name of its own, before giving name itself, so the keys
    // seen have to be tracked per object.
    EXPECT_TRUE(Document.Parse(R"([{"name": 1}, {"name": 2}, {"inner": {"name": 3}, "name": 4}])", Error, Line)) << Error;
    EXPECT_EQ(Document.GetRoot()[2]["name"], 4);
}
