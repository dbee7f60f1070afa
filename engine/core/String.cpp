/*
 * Implements the text operations over a std::string of bytes, so lengths and positions count
 * bytes. Equals and Find compare through SameChar, which takes bytes as they are or folds both to
 * lower case, and the prefix, suffix and split operations build on these and on the slicing
 * methods. Slicing clamps its arguments to the text instead of failing. Replace and ParseIntoArray
 * search the bytes directly and so respect case.
 */
#include "core/String.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace
{
// tolower is undefined for negative values other than EOF, and a plain char above 0x7F may be
// negative, hence the cast to unsigned char.
char Lower(char C)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
}

bool SameChar(char A, char B, ESearchCase::Type Case)
{
    return Case == ESearchCase::CaseSensitive ? A == B : Lower(A) == Lower(B);
}
} // namespace

FString FString::SanitizeFloat(double Value)
{
    char Buffer[64];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    std::string Text(Buffer, Result.ptr);
    // to_chars writes 3.0 as "3", which becomes "3.0". Text that already has a point or an
    // exponent stays as it is, and so do "inf" and "nan", which the letter n catches.
    if (Text.find_first_of(".eEn") == std::string::npos)
    {
        Text += ".0";
    }
    return FString(std::move(Text));
}

bool FString::Equals(const FString& Other, ESearchCase::Type Case) const
{
    // Folding maps one byte to one byte, so texts of different length differ in either mode.
    if (Data.size() != Other.Data.size())
    {
        return false;
    }
    for (size_t Index = 0; Index < Data.size(); ++Index)
    {
        if (!SameChar(Data[Index], Other.Data[Index], Case))
        {
            return false;
        }
    }
    return true;
}

int32 FString::Find(const FString& Sub, ESearchCase::Type Case) const
{
    const auto It = std::search(Data.begin(), Data.end(), Sub.Data.begin(), Sub.Data.end(), [Case](char A, char B) { return SameChar(A, B, Case); });
    // search also returns the end when both texts are empty; testing Sub makes an empty Sub match
    // at 0 in that case too.
    return It == Data.end() && !Sub.Data.empty() ? INDEX_NONE : static_cast<int32>(It - Data.begin());
}

bool FString::StartsWith(const FString& Prefix, ESearchCase::Type Case) const
{
    return Prefix.Len() <= Len() && Left(Prefix.Len()).Equals(Prefix, Case);
}

bool FString::EndsWith(const FString& Suffix, ESearchCase::Type Case) const
{
    return Suffix.Len() <= Len() && Right(Suffix.Len()).Equals(Suffix, Case);
}

FString FString::Left(int32 Count) const
{
    return FString(Data.substr(0, static_cast<size_t>(std::clamp(Count, 0, Len()))));
}

FString FString::Right(int32 Count) const
{
    const int32 Clamped = std::clamp(Count, 0, Len());
    return FString(Data.substr(static_cast<size_t>(Len() - Clamped)));
}

FString FString::Mid(int32 Start, int32 Count) const
{
    const int32 First = std::clamp(Start, 0, Len());
    const int32 Available = Len() - First;
    // Count is cut to what remains after First: on "abcde", Mid(2) has 3 bytes available and
    // returns "cde".
    return FString(Data.substr(static_cast<size_t>(First), static_cast<size_t>(std::clamp(Count, 0, Available))));
}

FString FString::ToUpper() const
{
    std::string Out = Data;
    std::transform(Out.begin(), Out.end(), Out.begin(), [](char C) { return static_cast<char>(std::toupper(static_cast<unsigned char>(C))); });
    return FString(std::move(Out));
}

FString FString::ToLower() const
{
    std::string Out = Data;
    std::transform(Out.begin(), Out.end(), Out.begin(), Lower);
    return FString(std::move(Out));
}

FString FString::Replace(const FString& From, const FString& To) const
{
    // An empty From would be found at Pos again and again without moving it, so the loop below
    // would not end.
    if (From.IsEmpty())
    {
        return *this;
    }
    std::string Out;
    size_t Pos = 0;
    while (true)
    {
        const size_t Next = Data.find(From.Data, Pos);
        if (Next == std::string::npos)
        {
            Out.append(Data, Pos, std::string::npos);
            break;
        }
        Out.append(Data, Pos, Next - Pos);
        Out += To.Data;
        // The search resumes after the match in the source, so text inserted from To is not
        // searched again: replacing "a" with "aa" in "aba" gives "aabaa".
        Pos = Next + From.Data.size();
    }
    return FString(std::move(Out));
}

bool FString::Split(const FString& Separator, FString* OutLeft, FString* OutRight) const
{
    // The first match decides: "a=b=c" split at "=" gives "a" and "b=c".
    const int32 Index = Find(Separator, ESearchCase::CaseSensitive);
    if (Index == INDEX_NONE || Separator.IsEmpty())
    {
        return false;
    }
    if (OutLeft)
    {
        *OutLeft = Left(Index);
    }
    if (OutRight)
    {
        *OutRight = Mid(Index + Separator.Len());
    }
    return true;
}

int32 FString::ParseIntoArray(TArray<FString>& Out, const char* Separator, bool bCullEmpty) const
{
    Out.Reset();
    const std::string Sep = Separator ? Separator : "";
    // With no separator the whole text is the single element, even if it is empty and bCullEmpty
    // is set.
    if (Sep.empty())
    {
        Out.Add(*this);
        return Out.Num();
    }
    size_t Pos = 0;
    while (true)
    {
        const size_t Next = Data.find(Sep, Pos);
        const std::string Piece = Data.substr(Pos, Next == std::string::npos ? std::string::npos : Next - Pos);
        // For "a,,b" and ",", culling yields "a" and "b"; without it the empty middle piece is
        // kept. Likewise an empty text yields no piece or one empty piece.
        if (!bCullEmpty || !Piece.empty())
        {
            Out.Add(FString(Piece));
        }
        if (Next == std::string::npos)
        {
            break;
        }
        Pos = Next + Sep.size();
    }
    return Out.Num();
}

FString FString::Printf(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    FString Out = PrintfV(Format, Args);
    va_end(Args);
    return Out;
}

FString FString::PrintfV(const char* Format, va_list Args)
{
    va_list Measure;
    // vsnprintf consumes the list it is given, so the measuring pass uses a copy and leaves Args
    // for the writing pass.
    va_copy(Measure, Args);
    const int Size = std::vsnprintf(nullptr, 0, Format, Measure);
    va_end(Measure);
    // A negative size reports a formatting error and zero means empty text; both give an empty
    // string.
    if (Size <= 0)
    {
        return FString();
    }
    std::string Out(static_cast<size_t>(Size), '\0');
    // Size leaves out the terminator. The extra byte is the string's own terminating slot, which
    // receives another null.
    std::vsnprintf(Out.data(), Out.size() + 1, Format, Args);
    return FString(std::move(Out));
}
