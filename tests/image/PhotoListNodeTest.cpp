#include "image/PhotoListNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CutCase {
    std::string text;
    std::string expected;  // what a 101-byte title field holds
};

class NodeTextCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(NodeTextCutTest, TitleIsCutToAHundredBytesOnACharacterBoundary) {
    _PHOTO_LIST_NODE node{};
    std::memset(node.szTitle, 'x', sizeof node.szTitle);
    image::SetNodeText(node.szTitle, GetParam().text);
    EXPECT_EQ(image::NodeText(node.szTitle), GetParam().expected);
    EXPECT_EQ(node.szTitle[sizeof node.szTitle - 1], '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTextCutTest,
    ::testing::Values(CutCase{"", ""}, CutCase{"Beach", "Beach"},
                      CutCase{std::string(150, 'a'), std::string(100, 'a')},
                      CutCase{std::string(100, 'a'), std::string(100, 'a')},
                      // A two-byte character across the limit goes whole.
                      CutCase{std::string(99, 'a') + "\xC3\xA9", std::string(99, 'a')},
                      // A three-byte and a four-byte character just inside the limit stay.
                      CutCase{std::string(97, 'a') + "\xE2\x82\xAC" + "b",
                              std::string(97, 'a') + "\xE2\x82\xAC"},
                      CutCase{std::string(98, 'a') + "\xF0\x9F\x93\xB7", std::string(98, 'a')},
                      CutCase{std::string(96, 'a') + "\xF0\x9F\x93\xB7" + "zz",
                              std::string(96, 'a') + "\xF0\x9F\x93\xB7"}));

TEST(NodeText, FieldWithoutTerminatorReadsWholeField) {
    _PHOTO_LIST_NODE node{};
    std::memset(node.szUrl, 'u', sizeof node.szUrl);
    EXPECT_EQ(image::NodeText(node.szUrl).size(), sizeof node.szUrl);
}

}  // namespace
