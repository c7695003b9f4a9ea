/*
 * Checks how a template item becomes a row of the property grid and how edits travel back into it.
 * MakePropSpec turns the item's category, value type and style into a spec, or into nothing when
 * the item gets no row. FormatProp gives the text shown for the item, and ApplyEditText parses
 * typed text and stores it in the item. The colour, background and file helpers change or read the
 * same item directly, so the tests look at its value as well as at the text shown.
 */
#include "steps/template/TemplatePropertyKinds.h"

#include "../../support/ScopedTemp.h"

#include "document/template/ThemeTemplateItem.h"
#include "document/template/ThemeTemplateItemKinds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tplui;

namespace {

// The factory chooses the class from the category, and tests below rely on that when they cast the
// item to a more specific type. The default style 7 gives a row that is shown and enabled, so a
// test passes a style only when the style matters.
std::unique_ptr<CThemeTemplateItem> Item(std::uint32_t category, TemplateValue value,
                                         std::uint32_t style = 7) {
    auto item = CreateTemplateItem(category);
    item->item_category = category;
    item->item_style = style;
    item->display_name = "Prop";
    item->value = std::move(value);
    return item;
}

}  // namespace

TEST(TemplatePropertyKindsTest, CategoryChoosesTheKind) {
    struct Case {
        std::uint32_t category;
        TemplateValue value;
        PropKind kind;
    };
    const Case cases[] = {
        {1, true, PropKind::Plain},
        {10, std::string("a"), PropKind::Plain},
        {12, std::int32_t{3}, PropKind::Spin},
        {9013, std::int32_t{3}, PropKind::Spin},
        {12, std::string("x"), PropKind::Plain},  // the spin only for whole numbers
        {13, 2.5, PropKind::Float},
        {32, 2.5, PropKind::Float},
        {20, std::int32_t{5}, PropKind::Slider},
        {40, std::int32_t{0}, PropKind::Color},
        {9011, std::int32_t{0}, PropKind::Color},
        {52, std::string(), PropKind::File},
        {51, std::string(), PropKind::Folder},
        {60, std::string("pw"), PropKind::Password},
        {70, std::string("ffffff"), PropKind::Background},
        {5000, std::string("t"), PropKind::Text},
    };
    // The spec is asserted before it is read, because MakePropSpec gives an empty result for an
    // item without a row.
    for (const Case& c : cases) {
        auto item = Item(c.category, c.value);
        const auto spec = MakePropSpec(*item);
        ASSERT_TRUE(spec) << c.category;
        EXPECT_EQ(spec->kind, c.kind) << c.category;
    }
}

TEST(TemplatePropertyKindsTest, StyleDecidesRowEnablingAndTyping) {
    // Style 6 differs from the default 7 only in its lowest bit, and that alone takes the row
    // away.
    for (std::uint32_t hidden : {0u, 6u}) {
        EXPECT_FALSE(MakePropSpec(*Item(10, std::string("a"), hidden))) << hidden;
    }
    // Style 3 is 7 without the 4 bit: the row stays enabled, but its value can only be picked from
    // the list.
    auto listOnly = Item(10, std::string("a"), 3);
    listOnly->value_list = {"a", "b", "a"};
    const auto spec = MakePropSpec(*listOnly);
    ASSERT_TRUE(spec);
    EXPECT_TRUE(spec->enabled);
    EXPECT_FALSE(spec->typing);
    EXPECT_EQ(spec->options, (std::vector<std::string>{"a", "b"}));  // repeated texts once
    // A boolean is chosen from True and False only, whatever the style says.
    EXPECT_FALSE(MakePropSpec(*Item(1, true, 7))->typing);
    // Style 5 is 7 without the 2 bit: the row exists but is disabled.
    EXPECT_FALSE(MakePropSpec(*Item(10, std::string("a"), 5))->enabled);
    // A file category on an item that cannot choose files gets no row.
    auto plain = std::make_unique<CThemeTemplateItem>();
    // Built directly and not by the factory, so the object stays the base class whatever category
    // is set on it.
    plain->item_category = 50;
    EXPECT_FALSE(MakePropSpec(*plain));
}

