/*
 * Builds the ActionScript text that sets a movie's _global variables. FirstFrameScript and
 * GlobalsScript each return one block for the whole movie, while PhotoStatements returns a list
 * with separate statements for each photo. The functions keep no state between calls.
 */
#include "publish/ClassicScripts.h"

#include "publish/ScriptText.h"

#include <cstdio>
#include <functional>

namespace publish {

std::string FirstFrameScript(const MovieOptions& o) {
    char text[512];
    // Each option prints as a single 0 or 1, so the length is fixed and well below the buffer
    // size. snprintf would cut a longer format without notice.
    std::snprintf(
        text, sizeof text,
        "_global.havemusic=%d;\r\n\t\t\t\t\t\t\t\t_global.autoplay=%d;\r\n\t\t\t\t\t\t\t\t"
        "_global.autorepeat=%d;\r\n\t\t\t\t\t\t\t\t_global.showbutton=%d;\r\n\t\t\t\t\t\t\t\t"
        "_global.enableurl=%d;\r\n\t\t\t\t\t\t\t\t_global.continueplay=%d;\r\n",
        o.haveMusic ? 1 : 0, o.autoPlay ? 1 : 0, o.autoRepeat ? 1 : 0, o.showButton ? 1 : 0,
        o.enableUrl ? 1 : 0, o.continuePlay ? 1 : 0);
    return std::string("stop();\r\n_global.showboolean=0;\r\n") + text;
}

// The variable names, "thumnail" included, are what a clip has to read, so changing one here alone
// would leave such a clip without its value.
std::string GlobalsScript(const MovieGlobals& g) {
    char numbers[512];
    std::snprintf(numbers, sizeof numbers,
                  "_global.total_images=%d;\r\n_global.flash_width=%d;\r\n_global.flash_height=%d;"
                  "\r\n_global.thumnail_width=%d;\r\n_global.thumnail_height=%d;\r\n"
                  "_global.frame_rate=%d;\r\n_global.show_title=%d;\r\n",
                  g.totalImages, g.flashWidth, g.flashHeight, g.thumbnailWidth, g.thumbnailHeight,
                  g.frameRate, g.showTitle);
    std::string text = numbers;
    // The title can have any length, so it is appended to the string and not printed into the
    // fixed buffer. It is converted to UTF-8 first and then escaped for the quotes around it.
    text += "_global.album_title=\"" + EscapeScriptString(AnsiToUtf8(g.albumTitle)) + "\";\r\n";
    text += "_global.url_target=" + std::to_string(g.urlTarget) + ";\r\n";
    return text;
}

std::vector<std::string> PhotoStatements(const std::vector<_PHOTO_LIST_NODE*>& photos,
                                         const platform::Event* cancel, bool* cancelled) {
    using Rule = std::function<void(const _PHOTO_LIST_NODE&, int, std::vector<std::string>&)>;
    // Makes a rule from a variable name, a member pointer and a function that converts the raw
    // text. The name is kept as a view, so it must outlive the rule, as the literals below do.
    auto text = [](std::string_view variable, auto field, auto value) -> Rule {
        return [=](const _PHOTO_LIST_NODE& p, int n, std::vector<std::string>& out) {
            std::string_view raw = image::NodeText(p.*field);
            if (!raw.empty()) out.push_back(StringStatement(variable, n, value(raw)));
        };
    };
    auto number = [](std::string_view variable, auto field) -> Rule {
        return [=](const _PHOTO_LIST_NODE& p, int n, std::vector<std::string>& out) {
            out.push_back(NumberStatement(variable, n, p.*field));
        };
    };
    const Rule rules[] = {
        text("_global.title", &_PHOTO_LIST_NODE::szTitle, TitleValue),
        text("_global.desc", &_PHOTO_LIST_NODE::szDescription, DescriptionValue),
        text("_global.url", &_PHOTO_LIST_NODE::szUrl, LinkValue),
        number("_global.trans_id", &_PHOTO_LIST_NODE::nTransitionEffect),
        number("_global.trans", &_PHOTO_LIST_NODE::nTransitionDuration),
        number("_global.show", &_PHOTO_LIST_NODE::nShowDuration),
        [](const _PHOTO_LIST_NODE&, int n, std::vector<std::string>& out) {
            out.push_back(StringStatement("_global.file", n, FileValue(n)));
        },
    };
    std::vector<std::string> statements;
    if (cancelled) *cancelled = false;
    // The rules form the outer loop, which is what groups the statements by variable. Three photos
    // give at most 7 x 3 = 21 statements.
    for (const Rule& rule : rules) {
        int n = 0;
        for (const _PHOTO_LIST_NODE* photo : photos) {
            if (!photo) continue;
            if (cancel && cancel->IsSet()) {
                if (cancelled) *cancelled = true;
                return statements;
            }
            rule(*photo, n, statements);
            // Counts a photo even when its rule added nothing, so the numbers agree between
            // groups. For the list A, null, B with no title on A, the one title statement is B's,
            // with n = 1.
            ++n;
        }
    }
    return statements;
}

}  // namespace publish
