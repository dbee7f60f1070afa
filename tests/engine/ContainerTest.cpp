/*
 * Pins down the behaviour that callers of the array, name and string types rely on: which removals
 * keep order, when memory is given back, how a bad index fails and where letter case counts. Each
 * test builds its own values, so none depends on another having run.
 */
#include "core/Array.h"
#include "core/Name.h"
#include "core/String.h"

#include <gtest/gtest.h>

TEST(ArrayTest, RemovalKeepsOrderOrSwapsLast)
{
    TArray<int32> Ordered{1, 2, 3, 4, 5};
    Ordered.RemoveAt(1);
    EXPECT_EQ(Ordered, (TArray<int32>{1, 3, 4, 5}));

    TArray<int32> Swapped{1, 2, 3, 4, 5};
    // The last element, 5, fills the hole at index 1, so nothing else shifts but the order is
    // lost.
    Swapped.RemoveAtSwap(1);
    EXPECT_EQ(Swapped, (TArray<int32>{1, 5, 3, 4}));
    Swapped.RemoveAtSwap(3); // the last element: nothing to move
    EXPECT_EQ(Swapped, (TArray<int32>{1, 5, 3}));

    TArray<int32> Repeated{7, 1, 7, 2};
    EXPECT_EQ(Repeated.Remove(7), 2);
    EXPECT_EQ(Repeated, (TArray<int32>{1, 2}));
}

TEST(ArrayTest, SetNumValueInitialisesAndEmptyReleasesMemory)
{
    TArray<float> Values;
    Values.SetNum(3);
    EXPECT_EQ(Values, (TArray<float>{0.f, 0.f, 0.f}));
    EXPECT_TRUE(Values.IsValidIndex(2));
    EXPECT_FALSE(Values.IsValidIndex(3));
    EXPECT_FALSE(Values.IsValidIndex(-1));

    Values.Reset();
    EXPECT_GE(Values.Max(), 3); // Reset keeps the memory
    Values.Add(1.f);
    Values.Empty();
    EXPECT_EQ(Values.Num(), 0);
    EXPECT_EQ(Values.Max(), 0);
}

TEST(ArrayTest, OutOfRangeIndexIsAProgrammingError)
{
    TArray<int32> Values{1};
    EXPECT_THROW(Values[1], std::logic_error);
    EXPECT_THROW(Values.RemoveAtSwap(-1), std::logic_error);
}

TEST(NameTest, ComparesWithoutCaseAndKeepsTheNumber)
{
    EXPECT_EQ(FName("OceanManager"), FName("oceanmanager"));
    EXPECT_NE(FName("Bullet_3"), FName("Bullet_4"));
    // The number is stored one above the suffix, which leaves 0 free to mean "no number": Bullet_3
    // gives 4, and Wave_01 below gives 0.
    EXPECT_EQ(FName("Bullet_3").GetNumber(), 4);
    EXPECT_EQ(FName("Bullet_3").GetPlainNameString(), FString("Bullet"));
    EXPECT_EQ(FName("Bullet_3").ToString().ToStdString(), "Bullet_3");
    // A leading zero is text, not a number.
    EXPECT_EQ(FName("Wave_01").GetNumber(), 0);
    EXPECT_EQ(FName("Wave_01").ToString().ToStdString(), "Wave_01");
    EXPECT_TRUE(FName("None").IsNone());
    EXPECT_TRUE(FName().IsNone());
}

TEST(StringTest, EqualityIgnoresCaseAndEqualsCanRespectIt)
{
    EXPECT_EQ(FString("Rain"), FString("rain"));
    EXPECT_FALSE(FString("Rain").Equals(FString("rain")));
    EXPECT_EQ(FString::Printf("%d:%.1f", 3, 2.5).ToStdString(), "3:2.5");
    EXPECT_EQ(FString::SanitizeFloat(2.0).ToStdString(), "2.0");
    TArray<FString> Parts;
    // The empty piece between the two commas is dropped, leaving "a" and "b".
    EXPECT_EQ(FString("a,,b").ParseIntoArray(Parts, ","), 2);
}