TEST(TemplatePropertyKindsTest, FormatParseCycleOfEachKind) {
    struct Case {
        const char* name;
        std::uint32_t category;
        TemplateValue value;
        std::string shown;  // before the edit
        std::string typed;
        bool ok;
        bool changed;
        std::string after;  // shown after the edit
    };
    const Case cases[] = {
        {"double", 13, 2.5, "2.50", "3.456", true, true, "3.46"},
        {"double same text", 13, 2.5, "2.50", "2.501", true, false, "2.50"},
        {"double not a number", 13, 2.5, "2.50", "two", false, false, "2.50"},
        {"text in a float property", 13, std::string("abc"), "abc", "def", true, true, "def"},
        {"spin", 12, std::int32_t{10}, "10", "42", true, true, "42"},
        {"boolean", 1, true, "True", "false", true, true, "False"},
        {"boolean other text", 1, true, "True", "maybe", false, false, "True"},
        {"password kept", 60, std::string("abc"), "***", "***", true, false, "***"},
        {"password changed", 60, std::string("abc"), "***", "wxyz", true, true, "****"},
        {"colour", 40, std::int32_t{0xFF}, "000000ff", "0000ff00", true, true, "0000ff00"},
        {"colour not hex", 40, std::int32_t{0xFF}, "000000ff", "zz", false, false, "000000ff"},
        {"background colour", 70, std::string("ffffff"), "ffffff", "ff0000", true, true, "ff0000"},
        {"background bad", 70, std::string("ffffff"), "ffffff", "red", false, false, "ffffff"},
        {"other category", 5000, std::string("Hello"), "Hello", "World", true, true, "World"},
        {"whole number text", 11, std::int32_t{4}, "4", "4.5", false, false, "4"},
    };
    for (const Case& c : cases) {
        auto item = Item(c.category, c.value);
        const auto spec = MakePropSpec(*item);
        ASSERT_TRUE(spec) << c.name;
        EXPECT_EQ(FormatProp(*spec, *item), c.shown) << c.name;
        const ParseResult r = ApplyEditText(*spec, *item, c.typed, "/app/");
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.changed, c.changed) << c.name;
        // An error text comes with a refusal and only then.
        EXPECT_EQ(r.ok, r.error.empty()) << c.name;
        EXPECT_EQ(FormatProp(*spec, *item), c.after) << c.name;
    }
}

TEST(TemplatePropertyKindsTest, OutOfRangeIsRefusedWithTheRange) {
    auto item = Item(12, std::int32_t{10});
    // The cast is unchecked, so it holds only while the factory makes this class for category 12.
    auto* ranged = static_cast<CThemeTemplateItemLong*>(item.get());
    // A maximum below the minimum is taken the other way round.
    ranged->min_value = 100;
    ranged->max_value = 5;
    ranged->has_range = true;
    // The range has to be on the item before the spec is made, since the spec carries its own
    // lower and upper bounds.
    const auto spec = MakePropSpec(*item);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->lower, 5);
    EXPECT_EQ(spec->upper, 100);
    // 4 and 101 lie just outside the bounds. Each refusal must leave the stored 10 untouched, or
    // the next text would start from a wrong value.
    for (const char* text : {"101", "4", "-1", "1e3"}) {
        const ParseResult r = ApplyEditText(*spec, *item, text, "");
        EXPECT_FALSE(r.ok) << text;
        EXPECT_NE(r.error.find("from 5 to 100"), std::string::npos) << r.error;
        EXPECT_EQ(std::get<std::int32_t>(item->value), 10);
    }
    // The upper bound itself is allowed.
    EXPECT_TRUE(ApplyEditText(*spec, *item, "100", "").ok);
    EXPECT_EQ(std::get<std::int32_t>(item->value), 100);
}

TEST(TemplatePropertyKindsTest, TransparentColourFormatsAsAllOnes) {
    auto item = Item(40, std::int32_t{0x123456});
    const auto spec = MakePropSpec(*item);
    EXPECT_TRUE(SetColor(*spec, *item, kTransparentColor));
    // The value is read as unsigned here: eight hex digits, not -1.
    EXPECT_EQ(FormatProp(*spec, *item), "ffffffff");
    EXPECT_EQ(ColorOf(*item), kTransparentColor);
    EXPECT_FALSE(SetColor(*spec, *item, kTransparentColor));  // same colour: no change
}

