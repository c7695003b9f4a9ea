/*
 * Checks that a launch target is classified before anything is opened and that programs are
 * started with their arguments intact. Targets are plain strings or files made by the fixture's
 * SetUp. Where a program has to be found or run, the tests put small shell scripts in a temporary
 * folder and, for lookups, point PATH at it. A started script reports what it received through a
 * file, and the test polls for that file because the script may still be running when the call
 * returns.
 */
#include "platform/Launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "../support/ScopedTemp.h"

namespace {

using platform::LaunchKind;
using testsupport::ScopedEnv;
using testsupport::ScopedTempFolder;

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to exist first: ofstream creates files but not folders, and a failed open
        // would go unnoticed here.
        std::filesystem::create_directories(temp_ / "output folder");
        std::ofstream(temp_ / "output folder/myalbum.html") << "<html></html>";
        std::ofstream(temp_ / "upload.HTML") << "x";
        std::ofstream(temp_ / "script.sh") << "#!/bin/sh\n";
        std::ofstream(temp_ / "page.desktop") << "[Desktop Entry]\n";
        // The extension is one that is accepted elsewhere, so the execute bits set next are what
        // get this file refused.
        std::ofstream(temp_ / "runme.html") << "x";
        ::chmod((temp_ / "runme.html").c_str(), 0755);
        std::ofstream(temp_ / "noextension") << "x";
    }
    ScopedTempFolder temp_{"launcher"};
};

TEST_F(LauncherTest, OnlyWebAndMailAddressesAndExistingDocumentsAreOpened) {
    struct Case {
        std::string target;
        LaunchKind expected;
    };
    const Case cases[] = {
        {"http://www.example.com/", LaunchKind::WebAddress},
        {"https://example.com/a/b?x=1&y=%20z#frag", LaunchKind::WebAddress},
        {"HTTPS://EXAMPLE.COM", LaunchKind::WebAddress},
        {"http://user@host:8080/p", LaunchKind::WebAddress},
        {"mailto:someone@example.org", LaunchKind::MailAddress},
        {"MAILTO:a@b.c?subject=Hi", LaunchKind::MailAddress},
        {temp_ / "output folder", LaunchKind::Folder},
        {temp_ / "output folder/", LaunchKind::Folder},
        {temp_ / "output folder/myalbum.html", LaunchKind::File},
        {temp_ / "upload.HTML", LaunchKind::File},
        // Refused:
        {"", LaunchKind::Refused},
        {"www.example.com", LaunchKind::Refused},
        {"ftp://example.com/", LaunchKind::Refused},
        {"file:///etc/passwd", LaunchKind::Refused},
        {"javascript:alert(1)", LaunchKind::Refused},
        {"http://", LaunchKind::Refused},
        {"http:///path", LaunchKind::Refused},
        {"https://:80/", LaunchKind::Refused},
        {"http//example.com", LaunchKind::Refused},
        {"http://example.com/a b", LaunchKind::Refused},
        {"http://example.com/\"quoted\"", LaunchKind::Refused},
        {"http://example.com/`id`", LaunchKind::Refused},
        {"http://example.com/\nsecond", LaunchKind::Refused},
        {"https://ex\xC3\xA4mple.com/", LaunchKind::Refused},
        {"mailto:", LaunchKind::Refused},
        {"--help", LaunchKind::Refused},
        {"-x", LaunchKind::Refused},
        {"relative/path", LaunchKind::Refused},
        {temp_ / "missing", LaunchKind::Refused},
        {temp_ / "script.sh", LaunchKind::Refused},
        {temp_ / "page.desktop", LaunchKind::Refused},
        {temp_ / "runme.html", LaunchKind::Refused},
        {temp_ / "noextension", LaunchKind::Refused},
        {"/dev/null", LaunchKind::Refused},
    };
    for (const Case& c : cases) {
        const auto decision = platform::CheckLaunchTarget(c.target);
        EXPECT_EQ(decision.kind, c.expected) << c.target;
        // A reason is given exactly when the target is refused, never along with an allowed one.
        EXPECT_EQ(decision.Allowed(), decision.reason.empty()) << c.target;
    }
}

