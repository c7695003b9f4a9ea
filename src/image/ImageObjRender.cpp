// Rendering a photo of the list: decode (JPEG at the smallest DCT scale that still covers the
// output), crop, resize to fit, brightness and contrast, rotate, centre on the background
// colour, encode as baseline JPEG.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "image/Decoders.h"
#include "image/ImageObj.h"
#include "image/JpegCodec.h"
#include "image/Resize.h"
#include "platform/AtomicFile.h"
#include "platform/FileReader.h"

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

namespace {

// The size the decoded, cropped photo is resized to before it is turned into width x height.
image::Size FitTurned(const image::Image& photo, int angle, int width, int height) {
    const bool sideways = angle == 90 || angle == 270;
    return image::FitSize(photo.Width(), photo.Height(), sideways ? height : width,
                          sideways ? width : height);
}

// Puts the photo, resized to FitTurned, into width x height: brightness and contrast, turn,
// centre on the background colour.
bool ComposeSlide(image::Image scaled, const image::PhotoEdits& edits, int angle,
                  std::uint32_t background, int width, int height, image::Image& out,
                  std::string* error) {
    image::ApplyBrightnessContrast(scaled, edits.brightness, edits.contrast);
    scaled.Rotate(angle);

    image::Image canvas(width, height, image::RgbFromColorRef(background));
    if (!canvas.IsValid()) {
        if (error) *error = "cannot hold the output image";
        return false;
    }
    const int x0 = (width - scaled.Width()) / 2, y0 = (height - scaled.Height()) / 2;
    for (int y = 0; y < scaled.Height(); ++y)
        std::memcpy(canvas.Row(y0 + y) + static_cast<std::size_t>(x0) * 3, scaled.Row(y),
                    scaled.Stride());
    out = std::move(canvas);
    return true;
}

}  // namespace

long CImageObj::RenderNodeSizes(int index, const std::vector<image::Size>& sizes,
                                std::vector<image::Image>& out, std::string* error) const {
    auto fail = [&](const std::string& what) {
        out.clear();
        if (error) *error = what;
        return -1L;
    };
    out.clear();
    const NodeData* entry = EntryAt(index);
    if (!entry || !entry->node) return fail("no photo at index " + std::to_string(index));
    if (sizes.empty()) return fail("no output size");
    for (const image::Size& size : sizes) {
        if (size.width <= 0 || size.height <= 0 || !image::SizeAcceptable(size.width, size.height))
            return fail("unusable output size " + std::to_string(size.width) + "x" +
                        std::to_string(size.height));
    }
    const _PHOTO_LIST_NODE& node = *entry->node;
    const std::string path(image::NodeText(node.szPath));
    int angle = node.nRotateAngle % 360;
    if (angle < 0) angle += 360;
    if (angle % 90 != 0) angle = 0;  // only quarter turns exist
    const bool sideways = angle == 90 || angle == 270;

    platform::FileReader file;
    std::string readError;
    if (!file.Open(path, platform::kPhotoFileLimit, &readError)) return fail(readError);
    const image::ReadMore read = [&file](std::uint8_t* buffer, std::size_t size, std::string& why) {
        return file.Read(buffer, size, &why);
    };

    image::PhotoEdits edits = entry->edits;
    edits.Normalize();
    image::DecodeRequest request;
    // One decode serves every size: the smallest DCT scale that still covers the largest.
    request.jpegScale = [&](int w, int h) {
        int denom = 8;
        for (const image::Size& size : sizes) {
            const int boxW = sideways ? size.height : size.width;
            const int boxH = sideways ? size.width : size.height;
            denom = std::min(denom, image::RenderScaleDenominator(w, h, edits, boxW, boxH));
        }
        return denom;
    };
    image::Image photo;
    std::string decodeError;
    // A JPEG streams through a small buffer. Other formats are read whole; each render thread
    // keeps that buffer, since a fresh one per photo would have the system hand out and clear
    // megabytes of new pages every time.
    thread_local std::string whole;
    const bool decoded = image::DecodeImageFrom(read, request, photo, decodeError, whole);
    whole.clear();  // the file is not needed past the decode; the buffer stays for the next
    file.Close();
    if (!decoded) return fail(path + ": " + decodeError);
    if (!image::ApplyCrop(photo, edits)) return fail("cannot crop " + path);

    // Every size is resized from the one decode; the decoded photo goes before the canvases
    // are made.
    std::vector<image::Size> fits;
    for (const image::Size& size : sizes)
        fits.push_back(FitTurned(photo, angle, size.width, size.height));
    std::vector<image::Image> scaled;
    std::string resizeError;
    if (!image::ResizeEach(photo, fits, scaled, &resizeError)) return fail(resizeError);
    photo.Clear();
    std::vector<image::Image> rendered(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::string composeError;
        if (!ComposeSlide(std::move(scaled[i]), edits, angle,
                          static_cast<std::uint32_t>(node.crBackground), sizes[i].width,
                          sizes[i].height, rendered[i], &composeError))
            return fail(composeError);
    }
    out = std::move(rendered);
    return 0;
}

long CImageObj::RenderNode(int index, int width, int height, image::Image& out,
                           std::string* error) const {
    std::vector<image::Image> images;
    const long result = RenderNodeSizes(index, {image::Size{width, height}}, images, error);
    if (result < 0) {
        out.Clear();
        return result;
    }
    out = std::move(images.front());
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

long CImageObj::SaveNodeToFiles(int index, const std::vector<image::RenderTarget>& targets,
                                int quality, std::vector<long>& results, std::string* error) const {
    results.assign(targets.size(), -1);
    std::vector<image::Size> sizes;
    for (const image::RenderTarget& t : targets) sizes.push_back({t.width, t.height});
    std::vector<image::Image> rendered;
    if (RenderNodeSizes(index, sizes, rendered, error) < 0) return -1;
    long worst = 0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        std::string saveError;
        results[i] =
            image::SaveJpeg(rendered[i], targets[i].path, quality, saveError, targets[i].scratch)
                ? 0
                : -2;
        if (results[i] < 0 && error) *error = saveError;
        worst = std::min(worst, results[i]);
    }
    return worst;
}
