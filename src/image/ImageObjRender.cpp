// Rendering a photo of the list: decode (JPEG at the smallest DCT scale that still covers the
// output), crop, resize to fit, brightness and contrast, rotate, centre on the background
// colour, encode as baseline JPEG.
#include <cstring>
#include <string>

#include "image/Decoders.h"
#include "image/ImageObj.h"
#include "image/JpegCodec.h"
#include "image/Resize.h"
#include "platform/AtomicFile.h"

namespace image {

int RenderScaleDenominator(int srcW, int srcH, const PhotoEdits& edits, int boxW, int boxH) {
    const image::CropRect crop = image::CropRectFor(edits, srcW, srcH);
    const image::Size fit = image::FitSize(crop.width, crop.height, boxW, boxH);
    for (int denom : {8, 4, 2}) {
        // libjpeg rounds scaled sizes up; be conservative and round the crop down.
        if (crop.width / denom >= fit.width && crop.height / denom >= fit.height) return denom;
    }
    return 1;
}

}  // namespace image

long CImageObj::RenderNode(int index, int width, int height, image::Image& out,
                           std::string* error) const {
    auto fail = [&](const std::string& what) {
        out.Clear();
        if (error) *error = what;
        return -1L;
    };
    const NodeData* entry = EntryAt(index);
    if (!entry || !entry->node) return fail("no photo at index " + std::to_string(index));
    if (width <= 0 || height <= 0 || !image::SizeAcceptable(width, height))
        return fail("unusable output size " + std::to_string(width) + "x" + std::to_string(height));
    const _PHOTO_LIST_NODE& node = *entry->node;
    const std::string path(image::NodeText(node.szPath));
    int angle = node.nRotateAngle % 360;
    if (angle < 0) angle += 360;
    if (angle % 90 != 0) angle = 0;  // only quarter turns exist
    const bool sideways = angle == 90 || angle == 270;
    // The box the photo must fit before it is turned.
    const int boxW = sideways ? height : width;
    const int boxH = sideways ? width : height;

    std::string bytes, readError;
    if (!platform::ReadWholeFile(path, bytes, &readError, platform::kPhotoFileLimit))
        return fail(readError);
    const image::Bytes data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());

    image::PhotoEdits edits = entry->edits;
    edits.Normalize();
    image::DecodeRequest request;
    request.jpegScale = [&](int w, int h) {
        return image::RenderScaleDenominator(w, h, edits, boxW, boxH);
    };
    image::Image photo;
    std::string decodeError;
    if (!image::DecodeImage(data, request, photo, decodeError))
        return fail(path + ": " + decodeError);

    if (!image::ApplyCrop(photo, edits)) return fail("cannot crop " + path);
    const image::Size fit = image::FitSize(photo.Width(), photo.Height(), boxW, boxH);
    image::Image scaled;
    std::string resizeError;
    if (!image::Resize(photo, fit.width, fit.height, scaled, &resizeError))
        return fail(resizeError);
    photo.Clear();
    image::ApplyBrightnessContrast(scaled, edits.brightness, edits.contrast);
    scaled.Rotate(angle);

    image::Image canvas(width, height,
                        image::RgbFromColorRef(static_cast<std::uint32_t>(node.crBackground)));
    if (!canvas.IsValid()) return fail("cannot hold the output image");
    const int x0 = (width - scaled.Width()) / 2, y0 = (height - scaled.Height()) / 2;
    for (int y = 0; y < scaled.Height(); ++y)
        std::memcpy(canvas.Row(y0 + y) + static_cast<std::size_t>(x0) * 3, scaled.Row(y),
                    scaled.Stride());
    out = std::move(canvas);
    return 0;
}

long CImageObj::SaveNodeToFile(const std::string& path, int index, int width, int height,
                               int quality, int mode) {
    (void)mode;
    image::Image rendered;
    std::string error;
    if (RenderNode(index, width, height, rendered, &error) < 0) return -1;
    if (!image::SaveJpeg(rendered, path, quality, error)) return -2;
    return 0;
}
