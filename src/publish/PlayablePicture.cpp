/*
 * Turns one picture into a JPEG in a given folder, deriving the file name from the source. A
 * failure gives an empty name and sets the error text.
 */
#include "publish/PlayablePicture.h"

#include "document/template/TemplatePaths.h"
#include "image/Image.h"
#include "image/JpegCodec.h"

namespace publish {

std::string WritePictureAsJpeg(const std::string& source, const std::string& folder, int quality,
                               std::string& error) {
    std::string name = FileNameOf(source) + ".jpg";
    SanitizeFileName(name, '-');
    // A bare ".jpg" means the source path held no file name.
    if (folder.empty() || name == ".jpg") {
        error = "there is no folder or file name to write it to.";
        return {};
    }
    image::Image picture;
    if (!picture.Load(source)) {
        error = picture.LastError().empty() ? "it cannot be read." : picture.LastError();
        return {};
    }
    // The folder is made only after the picture has loaded, so an unreadable one leaves no empty
    // folder behind.
    if (!CreateFolderTree(folder, &error)) return {};
    if (!image::SaveJpeg(picture, JoinPath(folder, name), quality, error)) return {};
    return name;
}

}  // namespace publish
