// The photo loading rules: every loaded image knows the photo's date and original size, and
// thumbnail mode keeps decoded images small (DCT scaling or the Exif thumbnail for JPEG,
// resizing after decoding for the other formats).
#include <cstdio>
#include <string>

#include "image/Decoders.h"
#include "image/Exif.h"
#include "image/Image.h"
#include "image/PhotoLoader.h"
#include "image/Resize.h"
#include "platform/AtomicFile.h"
#include "platform/FileTime.h"

namespace image {

int ThumbnailScaleDenominator(int width, int thumbnailSize) {
    if (thumbnailSize <= 0) return 1;
    const std::int64_t w = width, t = thumbnailSize;
    if (w < 2 * t) return 1;
    if (w < 4 * t) return 2;
    if (w < 8 * t) return 4;
    return 8;
}

namespace {

bool LoadJpeg(Bytes data, Image& img, std::string& error) {
    PhotoInfo& info = img.Info();
    ExifSummary exif;
    ReadExif(data, exif);
    if (!exif.dateTime.empty()) info.SetPhotoDateTime(exif.dateTime.c_str());

    // The frame header gives the true size even when an editor left stale Exif values.
    int headerW = 0, headerH = 0;
    std::string headerError;
    if (ReadJpegSize(data, headerW, headerH, headerError)) {
        info.nSourceWidth = headerW;
        info.nSourceHeight = headerH;
    } else if (exif.present) {
        info.nSourceWidth = exif.width;
        info.nSourceHeight = exif.height;
    }

    if (info.nThumbnailMode && exif.present && !exif.thumbnail.empty()) {
        const PhotoInfo kept = info;
        Image thumb;
        std::string thumbError;
        if (DecodeJpeg(Bytes(exif.thumbnail), DecodeRequest{}, thumb, thumbError)) {
            thumb.Info() = kept;
            img.Transfer(thumb);
            return true;
        }
        // A damaged thumbnail falls back to decoding the photo itself.
    }

    DecodeRequest request;
    if (info.nThumbnailMode) {
        const int size = info.nThumbnailSize;
        request.jpegScale = [size](int width, int) {
            return ThumbnailScaleDenominator(width, size);
        };
    }
    const PhotoInfo kept = info;
    if (!DecodeJpeg(data, request, img, error)) return false;
    // The decoder reports the header's size; the date and thumbnail values stay ours.
    const int w = img.Info().nSourceWidth, h = img.Info().nSourceHeight;
    img.Info() = kept;
    img.Info().nSourceWidth = w;
    img.Info().nSourceHeight = h;
    return true;
}

bool LoadOther(Bytes data, Image& img, std::string& error) {
    const PhotoInfo kept = img.Info();
    if (!DecodeImage(data, DecodeRequest{}, img, error)) return false;
    const int w = img.Width(), h = img.Height();
    img.Info() = kept;
    img.Info().nSourceWidth = w;
    img.Info().nSourceHeight = h;
    // A large picture is not kept at full size when only a thumbnail was asked for.
    const int t = kept.nThumbnailSize;
    if (kept.nThumbnailMode && t > 0 && (w > t || h > t)) {
        const Size fit = FitSize(w, h, t, t);
        Image small;
        if (!Resize(img, fit.width, fit.height, small, &error)) {
            img.Clear();
            return false;
        }
        img = std::move(small);
    }
    return true;
}

}  // namespace

Image::Image(const std::string& path, ImageType type, int thumbnailMode, int thumbnailSize) {
    info_.nThumbnailMode = thumbnailMode;
    info_.nThumbnailSize = thumbnailSize;
    Load(path, type);
}

bool Image::Load(const std::string& path, ImageType type) {
    // Which decoder runs is decided by the file's content, whatever the extension or the
    // caller's type says; the type is accepted for the callers' sake only.
    (void)type;
    Clear();
    info_.ClearPhotoData();
    lastError_.clear();

    platform::LocalDateTime t;
    if (!platform::GetFileModificationTime(path, t)) {
        lastError_ = "cannot find " + path;
        return false;
    }
    char date[32];
    std::snprintf(date, sizeof date, "%04d:%02d:%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    info_.SetPhotoDateTime(date);

    std::string bytes;
    std::string error;
    if (!platform::ReadWholeFile(path, bytes, &error, platform::kPhotoFileLimit)) {
        lastError_ = error;
        return false;
    }
    const Bytes data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const bool ok = DetectImageType(data) == ImageType::Jpeg ? LoadJpeg(data, *this, error)
                                                             : LoadOther(data, *this, error);
    if (!ok) {
        Clear();
        lastError_ = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace image
