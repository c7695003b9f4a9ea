#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace publish {

// What a classic publish run reads from the project, taken once when the run starts.
struct ClassicPublishSettings {
    int movieWidth = 640;
    int movieHeight = 480;
    int photoWidth = 640;  // size the photos are rendered at
    int photoHeight = 480;
    int thumbnailWidth = 120;
    int thumbnailHeight = 90;
    int frameRate = 25;  // 0 or less: 25
    int showDuration = 2;
    int transitionDuration = 2;
    std::uint32_t background = 0;  // COLORREF: red in the low byte
    int themeId = 0;
    int decorationId = 0;
    bool showThumbnails = false;
    std::string title = "My Album";
    int jpegQuality = 85;

    // Movie options and the two title and link settings.
    bool autoPlay = true;
    bool autoRepeat = true;
    bool showControlButton = true;
    bool enableUrl = true;
    bool continueAfterClick = true;
    bool useTitle = false;
    int urlTarget = 0;

    // Music: the files in play order and how they are encoded.
    std::vector<std::string> musicList;
    bool truncateMusic = true;
    int bitrate = 128;
    int sampleRate = 44100;
    bool stereo = true;

    // Folders end with '/'.
    std::string tempFolder;
    std::string outputFolder;
    std::string swfFileName = "myalbum.swf";
    std::string htmlFileName = "myalbum.html";
    std::string musicFileName = "bkmusic.mp3";
    // Where the FRAME and DECORATE clips are: the program folder's "clips/".
    std::string clipFolder;
    // The web player put beside the page (the program folder's "ruffle/"); empty: none.
    std::string webPlayerFolder;

    int EffectiveFrameRate() const { return frameRate > 0 ? frameRate : 25; }
};

}  // namespace publish
