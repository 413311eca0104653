#include "ui/TextHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>

namespace {

constexpr int64_t Second = 10000000;

struct TextCase {
    const char* name;
    std::function<const char*()> call;
    const char* expected;
};

// Test listings show a case by its name, not as raw bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class TextHelperTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextHelperTable, GivesTheTabledText)
{
    EXPECT_STREQ(GetParam().call(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextHelperTable,
    ::testing::Values(
        TextCase{"DurationZero", [] { return DurationText(0); }, "0:00"},
        TextCase{"DurationOneHour", [] { return DurationText(3600 * Second); }, "1:00:00"},
        TextCase{"DurationMinutes", [] { return DurationText(205 * Second); }, "3:25"},
        TextCase{"DurationTenMinutes", [] { return DurationText(600 * Second); }, "10:00"},
        TextCase{"DurationHoursMinutesSeconds", [] { return DurationText(3723 * Second); }, "1:02:03"},
        TextCase{"DurationDropsFraction", [] { return DurationText(59 * Second + Second - 1); }, "0:59"},
        TextCase{"ClockTwoDigitParts", [] { return ClockText(3723 * Second); }, "01:02:03"},
        TextCase{"ClockCapsAtNinetyNineHours", [] { return ClockText(400 * 3600 * Second); }, "99:59:59"},
        TextCase{"PaddedFixedPadsIntegerPart", [] { return PaddedFixedText(99.5, 3, 1); }, "099.5"},
        TextCase{"PaddedFixedCarriesRounding", [] { return PaddedFixedText(99.96, 3, 1); }, "100.0"},
        TextCase{"PaddedFixedNoDecimals", [] { return PaddedFixedText(7.4, 3, 0); }, "007"},
        TextCase{"ReverseOfEmptyIsError", [] { return ReverseText(""); }, "ERROR"},
        TextCase{"ReverseOfText", [] { return ReverseText("os.eborp"); }, "probe.so"},
        TextCase{"ReverseKeepsUtf8Whole", [] { return ReverseText("a\xC3\xA9z"); }, "z\xC3\xA9" "a"},
        TextCase{"JoinSkipsAbsentPieces", [] { return JoinText("a", nullptr, "b", "c"); }, "abc"},
        TextCase{"FolderCutsAtLastSlash", [] { return FolderOfPath("/music/set/one.wav"); }, "/music/set"},
        TextCase{"FolderWithoutSlashIsEmpty", [] { return FolderOfPath("one.wav"); }, ""},
        TextCase{"IntToText", [] { return IntToText(-42); }, "-42"},
        TextCase{"FixedToText", [] { return FixedToText(15.0, 0); }, "15"},
        TextCase{"FixedToTextTwoDecimals", [] { return FixedToText(128.456, 2); }, "128.46"},
        TextCase{"TrimEndDropsExtension", [] { return TrimEndText("Mix.wav", 4); }, "Mix"},
        TextCase{"TrimEndBeyondLength", [] { return TrimEndText("ab", 5); }, ""},
        TextCase{"SubFromStart", [] { return SubText("abcdef", 1, 3); }, "bcd"},
        TextCase{"SubFromEnd", [] { return SubText("abcdef", -2, 5); }, "ef"},
        TextCase{"RightLastCharacters", [] { return RightText("song.mp3", 3); }, "mp3"},
        TextCase{"RightShorterInput", [] { return RightText("ab", 3); }, "ab"},
        TextCase{"PaddedInt", [] { return PaddedIntText(7, 4); }, "0007"},
        TextCase{"PaddedIntWiderThanPad", [] { return PaddedIntText(123456, 4); }, "123456"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextHelpers, ElevenJoinCallsReuseTheFirstBuffer)
{
    std::set<const char*> seen;
    const char* first = JoinText("call 1");
    seen.insert(first);
    for (int call = 2; call <= 10; ++call)
        seen.insert(JoinText("call ", std::to_string(call).c_str()));
    EXPECT_EQ(seen.size(), 10u) << "ten calls must use ten different buffers";
    EXPECT_STREQ(first, "call 1") << "a result stays valid for the next nine calls";
    const char* eleventh = JoinText("call 11");
    EXPECT_EQ(eleventh, first);
    EXPECT_STREQ(first, "call 11");
}

TEST(TextHelpers, JoinCutsToItsBuffer)
{
    std::string long1(1000, 'x'), long2(1000, 'y');
    std::string joined = JoinText(long1.c_str(), long2.c_str());
    EXPECT_EQ(joined.size(), 1279u);
    EXPECT_EQ(joined.substr(1000), std::string(279, 'y'));
}

TEST(TextHelpers, BufferIsClearedBeforeReuse)
{
    const char* longText = SubText("abcdefghij", 0, 10);
    for (int i = 0; i < 9; ++i)
        SubText("x", 0, 1);
    const char* again = SubText("ab", 0, 2);
    ASSERT_EQ(again, longText);
    EXPECT_STREQ(again, "ab");
    EXPECT_EQ(again[5], '\0');
}

TEST(TextHelpers, ValidNames)
{
    for (const char* good : {"My Mix", "set_2-final", "A", "09"})
        EXPECT_TRUE(IsValidName(good)) << good;
    for (const char* bad : {"", "mix.wav", "a/b", "a\\b", "caf\xC3\xA9", "tab\there", "what?"})
        EXPECT_FALSE(IsValidName(bad)) << bad;
    EXPECT_FALSE(IsValidName(nullptr));
}

}  // namespace
