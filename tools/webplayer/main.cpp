// pictavo-webplayer PLAYER_FOLDER
//
// Writes the data scripts of the player's WebAssembly and its file loader into PLAYER_FOLDER
// (a folder holding ruffle.js and its parts). The exit status is 1 when the folder is not a
// player or a file cannot be written, 2 for bad arguments.
#include <cstdio>
#include <string>

#include "publish/WebPlayerData.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: pictavo-webplayer PLAYER_FOLDER\n", stderr);
        return 2;
    }
    std::string error;
    if (!publish::PrepareWebPlayer(argv[1], &error)) {
        std::fprintf(stderr, "pictavo-webplayer: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
