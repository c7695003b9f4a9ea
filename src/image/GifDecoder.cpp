// GIF through giflib: the first frame, placed on the logical screen. Records are read one by
// one (not slurped) so that a frame's size is checked before its memory is taken.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "image/Decoders.h"

namespace image {
namespace {

// The position in the input, handed to giflib as its user data. `pos` stays at or below
// data.size(), which ReadBytes needs for its subtraction. The library keeps a pointer to this
// object, so it must outlive the GIF handle.
struct MemoryReader {
    Bytes data;
    std::size_t pos = 0;
};

// Copies what is left when less than `length` remains: asked for 256 with 10 left, it returns 10.
// giflib treats the short count as a read error.
int ReadBytes(GifFileType* gif, GifByteType* buffer, int length) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    // A negative length cast to size_t would become huge.
    if (length <= 0) return 0;
    const std::size_t n =
        std::min(static_cast<std::size_t>(length), reader->data.size() - reader->pos);
    std::memcpy(buffer, reader->data.data() + reader->pos, n);
    reader->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

std::string GifError(int code) {
    const char* text = GifErrorString(code);
    // giflib returns null for a code it does not know, and a string must not be built from null.
    return std::string("GIF: ") + (text ? text : "unreadable file");
}

}  // namespace

// Goes through the records until the first image, noting a transparent colour on the way, and
// returns once that frame is drawn. Drawing goes into a local image, so a failure halfway leaves
// `out` empty.
bool DecodeGif(Bytes data, const DecodeRequest& request, Image& out, std::string& error) {
    out.Clear();
    MemoryReader reader{data, 0};
    int code = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadBytes, &code));
    if (!gif) {
        error = GifError(code);
        return false;
    }
    // The start value is negative and so matches no pixel index. A graphics control extension
    // comes before its image, so the value is known by the time rows are drawn.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            error = GifError(gif->Error);
            return false;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            error = "GIF: the file holds no image";
            return false;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int extCode = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &extCode, &ext) == GIF_ERROR) {
                error = GifError(gif->Error);
                return false;
            }
            // ext[0] is the length of the sub-block and its data starts at ext[1]; the control
            // block takes 4 bytes.
            if (extCode == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
            }
            // An extension is a chain of sub-blocks, read until `ext` turns null. Stopping early
            // would leave the reader in the middle of it, and the next record type would be wrong.
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
                    error = GifError(gif->Error);
                    return false;
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
            error = GifError(gif->Error);
            return false;
        }
        const GifImageDesc& desc = gif->Image;
        // A frame's own colour table takes precedence over the shared one.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || map->ColorCount <= 0 || !map->Colors) {
            error = "GIF: the image has no colour table";
            return false;
        }
        const std::int64_t left = desc.Left, top = desc.Top;
        const std::int64_t fw = desc.Width, fh = desc.Height;
        // The canvas grows if the frame sticks out of the screen: with a screen 100 wide and a
        // frame 90 wide at left 20, cw is 110. This keeps the row writes below inside the image.
        const std::int64_t cw = std::max<std::int64_t>(gif->SWidth, left + fw);
        const std::int64_t ch = std::max<std::int64_t>(gif->SHeight, top + fh);
        if (!SizeAcceptable(fw, fh, request.maxPixels) ||
            !SizeAcceptable(cw, ch, request.maxPixels)) {
            error = "GIF: image size " + std::to_string(cw) + "x" + std::to_string(ch) +
                    " is not supported";
            return false;
        }
        Image result;
        // Transfer overwrites the info of `out` with that of `result`, so photo data set there
        // earlier would be lost without this copy.
        result.Info() = out.Info();
        if (!result.Create(static_cast<int>(cw), static_cast<int>(ch))) {
            error = "GIF: cannot hold the image";
            return false;
        }
        // Areas outside the frame and transparent pixels show the screen's background colour.
        const ColorMapObject* screenMap = gif->SColorMap;
        // With no usable background index, the canvas stays black as Create made it.
        if (screenMap && gif->SBackGroundColor >= 0 &&
            gif->SBackGroundColor < screenMap->ColorCount) {
            const GifColorType& bg = screenMap->Colors[gif->SBackGroundColor];
            result.Fill(Rgb{bg.Red, bg.Green, bg.Blue});
        }
        std::vector<GifPixelType> line(static_cast<std::size_t>(fw));
        auto putRow = [&](int y) {
            std::uint8_t* d =
                result.Row(static_cast<int>(top) + y) + static_cast<std::size_t>(left) * 3;
            for (std::int64_t x = 0; x < fw; ++x, d += 3) {
                const int index = line[static_cast<std::size_t>(x)];
                if (index == transparent) continue;
                if (index >= map->ColorCount) {
                    d[0] = d[1] = d[2] = 0;
                    continue;
                }
                const GifColorType& c = map->Colors[index];
                d[0] = c.Red;
                d[1] = c.Green;
                d[2] = c.Blue;
            }
        };
        auto readRow = [&](int y) {
            if (DGifGetLine(gif.get(), line.data(), static_cast<int>(fw)) == GIF_ERROR)
                return false;
            putRow(y);
            return true;
        };
        bool ok = true;
        // Interlaced rows arrive in four passes. For a height of 10 the order is 0, 8, then 4,
        // then 2, 6, then 1, 3, 5, 7, 9.
        if (desc.Interlace) {
            static constexpr int kStart[] = {0, 4, 2, 1};
            static constexpr int kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4 && ok; ++pass)
                for (int y = kStart[pass]; y < fh && ok; y += kStep[pass]) ok = readRow(y);
        } else {
            for (int y = 0; y < fh && ok; ++y) ok = readRow(y);
        }
        if (!ok) {
            error = GifError(gif->Error);
            return false;
        }
        result.Info().nSourceWidth = static_cast<int>(cw);
        result.Info().nSourceHeight = static_cast<int>(ch);
        out.Transfer(result);
        return true;
    }
}

}  // namespace image
