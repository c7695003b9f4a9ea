// The movie views' web engine is told before it starts whether to run inside its sandbox: as
// root, or where the sandbox cannot start, it runs without one rather than end the program.
#include "widgets/swfview/WebEngineSandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WebEngineSandbox, RootOrASandboxThatCannotStartTurnsItOffOnceWithANote) {
    struct Case {
        const char* what;
        std::string flags;
        bool disabled;
        bool superuser;
        bool canStart;
        bool changed;
        std::string flagsAfter;
        bool noted;
        bool probed;
    };
    const Case cases[] = {
        // The fault: as root the engine's browser stopped the whole program at the first view.
        {"root", "", false, true, true, true, "--no-sandbox", true, false},
        {"root keeps the other flags", "--disable-gpu --lang=en", false, true, true, true,
         "--disable-gpu --lang=en --no-sandbox", true, false},
        {"root, already off by flag", "--disable-gpu --no-sandbox", false, true, true, false,
         "--disable-gpu --no-sandbox", false, false},
        {"root, already off by the environment", "", true, true, true, false, "", false, false},
        {"a user where the sandbox cannot start", "", false, false, false, true, "--no-sandbox",
         true, true},
        {"a user where the sandbox starts", "--disable-gpu", false, false, true, false,
         "--disable-gpu", false, true},
        {"a flag that only looks like it", "--no-sandboxing", false, true, true, true,
         "--no-sandboxing --no-sandbox", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool probed = false;
        const app::WebSandboxChoice choice =
            app::ChooseWebSandbox(c.flags, c.disabled, c.superuser, [&] {
                probed = true;
                return c.canStart;
            });
        EXPECT_EQ(choice.changed, c.changed);
        EXPECT_EQ(choice.flags, c.flagsAfter);
        EXPECT_EQ(!choice.note.empty(), c.noted) << choice.note;
        EXPECT_EQ(choice.note.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(probed, c.probed);
    }
}

}  // namespace
