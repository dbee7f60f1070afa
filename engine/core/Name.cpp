/*
 * Interns name text in one process-wide table under a mutex, so a name carries just two indices
 * and a number. The constructors reduce their input to a base text and a number, and Init turns
 * the base into a display index for the exact spelling and a comparison index shared by spellings
 * that differ only in case. ToString reverses this: it reads the text through the display index
 * and appends the number less one.
 */
#include "core/Name.h"

#include <cctype>
#include <charconv>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Entry 0 is the empty name. Display texts keep the first spelling seen for each
// case-folded text, so a name reads back the way it was first written.
struct FNameTable
{
    std::mutex Lock;
    std::vector<std::string> Texts{std::string()};
    std::unordered_map<std::string, uint32> ByExactText{{std::string(), 0}};
    std::unordered_map<std::string, uint32> ByFoldedText{{std::string(), 0}};
};

// The table is built on first use, so names constructed during static initialization elsewhere
// find it ready.
FNameTable& Table()
{
    static FNameTable Instance;
    return Instance;
}

std::string Fold(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out)
    {
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    }
    return Out;
}
} // namespace

FName::FName(const char* Text)
{
    std::string_view View = Text ? std::string_view(Text) : std::string_view();
    if (View == "None")
    {
        View = std::string_view();
    }
    // Split a trailing "_<digits>" without a leading zero into the number.
    const size_t Underscore = View.rfind('_');
    if (Underscore != std::string_view::npos && Underscore + 1 < View.size() && Underscore > 0)
    {
        const std::string_view Digits = View.substr(Underscore + 1);
        // Nine digits at most keep Value + 1 within int32. "Bullet_3" becomes "Bullet" with number
        // 4 and "Bullet_0" gets number 1, while "Bullet_03" stays whole because ToString could not
        // restore its leading zero.
        bool bAllDigits = Digits.size() <= 9 && (Digits.size() == 1 || Digits[0] != '0');
        for (char C : Digits)
        {
            bAllDigits = bAllDigits && std::isdigit(static_cast<unsigned char>(C));
        }
        int32 Value = 0;
        if (bAllDigits && std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value).ec == std::errc())
        {
            Init(View.substr(0, Underscore), Value + 1);
            return;
        }
    }
    Init(View, 0);
}

FName::FName(const char* Base, int32 InNumber)
{
    Init(Base ? std::string_view(Base) : std::string_view(), InNumber);
}

void FName::Init(std::string_view Base, int32 InNumber)
{
    FNameTable& Names = Table();
    std::lock_guard Guard(Names.Lock);
    const std::string Exact(Base);
    auto Found = Names.ByExactText.find(Exact);
    if (Found == Names.ByExactText.end())
    {
        Names.Texts.push_back(Exact);
        Found = Names.ByExactText.emplace(Exact, static_cast<uint32>(Names.Texts.size() - 1)).first;
    }
    DisplayIndex = Found->second;
    // emplace keeps an existing entry, so the first spelling supplies the comparison index. If
    // "Foo" took index 1, a following "foo" gets display index 2 but comparison index 1, and the
    // two names compare equal.
    ComparisonIndex = Names.ByFoldedText.emplace(Fold(Base), DisplayIndex).first->second;
    Number = InNumber;
}

FString FName::GetPlainNameString() const
{
    FNameTable& Names = Table();
    // An Init on another thread may reallocate Texts, so the text is copied while the lock is
    // held.
    std::lock_guard Guard(Names.Lock);
    return FString(Names.Texts[DisplayIndex]);
}

FString FName::ToString() const
{
    if (IsNone())
    {
        return FString("None");
    }
    FString Plain = GetPlainNameString();
    if (Number == 0)
    {
        return Plain;
    }
    return Plain + FString("_") + FString::FromInt(Number - 1);
}
