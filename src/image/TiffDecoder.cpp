// TIFF through libtiff's RGBA interface, which turns grey, palette, 16-bit, CMYK and YCbCr
// files into 8-bit RGBA. The first directory (page) is read.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "image/Decoders.h"

namespace image {
namespace {

// What the libtiff callbacks share through their opaque handle: the input bytes, the read position
// and the first error. DecodeTiff declares it before the TIFF handle, so it outlives the close.
struct MemoryFile {
    Bytes data;
    toff_t pos = 0;
    std::string error;
};

// Copies at most `size` bytes from the current position and moves on. With 10 bytes left, a
// request for 16 returns 10 and the next returns 0. A position beyond the end also returns 0,
// before the subtraction below could wrap.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* f = static_cast<MemoryFile*>(handle);
    if (size <= 0 || f->pos >= f->data.size()) return 0;
    const std::size_t n =
        std::min(static_cast<std::size_t>(size), static_cast<std::size_t>(f->data.size() - f->pos));
    std::memcpy(buffer, f->data.data() + f->pos, n);
    f->pos += n;
    return static_cast<tmsize_t>(n);
}

// The input is read-only, so a write is reported as failed.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(handle);
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<std::int64_t>(f->pos);
    else if (whence == SEEK_END)
        base = static_cast<std::int64_t>(f->data.size());
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    // libtiff passes relative offsets as unsigned values; they are signed moves.
    const std::int64_t move = static_cast<std::int64_t>(offset);
    // Both checks run before the addition, so it cannot overflow. From position 100 a move of -101
    // is refused and -100 gives 0; a target past the end of the data is accepted, and ReadProc
    // then returns 0 there.
    if (move < -base) return static_cast<toff_t>(-1);
    if (move > 0 && move > INT64_MAX - base) return static_cast<toff_t>(-1);
    f->pos = static_cast<toff_t>(base + move);
    return f->pos;
}

int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->data.size();
}
// Returning 0 says that no mapping is available, which leaves libtiff with ReadProc and SeekProc.
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// Keeps the first message only, as later ones are often consequences of it, and cuts its text to
// 511 characters. The nonzero result stops libtiff from calling its global handler as well.
int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* f = static_cast<MemoryFile*>(user);
    if (f->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        f->error = std::string(module ? module : "TIFF") + ": " + text;
    }
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

}  // namespace

bool DecodeTiff(Bytes data, const DecodeRequest& request, Image& out, std::string& error) {
    out.Clear();
    MemoryFile file{data, 0, {}};
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) {
        error = "TIFF: out of memory";
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &file);
    // A single allocation never needs more than the largest image we accept in 32-bit pixels.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                        static_cast<tmsize_t>(request.maxPixels * 4 + 65536));
    // In the mode, `r` reads and `m` turns memory mapping off. `tif` is declared after `file` and
    // `options`, so it is destroyed before them.
    std::unique_ptr<TIFF, TiffCloser> tif(
        TIFFClientOpenExt("memory", "rm", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                          MapProc, UnmapProc, options.get()));
    if (!tif) {
        error = file.error.empty() ? "TIFF: unreadable file" : "TIFF: " + file.error;
        return false;
    }
    // A tag that is absent leaves its zero in place for the size check.
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    if (!SizeAcceptable(w, h, request.maxPixels)) {
        error =
            "TIFF: image size " + std::to_string(w) + "x" + std::to_string(h) + " is not supported";
        return false;
    }
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif.get(), message)) {
        error = std::string("TIFF: ") + message;
        return false;
    }
    // The dimensions come from the file, so this allocation has to stay behind the size check.
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
    // The top-left orientation delivers the top row first; the final 1 makes libtiff stop at the
    // first error.
    if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1)) {
        error = file.error.empty() ? "TIFF: cannot read the image data" : "TIFF: " + file.error;
        return false;
    }
    Image result;
    result.Info() = out.Info();
    if (!result.Create(static_cast<int>(w), static_cast<int>(h))) {
        error = "TIFF: cannot hold the image";
        return false;
    }
    // Alpha is dropped. `d` runs on from row to row, which relies on Image rows having no padding
    // between them.
    std::uint8_t* d = result.Data();
    for (std::uint32_t px : raster) {
        *d++ = static_cast<std::uint8_t>(TIFFGetR(px));
        *d++ = static_cast<std::uint8_t>(TIFFGetG(px));
        *d++ = static_cast<std::uint8_t>(TIFFGetB(px));
    }
    result.Info().nSourceWidth = static_cast<int>(w);
    result.Info().nSourceHeight = static_cast<int>(h);
    out.Transfer(result);
    return true;
}

}  // namespace image
