// The title the desktop shows for the main window: the program on a real X server (Xvfb),
// its windows' names read back with xwininfo.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../support/ScopedTemp.h"

namespace {

bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string RunAndRead(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

TEST(WindowTitleTest, TheDesktopShowsTheProductNameOnce) {
    if (!OnPath("xvfb-run") || !OnPath("xwininfo")) GTEST_SKIP() << "xvfb-run or xwininfo missing";
    testsupport::ScopedTempFolder home("pictavo-title");
    const std::string program = std::string(PICTAVO_TEST_BINARY_DIR) + "/bin/pictavo";
    // The program starts with its own settings; the script waits (up to a minute) for the
    // main window, prints every window's name and ends the program.
    const std::string script = home / "title.sh";
    std::ofstream(script) << "'" << program << "' >/dev/null 2>&1 &\n"
                          << "p=$!\n"
                          << "for i in $(seq 1 240); do\n"
                          << "  xwininfo -root -tree | grep -q 'v4.02' && break\n"
                          << "  sleep 0.25\n"
                          << "done\n"
                          << "xwininfo -root -tree\n"
                          << "kill $p\n"
                          << "wait $p\n";
    const std::string command = "env -u QT_QPA_PLATFORM HOME='" + home.Path() +
                                "' XDG_CONFIG_HOME='" + home / "config" + "' XDG_DATA_HOME='" +
                                home / "data" + "' xvfb-run -a sh '" + script + "' 2>&1";
    const std::string windows = RunAndRead(command);
    ASSERT_NE(windows.find("\"Pictavo Professional v4.02\""), std::string::npos) << windows;
    EXPECT_EQ(windows.find("v4.02 \xE2\x80\x94"), std::string::npos) << windows;
}

}  // namespace
