// pictavo-tplgen gallery <templates.txt> <pages folder> <data folder>
//   writes the template gallery into the program folder.
#include "TemplateGallery.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    tplgen::Gallery gallery;
    std::string error;
    if (args.size() == 4 && args[0] == "gallery") {
        if (tplgen::ReadGallery(args[1], gallery, error) &&
            tplgen::WriteGallery(gallery, args[2], args[3], error)) {
            return 0;
        }
    } else {
        std::fprintf(stderr,
                     "usage: pictavo-tplgen gallery <templates.txt> <pages> <data folder>\n");
        return 2;
    }
    std::fprintf(stderr, "pictavo-tplgen: %s\n", error.c_str());
    return 1;
}