// A stand-in for xdg-open that records its arguments proves the target arrives as one
// argument, untouched by any shell.
TEST_F(LauncherTest, OpenerGetsTheTargetAsOneArgument) {
    ScopedEnv env;
    std::filesystem::create_directories(temp_ / "bin");
    const std::string record = temp_ / "args.txt";
    {
        // The script writes to a .part file and then renames it, so the record appears complete in
        // one step and the polling loop cannot read half of it. mv needs its full path because
        // PATH will hold only this folder. The inner block closes the stream before the script is
        // run; Linux refuses to execute a file still open for writing.
        std::ofstream script(temp_ / "bin/xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record << ".part'\n/bin/mv '"
               << record << ".part' '" << record << "'\n";
    }
    ::chmod((temp_ / "bin/xdg-open").c_str(), 0755);
    // PATH is replaced, not extended, so an installed xdg-open cannot be picked up instead.
    env.Set("PATH", temp_ / "bin");

    // A shell would run the $(...) part, end the command at the semicolon and strip the quotes.
    // The blank is written as %20 because a raw one gets a web address refused.
    const std::string target = "https://example.com/a?x=1&y=$(touch%20pwned);z='q'";
    std::string error;
    ASSERT_TRUE(platform::OpenWithDesktop(target, &error)) << error;
    // Waits at most 500 times 10 ms, about five seconds; after that the comparison below fails on
    // empty text.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(record);
    std::stringstream got;
    got << in.rdbuf();
    // The leading 1 is the script's argument count; a target split at some character would give a
    // higher one.
    EXPECT_EQ(got.str(), "1\n" + target + "\n");
    EXPECT_FALSE(std::filesystem::exists(temp_ / "pwned"));
}

TEST_F(LauncherTest, RefusedTargetsAndAMissingOpenerAreReported) {
    ScopedEnv env;
    // This folder is never created, so the search for an opener finds nothing.
    env.Set("PATH", temp_ / "empty");
    std::string error;
    EXPECT_FALSE(platform::OpenWithDesktop("file:///etc/passwd", &error));
    EXPECT_NE(error.find("file:///etc/passwd"), std::string::npos);
    // Cleared so that the next check sees only what the second call reports.
    error.clear();
    EXPECT_FALSE(platform::OpenWithDesktop("https://example.com/", &error));
    EXPECT_NE(error.find("xdg-open"), std::string::npos);
}

// The volume control is looked for on PATH each time: the current desktop's own first, then a
// common mixer; none gives an empty command.
TEST_F(LauncherTest, VolumeControlIsTheDesktopsOwnFirstThenACommonMixer) {
    struct Case {
        std::vector<std::string> programs;  // on PATH
        const char* desktop;                // XDG_CURRENT_DESKTOP, null: unset
        std::vector<std::string> expected;  // after the program's folder
    };
    // The desktop variable can be a colon-separated list, and "ubuntu:GNOME" counts as GNOME. A
    // desktop's own control is used only on that desktop: under XFCE, gnome-control-center alone
    // gives an empty command.
    const Case cases[] = {
        {{}, nullptr, {}},
        {{"pavucontrol"}, nullptr, {"pavucontrol"}},
        {{"pavucontrol", "gnome-control-center"},
         "ubuntu:GNOME",
         {"gnome-control-center", "sound"}},
        {{"pavucontrol", "systemsettings"}, "KDE", {"systemsettings", "kcm_pulseaudio"}},
        // The desktop's own is missing: a common mixer.
        {{"pavucontrol-qt"}, "GNOME", {"pavucontrol-qt"}},
        {{"gnome-control-center"}, "XFCE", {}},
        {{"mate-volume-control", "pavucontrol"}, "MATE", {"mate-volume-control"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        ScopedEnv env;
        // A folder of its own for each case (bin0, bin1 and so on) keeps programs from earlier
        // cases off PATH.
        const std::string bin = temp_ / ("bin" + std::to_string(n++));
        std::filesystem::create_directories(bin);
        for (const std::string& program : c.programs) {
            std::ofstream(bin + "/" + program) << "#!/bin/sh\n";
            ::chmod((bin + "/" + program).c_str(), 0755);
        }
        env.Set("PATH", bin);
        if (c.desktop) {
            env.Set("XDG_CURRENT_DESKTOP", c.desktop);
        } else {
            // The desktop session running the tests may have set this, which would change the
            // expected choice.
            env.Unset("XDG_CURRENT_DESKTOP");
        }
        std::vector<std::string> expected = c.expected;
        // Only the program gets the folder in front; what follows are its arguments. The third
        // case expects bin2/gnome-control-center, then "sound".
        if (!expected.empty()) expected[0] = bin + "/" + expected[0];
        EXPECT_EQ(platform::FindVolumeControl(), expected) << (c.desktop ? c.desktop : "-");
    }
}

TEST_F(LauncherTest, StartProgramPassesEachArgumentAsItIsWithoutAShell) {
    const std::string record = temp_ / "args.txt";
    {
        std::ofstream script(temp_ / "record");
        // "$@" prints each argument on a line of its own, so a split or joined argument shows up
        // in the record.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record << ".part'\n/bin/mv '"
               << record << ".part' '" << record << "'\n";
    }
    ::chmod((temp_ / "record").c_str(), 0755);
    std::string error;
    ASSERT_TRUE(platform::StartProgram({temp_ / "record", "sound", "a b;$(touch pwned)"}, &error))
        << error;
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(record);
    std::stringstream got;
    got << in.rdbuf();
    // The count is 2, not 3: the first element names the program and is not one of its arguments.
    EXPECT_EQ(got.str(), "2\nsound\na b;$(touch pwned)\n");
    EXPECT_FALSE(std::filesystem::exists(temp_ / "pwned"));

    // An empty command and a bare name both fail. A full path is what FindVolumeControl returns,
    // so its result can be passed on directly.
    EXPECT_FALSE(platform::StartProgram({}, &error));
    EXPECT_FALSE(platform::StartProgram({"record"}, &error));  // not a full path
    EXPECT_FALSE(platform::StartProgram({temp_ / "missing"}, &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

}  // namespace
