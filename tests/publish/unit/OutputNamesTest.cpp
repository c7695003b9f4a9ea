/*
 * Covers the steps that settle where a movie is published: completing the names, refusing an empty
 * project, asking before existing output is overwritten, and explaining why a name or folder
 * cannot be used. Code that talks to the user goes through ScriptedPrompt, which records the boxes
 * and gives a reply chosen in advance, so a test can check both the wording and that no box
 * appeared. The overwrite checks return 0 to go on and 1 when the user declined. The problem
 * checks return an empty string when there is nothing to object to.
 */
#include "publish/OutputNames.h"

#include "../TempFolder.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using publish::OutputNames;

namespace {

// Answers every question with a fixed reply and keeps what was asked.
class ScriptedPrompt : public publish::PublishPrompt {
public:
    explicit ScriptedPrompt(bool yes) : yes_(yes) {}
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        questions.push_back({text, caption});
        return yes_;
    }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        messages.push_back({text, caption});
    }
    struct Box {
        std::string text, caption;
    };
    // Questions and messages are kept apart, so a test can tell a box that expects an answer from
    // one that only informs.
    std::vector<Box> questions, messages;

private:
    bool yes_;
};

}  // namespace

TEST(NormalizeFileNames, CompletesNamesAndExtensions) {
    // An empty name becomes myalbum. An extension is recognised in either letter case and then
    // kept as typed, but a.htm does not count as .html and becomes a.htm.html. Separators and
    // other characters unfit for a file name each turn into one dash, so ../../etc/x becomes
    // ..-..-etc-x.swf and cannot leave the output folder.
    struct Case {
        const char* swfIn;
        const char* htmlIn;
        const char* swfOut;
        const char* htmlOut;
    } cases[] = {
        {"", "", "myalbum.swf", "myalbum.html"},
        {"trip", "trip", "trip.swf", "trip.html"},
        {"TRIP.SWF", "Trip.HTML", "TRIP.SWF", "Trip.HTML"},
        {"a.swf", "a.htm", "a.swf", "a.htm.html"},
        {"../../etc/x", "..\\up.html", "..-..-etc-x.swf", "..-up.html"},
        {"a\"b\n.swf", "c:d*e?.html", "a-b-.swf", "c-d-e-.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swfIn);
        // OutputNames takes folder, page, movie in that order, while the table lists the movie
        // first.
        OutputNames names{"/out/", c.htmlIn, c.swfIn};
        publish::NormalizeFileNames(names, "/project/out/");
        EXPECT_EQ(names.swfFileName, c.swfOut);
        EXPECT_EQ(names.htmlFileName, c.htmlOut);
        // The folder is already complete, so the fallback passed as second argument must not
        // replace it.
        EXPECT_EQ(names.outputFolder, "/out/");
    }
}

// The result is true as soon as one field was altered. An empty folder takes the fallback, and a
// folder without a final slash gains one: /x becomes /x/. The slash matters because file names are
// appended to the folder directly.
TEST(NormalizeFileNames, ReportsWhetherAnythingChanged) {
    OutputNames complete{"/out/", "a.html", "a.swf"};
    EXPECT_FALSE(publish::NormalizeFileNames(complete, "/p/"));
    OutputNames noFolder{"", "a.html", "a.swf"};
    EXPECT_TRUE(publish::NormalizeFileNames(noFolder, "/p/"));
    EXPECT_EQ(noFolder.outputFolder, "/p/");
    OutputNames noSlash{"/x", "a.html", "a.swf"};
    EXPECT_TRUE(publish::NormalizeFileNames(noSlash, "/p/"));
    EXPECT_EQ(noSlash.outputFolder, "/x/");
}

TEST(RefuseEmptyProject, ShowsTheNoPhotosBoxOnlyWithoutPhotos) {
    ScriptedPrompt prompt(true);
    // True means publishing is refused. With one photo the call must stay silent; the prompt's yes
    // plays no part, since this box is a message and not a question.
    EXPECT_FALSE(publish::RefuseEmptyProject(1, prompt));
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_TRUE(publish::RefuseEmptyProject(0, prompt));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text,
              "There is no image in current project, please add some images first.");
    EXPECT_EQ(prompt.messages[0].caption, "No Photos. Please add some photos first.");
    EXPECT_TRUE(prompt.questions.empty());
}

