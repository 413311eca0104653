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
        TextCase{"DurationZero", [] { return durationText(0); }, "0:00"},
        TextCase{"DurationOneHour", [] { return durationText(3600 * Second); }, "1:00:00"},
        TextCase{"DurationMinutes", [] { return durationText(205 * Second); }, "3:25"},
        TextCase{"DurationTenMinutes", [] { return durationText(600 * Second); }, "10:00"},
        TextCase{"DurationHoursMinutesSeconds", [] { return durationText(3723 * Second); }, "1:02:03"},
        TextCase{"DurationDropsFraction", [] { return durationText(59 * Second + Second - 1); }, "0:59"},
        TextCase{"ClockTwoDigitParts", [] { return clockText(3723 * Second); }, "01:02:03"},
        TextCase{"ClockCapsAtNinetyNineHours", [] { return clockText(400 * 3600 * Second); }, "99:59:59"},
        TextCase{"PaddedFixedPadsIntegerPart", [] { return paddedFixedText(99.5, 3, 1); }, "099.5"},
        TextCase{"PaddedFixedCarriesRounding", [] { return paddedFixedText(99.96, 3, 1); }, "100.0"},
        TextCase{"PaddedFixedNoDecimals", [] { return paddedFixedText(7.4, 3, 0); }, "007"},
        TextCase{"ReverseOfEmptyIsError", [] { return reverseText(""); }, "ERROR"},
        TextCase{"ReverseOfText", [] { return reverseText("os.eborp"); }, "probe.so"},
        TextCase{"ReverseKeepsUtf8Whole", [] { return reverseText("a\xC3\xA9z"); }, "z\xC3\xA9" "a"},
        TextCase{"JoinSkipsAbsentPieces", [] { return joinText("a", nullptr, "b", "c"); }, "abc"},
        TextCase{"FolderCutsAtLastSlash", [] { return folderOfPath("/music/set/one.wav"); }, "/music/set"},
        TextCase{"FolderWithoutSlashIsEmpty", [] { return folderOfPath("one.wav"); }, ""},
        TextCase{"IntToText", [] { return intToText(-42); }, "-42"},
        TextCase{"FixedToText", [] { return fixedToText(15.0, 0); }, "15"},
        TextCase{"FixedToTextTwoDecimals", [] { return fixedToText(128.456, 2); }, "128.46"},
        TextCase{"TrimEndDropsExtension", [] { return trimEndText("Mix.wav", 4); }, "Mix"},
        TextCase{"TrimEndBeyondLength", [] { return trimEndText("ab", 5); }, ""},
        TextCase{"SubFromStart", [] { return subText("abcdef", 1, 3); }, "bcd"},
        TextCase{"SubFromEnd", [] { return subText("abcdef", -2, 5); }, "ef"},
        TextCase{"RightLastCharacters", [] { return rightText("song.mp3", 3); }, "mp3"},
        TextCase{"RightShorterInput", [] { return rightText("ab", 3); }, "ab"},
        TextCase{"PaddedInt", [] { return paddedIntText(7, 4); }, "0007"},
        TextCase{"PaddedIntWiderThanPad", [] { return paddedIntText(123456, 4); }, "123456"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextHelpers, ElevenJoinCallsReuseTheFirstBuffer)
{
    std::set<const char*> seen;
    const char* first = joinText("call 1");
    seen.insert(first);
    for (int call = 2; call <= 10; ++call)
        seen.insert(joinText("call ", std::to_string(call).c_str()));
    EXPECT_EQ(seen.size(), 10u) << "ten calls must use ten different buffers";
    EXPECT_STREQ(first, "call 1") << "a result stays valid for the next nine calls";
    const char* eleventh = joinText("call 11");
    EXPECT_EQ(eleventh, first);
    EXPECT_STREQ(first, "call 11");
}

TEST(TextHelpers, JoinCutsToItsBuffer)
{
    std::string long1(1000, 'x'), long2(1000, 'y');
    std::string joined = joinText(long1.c_str(), long2.c_str());
    EXPECT_EQ(joined.size(), 1279u);
    EXPECT_EQ(joined.substr(1000), std::string(279, 'y'));
}

TEST(TextHelpers, BufferIsClearedBeforeReuse)
{
    const char* longText = subText("abcdefghij", 0, 10);
    for (int i = 0; i < 9; ++i)
        subText("x", 0, 1);
    const char* again = subText("ab", 0, 2);
    ASSERT_EQ(again, longText);
    EXPECT_STREQ(again, "ab");
    EXPECT_EQ(again[5], '\0');
}

TEST(TextHelpers, ValidNames)
{
    for (const char* good : {"My Mix", "set_2-final", "A", "09"})
        EXPECT_TRUE(isValidName(good)) << good;
    for (const char* bad : {"", "mix.wav", "a/b", "a\\b", "caf\xC3\xA9", "tab\there", "what?"})
        EXPECT_FALSE(isValidName(bad)) << bad;
    EXPECT_FALSE(isValidName(nullptr));
}

}  // namespace
