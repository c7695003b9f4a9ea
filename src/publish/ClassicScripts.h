#pragma once

#include "image/PhotoListNode.h"
#include "platform/Event.h"

#include <string>
#include <vector>

// The ActionScript texts of a classic movie: the settings of frame 3 and the variables of
// every photo, which the theme clips read.
namespace publish {

struct MovieOptions {
    bool haveMusic = false;
    bool autoPlay = true;
    bool autoRepeat = true;
    bool showButton = true;
    bool enableUrl = true;
    bool continuePlay = true;
};

// "stop();" and the movie options, the first action of frame 3.
std::string FirstFrameScript(const MovieOptions& options);

struct MovieGlobals {
    int totalImages = 0;
    int flashWidth = 640;
    int flashHeight = 480;
    int thumbnailWidth = 120;
    int thumbnailHeight = 90;
    int frameRate = 25;
    int showTitle = 0;
    std::string albumTitle;  // the project's title; escaped here
    int urlTarget = 0;       // 0 _blank, 1 _parent, 2 _self, 3 _top
};

std::string GlobalsScript(const MovieGlobals& globals);

// One statement per photo and variable, in the order the builder adds them: all titles, all
// descriptions, all links, the transition effects, transition durations, show durations and
// file names. Empty titles, descriptions and links are left out; n stays the photo's
// position. Null entries are not photos. Before each photo of each group the cancel event is
// looked at; when it is set the list ends there and `cancelled` is set.
std::vector<std::string> PhotoStatements(const std::vector<_PHOTO_LIST_NODE*>& photos,
                                         const platform::Event* cancel = nullptr,
                                         bool* cancelled = nullptr);

}  // namespace publish
