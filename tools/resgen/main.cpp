// pictavo-resgen: builds the generated parts of the program folder from resources/.
//   pictavo-resgen theme-scripts <themes.txt> <folder>     theme_<clip id>.as descriptions
//   pictavo-resgen theme-catalogue <themes.txt> <folder>   theme.xml and the previews
//   pictavo-resgen transition-catalogue <folder>           transition.xml and 1.png .. 52.png
#include "ThemeResources.h"
#include "TransitionIcons.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Returns 0 on success, 1 when a step fails, with the reason on stderr, and 2 for a wrong command
// line.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    bool ok = false;
    auto makeFolder = [&](const std::string& folder) {
        // create_directories returns false for a folder that already exists, so success is judged
        // by the error code.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        return !ec;
    };
    // The argument count is tested first, which keeps args[0] from being read when no arguments
    // were given.
    if (args.size() == 3 && (args[0] == "theme-scripts" || args[0] == "theme-catalogue")) {
        std::vector<resgen::ThemeEntry> themes;
        if (!makeFolder(args[2])) {
            error = "cannot create " + args[2];
        } else if (resgen::ReadThemeTable(args[1], themes, error)) {
            ok = args[0] == "theme-scripts" ? resgen::WriteThemeScripts(themes, args[2], error)
                                            : resgen::WriteThemeCatalogue(themes, args[2], error);
        }
    } else if (args.size() == 2 && args[0] == "transition-catalogue") {
        // The writer runs only once the folder exists. If makeFolder fails, nothing has filled
        // error, and the empty string below tells that case from a writer's own message.
        ok = makeFolder(args[1]) && resgen::WriteTransitionCatalogue(args[1], error);
        if (!ok && error.empty()) {
            error = "cannot create " + args[1];
        }
    } else {
        std::fprintf(stderr,
                     "usage: pictavo-resgen theme-scripts|theme-catalogue <themes.txt> <folder>\n"
                     "       pictavo-resgen transition-catalogue <folder>\n");
        return 2;
    }
    if (!ok) {
        std::fprintf(stderr, "pictavo-resgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
