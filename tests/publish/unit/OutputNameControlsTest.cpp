#include "publish/OutputNames.h"

#include <gtest/gtest.h>

// Fault: output names kept bidirectional and C1 controls, so a movie could be shown to the
// user under a name that reads like another file type.
TEST(OutputNameControls, BidirectionalAndC1ControlsBecomeDashes) {
    EXPECT_EQ(publish::SanitizeOutputFileName("a-b\xE2\x80\xAE"
                                              "exe.swf"),
              "a-b-exe.swf");
    EXPECT_EQ(publish::SanitizeOutputFileName("p\xC2\x80q\xE2\x81\xA7.html"), "p-q-.html");
    EXPECT_EQ(publish::SanitizeOutputFileName("\xC3\xA9t\xC3\xA9.swf"), "\xC3\xA9t\xC3\xA9.swf");

    publish::OutputNames names{"/out/", "page\xE2\x80\x8F.html",
                               "show\xE2\x80\xAE"
                               "fws"};
    publish::NormalizeFileNames(names, "/out/");
    EXPECT_EQ(names.swfFileName, "show-fws.swf");
    EXPECT_EQ(names.htmlFileName, "page-.html");
}
