/*
 * Pins the conversions between a position in seconds, its four-field text and its split time code,
 * and the arithmetic behind the arrow keys and typed positions. The parse is driven by two tables,
 * one of texts with their seconds and one of texts with the part the thrown error must name. The
 * formatting tests work the other way, and a round trip ties the padded text back to the parse.
 * The functions are called with plain values and share no state, so the tests can run in any
 * order.
 */
#include <climits>
#include <optional>

#include <gtest/gtest.h>

#include "playback/timetext.h"

namespace
{

struct GoodText
{
    const char *text;
    int seconds;
};

class ParseTimeTextReads : public ::testing::TestWithParam<GoodText>
{
};

TEST_P(ParseTimeTextReads, TheSecondsOfAWellFormedText)
{
    // The result is an optional, so an empty one would fail here against the expected number, even
    // where that number is 0.
    EXPECT_EQ(ParseTimeText(QString::fromUtf8(GetParam().text)), GetParam().seconds);
}

// Three colons are needed, and what follows the third is ignored, so "1:2:3:" and "1:2:3:4:5" both
// give 3600 + 120 + 3 = 3723. Leading blanks and signs are accepted, and fields may exceed 59 or
// be negative: "+1:-1:0:0" is 3600 - 60 = 3540. The last row is the largest sum that fits an int:
// 596523 * 3600 + 14 * 60 + 7 = 2147483647.
INSTANTIATE_TEST_SUITE_P(Texts, ParseTimeTextReads,
    ::testing::Values(GoodText { "0", 0 }, GoodText { "00: 00: 00: 00", 0 }, GoodText { "01: 23: 45: 12", 5025 },
        GoodText { "10: 00: 00: 24", 36000 }, GoodText { "01: 05: 09: 12", 3909 }, GoodText { " 1:2:3:", 3723 },
        GoodText { "   1:  2:   3: 99", 3723 }, GoodText { "1:2:3:4:5", 3723 },
        GoodText { "1:2:3:frames are ignored", 3723 }, GoodText { "0:90:75:0", 5475 }, GoodText { "+1:-1:0:0", 3540 },
        GoodText { "596523:14:07:00", INT_MAX }));

TEST(ParseTimeText, TreatsTheEmptyTextAsNoInformationRatherThanAnError)
{
    EXPECT_EQ(ParseTimeText(QString()), std::nullopt);
    EXPECT_EQ(ParseTimeText(QStringLiteral("")), std::nullopt);
}

struct BadText
{
    const char *text;
    const char *part;
};

class ParseTimeTextRefuses : public ::testing::TestWithParam<BadText>
{
};

// The error has to carry the faulty field exactly as typed, blanks included, or the whole text
// when the colons are too few or the sum overflows.
TEST_P(ParseTimeTextRefuses, AMalformedTextNamingTheOffendingPart)
{
    const QString text = QString::fromUtf8(GetParam().text);
    const QString part = QString::fromUtf8(GetParam().part);
    try {
        ParseTimeText(text);
        // Reached when nothing was thrown; without it a text accepted by mistake would pass
        // unnoticed.
        FAIL() << "no error for '" << GetParam().text << "'";
    } catch (const TimeTextError &error) {
        EXPECT_EQ(error.part(), part);
        // The message must quote the part, so for "1::3:4", whose faulty field is empty, it has to
        // contain two adjacent quotes.
        EXPECT_NE(QString::fromStdString(error.what()).indexOf(QLatin1Char('\'') + part + QLatin1Char('\'')), -1)
            << error.what();
    }
}

// Blanks may lead a field but not trail it, and a leading tab is refused. In the last row
// 596523:14:08 comes to 2147483648, one more than an int holds; no single field is wrong, so the
// whole text is named.
INSTANTIATE_TEST_SUITE_P(Texts, ParseTimeTextRefuses,
    ::testing::Values(
        // Fewer than three colons: the whole text is at fault.
        BadText { "abc", "abc" }, BadText { "1:2", "1:2" }, BadText { "1:23:45", "1:23:45" }, BadText { "00", "00" },
        BadText { "0 ", "0 " }, BadText { " 0", " 0" },
        // A field that is not a decimal integer.
        BadText { "x:1:2:3", "x" }, BadText { "1::3:4", "" }, BadText { ":1:2:3", "" }, BadText { "1:2 :3:4", "2 " },
        BadText { "1: :3:4", " " }, BadText { "1:+:3:4", "+" }, BadText { "1:2:3.5:4", "3.5" },
        BadText { "1:0x10:3:4", "0x10" }, BadText { "\t1:2:3:4", "\t1" }, BadText { "2147483648:0:0:0", "2147483648" },
        BadText { "99999999999999999999:0:0:0", "99999999999999999999" },
        // Fields that fit but whose sum does not.
        BadText { "596523:14:08:00", "596523:14:08:00" }));

// Two digits are a minimum width, not a limit: 100 hours keep their three digits.
TEST(TimeTexts, EngineTextPadsEachFieldToTwoDigits)
{
    EXPECT_EQ(engineTimeText(1, 23, 45, 12), QStringLiteral("01: 23: 45: 12"));
    EXPECT_EQ(engineTimeText(0, 0, 0, 0), QStringLiteral("00: 00: 00: 00"));
    EXPECT_EQ(engineTimeText(100, 5, 9, 24), QStringLiteral("100: 05: 09: 24"));
}

TEST(TimeTexts, CaptionJoinsTitleAndEngineText)
{
    EXPECT_EQ(captionText(QStringLiteral("Stillmark 1.0.0.0"), engineTimeText(1, 5, 9, 12)),
        QStringLiteral("Stillmark 1.0.0.0 | 01: 05: 09: 12"));
}

TEST(TimeTexts, EngineTextRoundTripsThroughTheParse)
{
    // 5025 splits into 5025 / 3600 = 1, 83 % 60 = 23 and 5025 % 60 = 45. The 7 frames are there to
    // be dropped by the parse.
    for (const int seconds : { 0, 59, 60, 3599, 3600, 5025, 36000, 359999 })
        EXPECT_EQ(ParseTimeText(engineTimeText(seconds / 3600, seconds / 60 % 60, seconds % 60, 7)), seconds);
}

TEST(TimeTexts, RulerLabelHasUnpaddedHoursAndTwoDigitMinutesAndSeconds)
{
    const std::pair<int, const char *> cases[] = {
        { 0, "0:00:00" },
        { 1, "0:00:01" },
        { 90, "0:01:30" },
        { 3599, "0:59:59" },
        { 3600, "1:00:00" },
        { 6900, "1:55:00" },
        { 36000, "10:00:00" },
        { 360000, "100:00:00" },
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(rulerLabelText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(TimeTexts, TimeCodeSplitsWithTruncatingDivisionAndZeroFrames)
{
    const std::pair<int, TimeCode> cases[] = {
        { 0, { 0, 0, 0, 0 } },
        { 59, { 0, 0, 59, 0 } },
        { 3599, { 0, 59, 59, 0 } },
        { 3725, { 1, 2, 5, 0 } },
        { 36000, { 10, 0, 0, 0 } },
        { 86399, { 23, 59, 59, 0 } },
        { 360000, { 100, 0, 0, 0 } },
    };
    for (const auto &[seconds, code] : cases)
        EXPECT_EQ(splitTimeCode(seconds), code) << seconds;
}

// The fifth is an integer division, then clamped: 1 / 5 gives 0 and is raised to 1, while 600 / 5
// gives 120 and is cut to 60.
TEST(ArrowKeys, StepIsAFifthOfTheLabelStepWithinOneToSixty)
{
    const std::pair<int, int> cases[] = {
        { 1, 1 },
        { 5, 1 },
        { 10, 2 },
        { 15, 3 },
        { 30, 6 },
        { 60, 12 },
        { 300, 60 },
        { 600, 60 },
        { 900, 60 },
        { 1800, 60 },
        { 3600, 60 },
        { 18000, 60 },
    };
    for (const auto &[labelStep, step] : cases)
        EXPECT_EQ(arrowKeyStep(labelStep), step) << labelStep;
}

// The arguments are position, title length, step and direction, where true moves forward. 5 - 12
// stops at 0, and 7197 + 12 stops at 7200.
TEST(ArrowKeys, TargetStaysWithinTheTitle)
{
    EXPECT_EQ(arrowKeyTarget(5, 7200, 12, false), 0);
    EXPECT_EQ(arrowKeyTarget(100, 7200, 12, false), 88);
    EXPECT_EQ(arrowKeyTarget(7197, 7200, 12, true), 7200);
    EXPECT_EQ(arrowKeyTarget(100, 7200, 60, true), 160);
    // Adding 60 here, or subtracting it in the next case, would overflow an int, so the target
    // must be clamped without doing that sum in int.
    EXPECT_EQ(arrowKeyTarget(INT_MAX, INT_MAX, 60, true), INT_MAX);
    EXPECT_EQ(arrowKeyTarget(INT_MIN + 1, 100, 60, false), 0);
}

struct TypedTime
{
    TimeCode typed;
    // Empty when the typed values must be refused.
    std::optional<TimeCode> expected;
};

class SetPositionValues : public ::testing::TestWithParam<TypedTime>
{
};

TEST_P(SetPositionValues, BecomeOneTimeCodeOrAreRefused)
{
    EXPECT_EQ(normalizedTimeCode(GetParam().typed), GetParam().expected);
}

// Surplus seconds and minutes carry upwards: 2:59:61 becomes 3:00:01. Frames do not carry, so 29
// passes and 30 is refused. The hour limit of 255 applies after the carry, which is why 15360
// minutes, or 256 hours, are refused. A negative field is refused even if the total would be
// positive, as in 1 hour and -1 minute. The INT_MAX row needs a sum wider than int.
INSTANTIATE_TEST_SUITE_P(Typed, SetPositionValues,
    ::testing::Values(TypedTime { { 0, 0, 0, 0 }, TimeCode { 0, 0, 0, 0 } },
        TypedTime { { 1, 2, 5, 0 }, TimeCode { 1, 2, 5, 0 } }, TypedTime { { 0, 90, 0, 0 }, TimeCode { 1, 30, 0, 0 } },
        TypedTime { { 0, 0, 3725, 12 }, TimeCode { 1, 2, 5, 12 } },
        TypedTime { { 2, 59, 61, 29 }, TimeCode { 3, 0, 1, 29 } },
        TypedTime { { 255, 59, 59, 0 }, TimeCode { 255, 59, 59, 0 } }, TypedTime { { 256, 0, 0, 0 }, std::nullopt },
        TypedTime { { 0, 15360, 0, 0 }, std::nullopt }, TypedTime { { 0, 0, 0, 30 }, std::nullopt },
        TypedTime { { -1, 0, 0, 0 }, std::nullopt }, TypedTime { { 1, -1, 0, 0 }, std::nullopt },
        TypedTime { { 0, 0, -5, 0 }, std::nullopt }, TypedTime { { 0, 0, 0, -1 }, std::nullopt },
        TypedTime { { INT_MAX, INT_MAX, INT_MAX, 0 }, std::nullopt }));

} // namespace