TEST(TemplatePropertyKindsTest, BackgroundDialogColourAndImage) {
    testsupport::ScopedTempFolder temp("tplkinds");
    auto item = Item(70, std::string("ffffff"));
    const auto spec = MakePropSpec(*item);
    EXPECT_FALSE(BackgroundIsImage(*item));
    EXPECT_EQ(BackgroundColor(*item), 0xFFFFFFu);
    // Pure red from the colour dialog (COLORREF 0x0000FF).
    EXPECT_TRUE(SetBackgroundColor(*item, 0x0000FF));
    // The stored text has eight hex digits with red in the last two. The row drops the leading
    // two, so pure red reads 0000ff and not ff0000.
    EXPECT_EQ(item->GetValueText(), "000000ff");
    EXPECT_EQ(FormatProp(*spec, *item), "0000ff");
    const std::string jpeg = temp / "back.jpg";
    // One letter is enough content: the image is accepted without being a readable picture.
    std::ofstream(jpeg) << "x";
    EXPECT_TRUE(SetBackgroundImage(*item, jpeg));
    EXPECT_TRUE(BackgroundIsImage(*item));
    EXPECT_EQ(FormatProp(*spec, *item), jpeg);
}

TEST(TemplatePropertyKindsTest, FilePathsRelativeOnlyInsideTheBaseFolder) {
    auto item = Item(52, std::string());
    // The base is written with a backslash and joined to the application folder, so with /app it
    // means /app/res.
    static_cast<CThemeTemplateItemFileSelector*>(item.get())->path_base = "\\res";
    const auto spec = MakePropSpec(*item);
    ASSERT_TRUE(spec);
    struct Case {
        std::string typed;
        std::string stored;
    };
    const Case cases[] = {
        {"/app/res/b.png", "b.png"},               // in the base folder: bare name
        {"/elsewhere/c.png", "/elsewhere/c.png"},  // outside: kept absolute
        {"/app/res/sub/d.png", "/app/res/sub/d.png"},
        {"/app/RES/e.png", "/app/RES/e.png"},  // another folder on this system
        {"images\\a.png", "images\\a.png"},    // relative values stay as they are
    };
    // One item takes all the paths in turn, so each edit replaces the value left by the one
    // before. A file in a subfolder of the base keeps its full path.
    for (const Case& c : cases) {
        ASSERT_TRUE(ApplyEditText(*spec, *item, c.typed, "/app").ok) << c.typed;
        EXPECT_EQ(item->GetValueText(), c.stored) << c.typed;
    }
    // The way back from a stored value: /app, the base and the relative path are joined, and
    // backslashes become slashes. An absolute path comes back as it is.
    EXPECT_EQ(AbsoluteFilePath(*item, "images\\a.png", "/app"), "/app/res/images/a.png");
    EXPECT_EQ(AbsoluteFilePath(*item, "/x/y.png", "/app"), "/x/y.png");
}

TEST(TemplatePropertyKindsTest, JoinedGroupShowsItsSubValues) {
    auto group = Item(1001, std::string());
    group->AddSubItem(Item(10, std::string("one")));
    // Style 0 gives this sub-item no row, so it is also left out of the group's text. The float
    // beside it keeps its own two-decimal format.
    group->AddSubItem(Item(10, std::string("hidden"), 0));
    group->AddSubItem(Item(13, 1.0));
    const auto spec = MakePropSpec(*group);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->kind, PropKind::Group);
    EXPECT_EQ(FormatProp(*spec, *group), "one, 1.00");
}

// Case is ignored and only the last extension counts, so movie.swf.txt is not a movie.
TEST(TemplatePropertyKindsTest, FileKindsByExtension) {
    EXPECT_TRUE(IsPreviewImage("/a/B.JPEG"));
    EXPECT_TRUE(IsPreviewImage("x.gif"));
    EXPECT_FALSE(IsPreviewImage("x.bmp"));
    EXPECT_TRUE(IsMovie("/m/Intro.SWF"));
    EXPECT_FALSE(IsMovie("movie.swf.txt"));
}
