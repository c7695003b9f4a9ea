// How much memory a photo's rendering takes, from its header, so that a caller can refuse a
// picture that is too large and hold back huge ones before any pixel is decoded.
#include <string>

#include "image/ImageHeader.h"
#include "image/ImageObj.h"
#include "image/PhotoEdits.h"

bool CImageObj::MeasureNode(int index, int width, int height, std::uint64_t maxPixels,
                            std::uint64_t& bytes, std::string* error) const {
    bytes = 0;
    const NodeData* entry = EntryAt(index);
    if (!entry || !entry->node) {
        if (error) *error = "no photo at index " + std::to_string(index);
        return false;
    }
    const std::string path(image::NodeText(entry->node->szPath));
    // Each render thread measures photo after photo: the head's buffer stays with the thread
    // rather than being handed out and cleared afresh each time.
    thread_local std::string head;
    if (!image::ReadFileHead(path, head, error)) return false;
    const image::Bytes data(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
    int w = 0, h = 0;
    if (!image::ReadHeaderSize(data, w, h)) return true;  // the decoder will judge it

    const std::uint64_t pixels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    if (pixels > maxPixels) {
        if (error)
            *error = path + ": the picture has " + std::to_string(pixels / 1000000) +
                     " megapixels (" + std::to_string(w) + " x " + std::to_string(h) +
                     "); at most " + std::to_string(maxPixels / 1000000) +
                     " megapixels are rendered";
        return false;
    }
    std::uint64_t decoded = pixels * 4;  // decoders may go through 32 bits a pixel
    if (image::DetectImageType(data) == image::ImageType::Jpeg) {
        // JPEGs are decoded at the DCT scale that still covers the output.
        image::PhotoEdits edits = entry->edits;
        edits.Normalize();
        const int angle = ((entry->node->nRotateAngle % 360) + 360) % 360;
        const bool sideways = angle == 90 || angle == 270;
        const int d = image::RenderScaleDenominator(w, h, edits, sideways ? height : width,
                                                    sideways ? width : height);
        const std::uint64_t sw = static_cast<std::uint64_t>((w + d - 1) / d);
        const std::uint64_t sh = static_cast<std::uint64_t>((h + d - 1) / d);
        decoded = sw * sh * 3;
    }
    const std::uint64_t output = static_cast<std::uint64_t>(width > 0 ? width : 0) *
                                 static_cast<std::uint64_t>(height > 0 ? height : 0) * 3;
    bytes = decoded + 2 * output;
    return true;
}
