/*
 * Checks how template values are read from text, written back as text and converted to other
 * types. The category number handed in with the text picks the type, so the same characters can
 * become a string, a bool, a number or a colour. Parsing and conversion report success through the
 * return value and deliver the result through a reference, and the tests check both. The category
 * must be passed again when formatting, because the value alone does not tell a colour from a
 * plain integer.
 */
#include "document/template/TemplateValue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// One row gives the text and category to parse, the value that must come out, and the text that
// formatting this value under the same category must give.
struct ParseCase {
    const char* text;
    std::uint32_t category;
    TemplateValue expected;
    const char* formatted;
};

TEST(TemplateValueTest, ParseAndFormatByCategory) {
    // Integers stop at the first character that does not fit, so " -12abc" gives -12 and "abc"
    // gives 0, and 99999999999 is held at 2147483647. Category 40 reads hexadecimal with or
    // without a prefix: "12zz" stops after 0x12, and the nine digits of "123456789" exceed 32 bits
    // and give all bits set, which is -1 as a signed value.
    const ParseCase cases[] = {
        {"hello", 10, std::string("hello"), "hello"},
        {"TRUE ", 1, true, "true"},
        {"1", 9009, true, "true"},
        {"yes", 2, false, "false"},
        {"", 1, false, "false"},
        {" -12abc", 11, std::int32_t{-12}, "-12"},
        {"abc", 20, std::int32_t{0}, "0"},
        {"99999999999", 9000, std::int32_t{2147483647}, "2147483647"},
        {"  2.5  ", 32, 2.5, "2.500000"},
        {"", 13, 0.0, "0.000000"},
        {"x", 13, 0.0, "0.000000"},
        {"-0.125e1", 13, -1.25, "-1.250000"},
        {"#FF0000", 40, std::int32_t{0x00FF0000}, "0x00ff0000"},
        {"0xFF0000", 9011, std::int32_t{0x00FF0000}, "0x00ff0000"},
        {"0XfFfFfFfF", 40, std::int32_t{-1}, "0xffffffff"},
        {"12zz", 40, std::int32_t{0x12}, "0x00000012"},
        {"123456789", 40, std::int32_t{-1}, "0xffffffff"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.category));
        // The start value matches no row, so a parse that returns true without storing anything
        // fails the comparison below.
        TemplateValue v = std::string("unchanged");
        ASSERT_TRUE(ParseTemplateValue(c.text, c.category, v));
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(FormatTemplateValue(v, c.category), c.formatted);
    }
}

TEST(TemplateValueTest, CategoryWithoutTypeLeavesValue) {
    // Categories 5002 and 99 have no value type here, so parsing returns false and must leave the
    // earlier value in place.
    TemplateValue v = std::string("kept");
    EXPECT_FALSE(ParseTemplateValue("7", 5002, v));
    EXPECT_FALSE(ParseTemplateValue("7", 99, v));
    EXPECT_EQ(v, TemplateValue(std::string("kept")));
    EXPECT_EQ(FormatTemplateValue(TemplateValue{}, 10), "*** error ***");
}

TEST(TemplateValueTest, NumbersIgnoreTheUserLocale) {
    // A locale with a decimal comma must not change what profiles say.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The copy is needed because a later setlocale call may overwrite the string that the returned
    // pointer refers to.
    std::string saved = old ? old : "C";
    // The second locale is tried only when the first is not installed; if both fail, the locale
    // stays as it was.
    bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr ||
                    std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    TemplateValue v;
    ASSERT_TRUE(ParseTemplateValue("3.25", 13, v));
    EXPECT_EQ(v, TemplateValue(3.25));
    EXPECT_EQ(FormatTemplateValue(v, 13), "3.250000");
    // The locale belongs to the whole process, so it is put back for whatever runs next.
    std::setlocale(LC_ALL, saved.c_str());
    if (!switched) GTEST_LOG_(INFO) << "no comma locale installed; checked in the C locale only";
}

TEST(TemplateValueTest, Conversions) {
    long n = 7;
    EXPECT_TRUE(VariantToLong(TemplateValue(2.9), n));
    EXPECT_EQ(n, 2);
    // The negative number tells cutting toward zero from rounding down, which would give -3.
    EXPECT_TRUE(VariantToLong(TemplateValue(-2.9), n));
    EXPECT_EQ(n, -2);
    EXPECT_TRUE(VariantToLong(TemplateValue(std::string("TRUE")), n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(VariantToLong(TemplateValue(std::string("ff")), n, 16));
    EXPECT_EQ(n, 255);
    // Reset from 255, so that the next check shows a failed conversion leaving its target alone.
    n = 7;
    EXPECT_FALSE(VariantToLong(TemplateValue{}, n));
    EXPECT_EQ(n, 7);

    unsigned long u = 0;
    // The result is the 32-bit pattern of -1. Widening the sign first would give a larger number
    // where unsigned long has 64 bits.
    EXPECT_TRUE(VariantToULong(TemplateValue(std::int32_t{-1}), u));
    EXPECT_EQ(u, 0xFFFFFFFFul);

    bool b = false;
    EXPECT_TRUE(VariantToBool(TemplateValue(std::string("False")), b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(VariantToBool(TemplateValue(std::string("12")), b));
    EXPECT_TRUE(b);
    // b is still true from the step before, so false here proves that the result was stored.
    EXPECT_TRUE(VariantToBool(TemplateValue(std::int32_t{0}), b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(VariantToBool(TemplateValue{}, b));
}

}  // namespace
