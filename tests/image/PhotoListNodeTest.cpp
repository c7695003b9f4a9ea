/*
 * Checks how text is stored in and read from the fixed-size character fields of a list node.
 * Writing cuts at a whole UTF-8 character and terminates the field; reading stops at the field's
 * end.
 */
#include "image/PhotoListNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NodeText, TitleIsCutToAHundredBytesOnACharacterBoundary) {
    struct Case {
        std::string text;
        std::string expected;  // what the 101-byte title field holds
    };
    // The limit counts bytes: 97 + 3 and 96 + 4 make exactly 100 and stay, while 98 + 4 would make
    // 102, so that character is dropped whole.
    const Case cases[] = {
        {"", ""},
        {"Beach", "Beach"},
        {std::string(150, 'a'), std::string(100, 'a')},
        {std::string(100, 'a'), std::string(100, 'a')},
        // A two-byte character across the limit goes whole.
        {std::string(99, 'a') + "\xC3\xA9", std::string(99, 'a')},
        // A three-byte and a four-byte character just inside the limit stay.
        {std::string(97, 'a') + "\xE2\x82\xAC" + "b", std::string(97, 'a') + "\xE2\x82\xAC"},
        {std::string(98, 'a') + "\xF0\x9F\x93\xB7", std::string(98, 'a')},
        {std::string(96, 'a') + "\xF0\x9F\x93\xB7" + "zz",
         std::string(96, 'a') + "\xF0\x9F\x93\xB7"},
    };
    for (const Case& c : cases) {
        _PHOTO_LIST_NODE node{};
        // Old non-zero bytes make a missing terminator visible.
        std::memset(node.szTitle, 'x', sizeof node.szTitle);
        image::SetNodeText(node.szTitle, c.text);
        EXPECT_EQ(image::NodeText(node.szTitle), c.expected) << c.text.size();
        EXPECT_EQ(node.szTitle[sizeof node.szTitle - 1], '\0');
    }
}

TEST(NodeText, FieldWithoutTerminatorReadsWholeField) {
    _PHOTO_LIST_NODE node{};
    std::memset(node.szUrl, 'u', sizeof node.szUrl);
    EXPECT_EQ(image::NodeText(node.szUrl).size(), sizeof node.szUrl);
}

}  // namespace