TEST(ConfirmOverwriteFiles, ListsExistingFilesInOrderAndHonoursTheAnswer) {
    TempFolder dir;
    OutputNames names{dir.Folder(), "a.html", "a.swf"};
    // Would decline if asked, so the result 0 together with the empty list proves that no question
    // is put when neither file exists.
    ScriptedPrompt nobody(false);
    EXPECT_EQ(publish::ConfirmOverwriteFiles(names, nobody), 0);
    EXPECT_TRUE(nobody.questions.empty());

    ASSERT_TRUE(platform::WriteFileAtomically(dir / "a.html", "x"));
    ScriptedPrompt no(false);
    EXPECT_EQ(publish::ConfirmOverwriteFiles(names, no), 1);
    ASSERT_EQ(no.questions.size(), 1u);
    EXPECT_EQ(no.questions[0].caption, "File Existed");
    EXPECT_EQ(no.questions[0].text,
              "One or more files existed:\n\n" + dir.Folder() +
                  "a.html\n\nDo you want to overwrite current file(s)?\n\nPress No to change "
                  "file name, press Yes to overwrite current file.");

    ASSERT_TRUE(platform::WriteFileAtomically(dir / "a.swf", "x"));
    ScriptedPrompt yes(true);
    EXPECT_EQ(publish::ConfirmOverwriteFiles(names, yes), 0);
    ASSERT_EQ(yes.questions.size(), 1u);
    // The movie is listed before the page, although the page was created first and comes first in
    // OutputNames.
    EXPECT_NE(yes.questions[0].text.find(dir.Folder() + "a.swf\n" + dir.Folder() + "a.html\n\n"),
              std::string::npos);
}

TEST(ConfirmOverwriteFolder, AsksOnlyForAnExistingFolder) {
    TempFolder dir;
    ScriptedPrompt no(false);
    EXPECT_EQ(publish::ConfirmOverwriteFolder(dir / "album", no), 0);
    ASSERT_TRUE(platform::WriteFileAtomically(dir / "file", "x"));
    // A plain file under that name is not an existing folder, so this function stays silent about
    // it. The check below covers this call and the one for the missing path.
    EXPECT_EQ(publish::ConfirmOverwriteFolder(dir / "file", no), 0);
    EXPECT_TRUE(no.questions.empty());
    std::filesystem::create_directory(dir / "album");
    EXPECT_EQ(publish::ConfirmOverwriteFolder(dir / "album", no), 1);
    // The same prompt served the two silent calls before, so one entry means that only the
    // existing folder led to a question.
    ASSERT_EQ(no.questions.size(), 1u);
    EXPECT_EQ(no.questions[0].caption, "Folder Existed");
    ScriptedPrompt yes(true);
    EXPECT_EQ(publish::ConfirmOverwriteFolder(dir / "album", yes), 0);
}

namespace {

TEST(OutputFileNameProblem, RefusesSeparatorsDotsAndDeviceNames) {
    struct Case {
        const char* name;
        bool refused;
    };
    // An empty name passes because NormalizeFileNames fills in a default. Device names are matched
    // in either letter case and with an extension, so nul.html is refused, but only as the whole
    // part before the dot: con-cert and com10 pass.
    const Case cases[] = {
        {"", false},
        {"myalbum.swf", false},
        {"my show.html", false},
        {"con-cert.swf", false},
        {"com10.swf", false},
        {"a/b.swf", true},
        {"..\\x.html", true},
        {"a:b.swf", true},
        {"..", true},
        {".", true},
        {"name.", true},
        {"CON", true},
        {"nul.html", true},
        {"Com1.swf", true},
        {"lpt9.html", true},
        {"x\x01.swf", true},
    };
    for (const Case& c : cases) {
        const std::string why = publish::OutputFileNameProblem(c.name);
        EXPECT_EQ(!why.empty(), c.refused) << c.name;
        if (c.refused) {
            // The explanation has to quote the refused name, so the user can see which one is
            // meant.
            EXPECT_NE(why.find(c.name), std::string::npos) << why;
        }
    }
}

// Asking about a folder has a side effect: missing levels are created and stay. The folder is also
// tested by writing to it, and that trial file must not be left behind.
TEST(OutputFolderProblem, CreatesAMissingFolderAndRefusesOneThatCannotBeWritten) {
    TempFolder dir;
    const std::string fresh = dir.Folder() + "new/inner/";
    EXPECT_EQ(publish::OutputFolderProblem(fresh), "");
    EXPECT_TRUE(std::filesystem::is_directory(fresh));
    EXPECT_TRUE(std::filesystem::is_empty(fresh));  // the probe is gone

    ASSERT_TRUE(platform::WriteFileAtomically(dir.Folder() + "file", "x"));
    EXPECT_NE(publish::OutputFolderProblem(dir.Folder() + "file").find("is a file"),
              std::string::npos);
    // The parent is a plain file, so no folder can be made below it. That is a different message
    // from the one for a path that is itself a file.
    EXPECT_NE(publish::OutputFolderProblem(dir.Folder() + "file/sub/").find("cannot be created"),
              std::string::npos);

    if (::geteuid() != 0) {  // root writes anywhere
        const std::string locked = dir.Folder() + "locked/";
        std::filesystem::create_directories(locked);
        // Read and execute without write: the folder can be opened and listed, but no file can be
        // created in it.
        std::filesystem::permissions(
            locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_NE(publish::OutputFolderProblem(locked).find("cannot be written"),
                  std::string::npos);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    }
    // On Linux /proc is provided by the kernel and takes no new folders, even from root, so this
    // check also runs where the one above is skipped. The shorter text matches either "cannot be
    // created" or "cannot be written".
    EXPECT_NE(publish::OutputFolderProblem("/proc/pictavo-out/").find("cannot be"),
              std::string::npos);
}

}  // namespace
