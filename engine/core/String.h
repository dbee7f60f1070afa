/*
 * Holds text in a std::string and adds formatting, comparison, search and slicing on top. Methods
 * that derive a text return a new string, while Empty, += and AppendChar change this one in place.
 * Case handling depends on the call: ==, != and the search methods ignore case by default, whereas
 * Equals respects it unless told otherwise.
 */
#pragma once

// Text string with the engine's interface. Equality ignores case, as in the engine.

#include "core/Array.h"
#include "core/CoreTypes.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace ESearchCase
{
enum Type
{
    CaseSensitive,
    IgnoreCase,
};
} // namespace ESearchCase

class FString
{
public:
    FString() = default;
    // A null pointer becomes an empty text. The conversion is implicit, so literals can be passed
    // wherever an FString is expected.
    FString(const char* Text) : Data(Text ? Text : "") {}
    FString(std::string Text) : Data(std::move(Text)) {}
    FString(std::string_view Text) : Data(Text) {}

    /// Builds a string from a printf format.
    [[gnu::format(printf, 1, 2)]] static FString Printf(const char* Format, ...);
    /// As Printf, with the arguments in a va_list.
    [[gnu::format(printf, 1, 0)]] static FString PrintfV(const char* Format, va_list Args);
    static FString FromInt(int32 Value) { return FString(std::to_string(Value)); }
    /// The shortest text that reads back as Value, always with a decimal point.
    static FString SanitizeFloat(double Value);

    // Gives the null-terminated text that a printf %s needs; the pointer holds until the string is
    // changed or destroyed.
    const char* operator*() const { return Data.c_str(); }
    int32 Len() const { return static_cast<int32>(Data.size()); }
    bool IsEmpty() const { return Data.empty(); }
    void Empty() { Data.clear(); }

    bool Equals(const FString& Other, ESearchCase::Type Case = ESearchCase::CaseSensitive) const;
    bool operator==(const FString& Other) const { return Equals(Other, ESearchCase::IgnoreCase); }
    bool operator!=(const FString& Other) const { return !(*this == Other); }
    // Orders by raw bytes, case included, so "B" sorts before "a".
    bool operator<(const FString& Other) const { return Data < Other.Data; }

    FString operator+(const FString& Other) const { return FString(Data + Other.Data); }
    FString& operator+=(const FString& Other)
    {
        Data += Other.Data;
        return *this;
    }
    // Lets a literal stand on the left of +, where the member operator cannot apply.
    friend FString operator+(const char* Left, const FString& Right) { return FString(Left) + Right; }
    FString& AppendChar(char C)
    {
        Data.push_back(C);
        return *this;
    }

    bool Contains(const FString& Sub, ESearchCase::Type Case = ESearchCase::IgnoreCase) const { return Find(Sub, Case) != INDEX_NONE; }
    // Returns the byte index of the first match, or INDEX_NONE; an empty Sub matches at 0.
    int32 Find(const FString& Sub, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
    bool StartsWith(const FString& Prefix, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
    bool EndsWith(const FString& Suffix, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
    FString Left(int32 Count) const;
    FString Right(int32 Count) const;
    // The default Count is the largest int32 and means the rest of the text. A Start past the end
    // gives an empty string.
    FString Mid(int32 Start, int32 Count = 0x7fffffff) const;
    FString ToUpper() const;
    FString ToLower() const;
    FString Replace(const FString& From, const FString& To) const;
    // Either output may be null if that side is not wanted; both keep their contents when the
    // result is false, as for an empty or absent separator.
    bool Split(const FString& Separator, FString* OutLeft, FString* OutRight) const;
    // Replaces the contents of Out and returns the number of pieces; empty pieces are dropped
    // unless bCullEmpty is false.
    int32 ParseIntoArray(TArray<FString>& Out, const char* Separator, bool bCullEmpty = true) const;

    /// The underlying text.
    const std::string& ToStdString() const { return Data; }

private:
    std::string Data;
};
