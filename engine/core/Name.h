#pragma once

// Interned name compared without case, with an optional number suffix ("Bullet_3").

#include "core/CoreTypes.h"
#include "core/String.h"

#include <functional>
#include <string_view>

/// The empty name.
enum EName
{
    NAME_None = 0,
};

class FName
{
public:
    FName() = default;
    FName(EName) {}
    /// Interns Text; a trailing "_<digits>" without a leading zero becomes the number.
    FName(const char* Text);
    FName(const FString& Text) : FName(*Text) {}
    /// A name with an explicit number; number 0 means none, N means the suffix "_(N-1)".
    FName(const char* Base, int32 InNumber);

    bool IsNone() const { return ComparisonIndex == 0 && Number == 0; }
    /// The text with its number suffix.
    FString ToString() const;
    /// The base text without the number.
    FString GetPlainNameString() const;
    /// Number as stored: 0 without a suffix, otherwise suffix + 1.
    int32 GetNumber() const { return Number; }
    void SetNumber(int32 InNumber) { Number = InNumber; }

    bool operator==(const FName& Other) const { return ComparisonIndex == Other.ComparisonIndex && Number == Other.Number; }
    bool operator!=(const FName& Other) const { return !(*this == Other); }
    bool operator==(EName) const { return IsNone(); }
    /// Stable order for sorting; not alphabetical.
    bool operator<(const FName& Other) const
    {
        return ComparisonIndex != Other.ComparisonIndex ? ComparisonIndex < Other.ComparisonIndex : Number < Other.Number;
    }
    /// Index of the case-folded text in the name table.
    uint32 GetComparisonIndex() const { return ComparisonIndex; }

private:
    void Init(std::string_view Base, int32 InNumber);

    uint32 ComparisonIndex = 0;
    uint32 DisplayIndex = 0;
    int32 Number = 0;
};

template <>
struct std::hash<FName>
{
    size_t operator()(const FName& Name) const noexcept
    {
        return (static_cast<size_t>(Name.GetComparisonIndex()) << 20) ^ static_cast<size_t>(Name.GetNumber());
    }
};
