/*
 * Finds a prebuilt clip file by type and number, reads it whole and parses it into a shared
 * character; a failed read or parse gives a null pointer and, if the caller passed `error`, the
 * reason.
 */
#include "platform/AppFolder.h"
#include "platform/AtomicFile.h"
#include "publish/PublishRun.h"
#include "swf/PrebuiltClip.h"

namespace publish {

std::shared_ptr<const swf::Character> LoadResourceClipFrom(const std::string& clipFolder, int id,
                                                           std::string_view type,
                                                           std::string* error) {
    std::string path = clipFolder;
    if (!path.empty() && path.back() != '/') path += '/';
    // Type "FRAME" and id 157 give FRAME_157.swf.
    path += std::string(type) + "_" + std::to_string(id) + ".swf";
    std::string bytes, why;
    if (!platform::ReadWholeFile(path, bytes, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    auto clip = swf::PrebuiltClip::FromSwf(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &why);
    // The parser is handed bytes without a name, so the path is put in front of its reason here.
    if (!clip && error) *error = path + ": " + why;
    return clip;
}

std::shared_ptr<const swf::Character> LoadResourceClip(int id, std::string_view type,
                                                       std::string* error) {
    return LoadResourceClipFrom(GetAppFolder() + "/clips/", id, type, error);
}

}  // namespace publish
