/*
 * Builds the record of one photo from its path: the title comes from the file name, the link and
 * movie values from the project, the description from the photo's Exif data.
 */
#include "document/AlbumProject.h"
#include "document/CommonHelpers.h"
#include "document/ExifSummary.h"
#include "image/ExifInfo.h"

std::unique_ptr<_PHOTO_LIST_NODE> CAlbumProject::CreatePhotoNode(const std::string& path) const {
    // Equal size is refused too, because the terminating zero needs a byte.
    if (path.size() >= sizeof(_PHOTO_LIST_NODE::szPath)) return nullptr;
    auto node = std::make_unique<_PHOTO_LIST_NODE>();  // zeroed
    node->nFrameRate = nFrameRate;
    node->nReserved = 1;
    node->crBackground = static_cast<std::int32_t>(crBackground);

    // The title is the file name without folder and extension.
    const std::size_t slash = path.find_last_of("/\\");
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = title.find_last_of('.');
    // A leading dot is not an extension: ".jpg" stays whole, while "a.b.jpg" becomes "a.b".
    if (dot != std::string::npos && dot > 0) title.erase(dot);
    image::SetNodeText(node->szTitle, title);
    image::SetNodeText(node->szUrl, strDefaultURL);
    image::SetNodeText(node->szPath, path);

    image::ExifInfo exif;
    if (ReadExifInfo(path, &exif) && exif.isExif) {
        std::string summary;
        AnsiToUtf8(FormatExifSummary(exif), summary);  // camera strings need not be UTF-8
        image::SetNodeText(node->szDescription, summary);
    }
    return node;
}
