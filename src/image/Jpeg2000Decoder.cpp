// JPEG-2000 (JP2 files and raw J2K codestreams) through openjpeg, in strict mode so that a
// truncated codestream fails instead of giving a blurred partial image.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "image/Decoders.h"

namespace image {
namespace {

// The read cursor that the three stream callbacks share through openjpeg's user pointer. Each
// callback keeps pos between 0 and data.size(), so data.size() - pos never wraps.
struct MemoryStream {
    Bytes data;
    std::size_t pos = 0;
};

// Hands out at most what is left, so the last read may be short: with 100 bytes left and 65536
// asked for, it copies 100. Only the next call returns -1, which is how openjpeg learns that the
// stream has ended.
OPJ_SIZE_T ReadFn(void* buffer, OPJ_SIZE_T size, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    if (m->pos >= m->data.size()) return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t n = std::min<std::size_t>(size, m->data.size() - m->pos);
    std::memcpy(buffer, m->data.data() + m->pos, n);
    m->pos += n;
    return n;
}

// Moves as far as the data allows and returns the signed distance really covered. At pos 10, a
// count of -25 goes back to 0 and returns -10.
OPJ_OFF_T SkipFn(OPJ_OFF_T count, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    if (count < 0) {
        const std::size_t back = std::min<std::size_t>(static_cast<std::size_t>(-count), m->pos);
        m->pos -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    const std::size_t forward =
        std::min<std::size_t>(static_cast<std::size_t>(count), m->data.size() - m->pos);
    m->pos += forward;
    return static_cast<OPJ_OFF_T>(forward);
}

// An offset equal to the size is accepted: it stands at the end, where the next read reports the
// end of the stream.
OPJ_BOOL SeekFn(OPJ_OFF_T offset, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    if (offset < 0 || static_cast<std::uint64_t>(offset) > m->data.size()) return OPJ_FALSE;
    m->pos = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

// Keeps the first message only, since later ones tend to be consequences of it, and drops its line
// ending so that it can be joined into a one-line error.
void OnError(const char* message, void* user) {
    auto* text = static_cast<std::string*>(user);
    if (text->empty() && message) {
        *text = message;
        while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    }
}

void OnQuiet(const char*, void*) {}

// With these three deleters, every early return in DecodeJpeg2000 releases what openjpeg
// allocated.
struct CodecFree {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamFree {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageFree {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// A component sample scaled to 8 bits.
std::uint8_t Sample(const opj_image_comp_t& c, std::uint32_t x, std::uint32_t y) {
    // Rows are c.w samples apart, the component's own width, so x and y must already be in the
    // component's coordinates and inside it.
    std::int64_t v = c.data[static_cast<std::size_t>(y) * c.w + x];
    // The lower bound keeps the shift by prec - 1 below from going negative.
    const std::uint32_t prec = std::clamp<std::uint32_t>(c.prec, 1, 31);
    // Signed samples are centred on zero; at 8 bits this moves -128..127 to 0..255.
    if (c.sgnd) v += std::int64_t{1} << (prec - 1);
    const std::int64_t max = (std::int64_t{1} << prec) - 1;
    v = std::clamp<std::int64_t>(v, 0, max);
    if (prec == 8) return static_cast<std::uint8_t>(v);
    // Adding max / 2 rounds to nearest: a 12-bit 2048 gives (522240 + 2047) / 4095 = 128, and the
    // maximum 4095 gives exactly 255.
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

// The added half turns the truncating cast into rounding, so 127.6 becomes 128; results outside
// the byte range stop at 0 or 255.
std::uint8_t Clamp8(double v) {
    return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

// Needs four readable bytes at p. Each byte is widened before its shift because a promoted int
// would overflow for a top byte of 0x80 or more.
std::uint32_t Be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// Where the codestream starts: at 0 for a raw codestream, inside the "jp2c" box of a JP2 file.
// npos when there is none.
std::size_t CodestreamOffset(Bytes data, bool jp2) {
    if (!jp2) return 0;
    std::size_t pos = 0;
    while (pos + 8 <= data.size()) {
        std::uint64_t length = Be32(data.data() + pos);
        std::size_t header = 8;
        // A length of 1 means that the real length follows the box type as 64 bits, which makes
        // the box header 16 bytes long.
        if (length == 1) {
            if (pos + 16 > data.size()) return std::string::npos;
            length = (static_cast<std::uint64_t>(Be32(data.data() + pos + 8)) << 32) |
                     Be32(data.data() + pos + 12);
            header = 16;
        } else if (length == 0) {
            // A length of 0 means that the box runs to the end of the file.
            length = data.size() - pos;
        }
        // Tested before the length is checked, so a codestream box that claims more than the file
        // holds is still found, and the decoder deals with the missing data.
        if (std::memcmp(data.data() + pos + 4, "jp2c", 4) == 0) return pos + header;
        // Any accepted length is at least the header size, so pos moves forward on every pass, and
        // it cannot step past the end.
        if (length < header || length > data.size() - pos) return std::string::npos;
        pos += static_cast<std::size_t>(length);
    }
    return std::string::npos;
}

// Checks the image and tile sizes of the codestream's SIZ segment before openjpeg reads the
// headers: openjpeg prepares every tile up front, so a tiny file declaring a huge grid of
// tiny tiles would take seconds.
bool SizeSegmentAcceptable(Bytes data, std::size_t at, std::uint64_t maxPixels,
                           std::string& error) {
    // npos is tested first because adding to it would wrap to a small number. The SIZ marker must
    // directly follow the start-of-codestream marker, and 38 more bytes cover its fixed fields.
    if (at == std::string::npos || at + 4 + 38 > data.size() || data[at] != 0xFF ||
        data[at + 1] != 0x4F || data[at + 2] != 0xFF || data[at + 3] != 0x51) {
        error = "JPEG-2000: no image header";
        return false;
    }
    const std::uint8_t* siz =
        data.data() + at + 4 + 4;  // after the marker, length and capabilities
    const std::uint64_t xsiz = Be32(siz), ysiz = Be32(siz + 4), x0 = Be32(siz + 8),
                        y0 = Be32(siz + 12);
    const std::uint64_t xt = Be32(siz + 16), yt = Be32(siz + 20), xt0 = Be32(siz + 24),
                        yt0 = Be32(siz + 28);
    // The header gives positions on a grid, so the image width is xsiz - x0. The comparisons come
    // first because these unsigned subtractions would wrap, and a zero tile size would divide by
    // zero below.
    if (xsiz <= x0 || ysiz <= y0 || xt == 0 || yt == 0 || xt0 > x0 || yt0 > y0 ||
        !SizeAcceptable(static_cast<std::int64_t>(xsiz - x0), static_cast<std::int64_t>(ysiz - y0),
                        maxPixels)) {
        error = "JPEG-2000: image size " + std::to_string(xsiz - std::min(xsiz, x0)) + "x" +
                std::to_string(ysiz - std::min(ysiz, y0)) + " is not supported";
        return false;
    }
    // Division rounding up, counted from the tile origin: a width of 1000 with 256-wide tiles from
    // 0 gives (1000 + 255) / 256 = 4 columns.
    const std::uint64_t tiles = ((xsiz - xt0 + xt - 1) / xt) * ((ysiz - yt0 + yt - 1) / yt);
    // For a 4096 x 4096 picture, 64 x 64 tiles make 4096 tiles and just pass the test below; 32 x
    // 32 tiles make 16384 and are refused.
    const std::uint64_t pixels = (xsiz - x0) * (ysiz - y0);
    // Up to 1024 tiles of any size; more only when they average at least 64 x 64 pixels.
    if (tiles > 1024 && tiles * 4096 > pixels) {
        error = "JPEG-2000: " + std::to_string(tiles) + " tiles are not supported";
        return false;
    }
    return true;
}

}  // namespace

// Identifies the format from its first bytes, checks the declared sizes, lets openjpeg decode,
// then converts the components to 8-bit RGB. The picture is built in a separate image, so on
// failure out stays as Clear left it.
bool DecodeJpeg2000(Bytes data, const DecodeRequest& request, Image& out, std::string& error) {
    out.Clear();
    static constexpr std::uint8_t kJp2Signature[] = {0,   0,   0,  12, 'j',  'P',
                                                     ' ', ' ', 13, 10, 0x87, 10};
    static constexpr std::uint8_t kCodestream[] = {0xFF, 0x4F, 0xFF, 0x51};
    OPJ_CODEC_FORMAT format;
    if (data.size() >= sizeof kJp2Signature &&
        std::memcmp(data.data(), kJp2Signature, sizeof kJp2Signature) == 0)
        format = OPJ_CODEC_JP2;
    else if (data.size() >= sizeof kCodestream &&
             std::memcmp(data.data(), kCodestream, sizeof kCodestream) == 0)
        format = OPJ_CODEC_J2K;
    else {
        error = "JPEG-2000: not a JPEG-2000 file";
        return false;
    }

    if (!SizeSegmentAcceptable(data, CodestreamOffset(data, format == OPJ_CODEC_JP2),
                               request.maxPixels, error))
        return false;

    // Declared before the codec, and so destroyed after it, because the error handler holds a
    // pointer to this string.
    std::string message;
    std::unique_ptr<opj_codec_t, CodecFree> codec(opj_create_decompress(format));
    if (!codec) {
        error = "JPEG-2000: cannot create a decoder";
        return false;
    }
    opj_set_error_handler(codec.get(), OnError, &message);
    opj_set_warning_handler(codec.get(), OnQuiet, nullptr);
    opj_set_info_handler(codec.get(), OnQuiet, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(codec.get(), &params) ||
        !opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE)) {
        error = "JPEG-2000: cannot set up the decoder";
        return false;
    }

    // Must outlive the stream, which keeps its address; it is a local, so no free function is
    // registered for it below.
    MemoryStream mem{data, 0};
    std::unique_ptr<opj_stream_t, StreamFree> stream(opj_stream_create(65536, OPJ_TRUE));
    if (!stream) {
        error = "JPEG-2000: cannot create a stream";
        return false;
    }
    opj_stream_set_user_data(stream.get(), &mem, nullptr);
    // Openjpeg works out how many bytes remain from this total, which the callbacks cannot tell
    // it.
    opj_stream_set_user_data_length(stream.get(), data.size());
    opj_stream_set_read_function(stream.get(), ReadFn);
    opj_stream_set_skip_function(stream.get(), SkipFn);
    opj_stream_set_seek_function(stream.get(), SeekFn);

    opj_image_t* raw = nullptr;
    const bool headerOk = opj_read_header(stream.get(), codec.get(), &raw) != 0;
    // Takes ownership before success is tested, so an image returned along with a failure is freed
    // too.
    std::unique_ptr<opj_image_t, ImageFree> img(raw);
    if (!headerOk || !img) {
        error = "JPEG-2000: " + (message.empty() ? std::string("unreadable header") : message);
        return false;
    }
    const std::int64_t fullW = static_cast<std::int64_t>(img->x1) - img->x0;
    const std::int64_t fullH = static_cast<std::int64_t>(img->y1) - img->y0;
    // Repeats the size check on the values openjpeg itself parsed, before the decode allocates
    // samples for them.
    if (!SizeAcceptable(fullW, fullH, request.maxPixels) || img->numcomps == 0) {
        error = "JPEG-2000: image size " + std::to_string(fullW) + "x" + std::to_string(fullH) +
                " is not supported";
        return false;
    }
    if (!opj_decode(codec.get(), stream.get(), img.get()) ||
        !opj_end_decompress(codec.get(), stream.get())) {
        error = "JPEG-2000: " +
                (message.empty() ? std::string("cannot decode the image data") : message);
        return false;
    }

    const opj_image_comp_t* comps = img->comps;
    const std::uint32_t n = img->numcomps;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Zero sizes or steps would break the sample lookup below, which divides by dx and dy and
        // subtracts 1 from w and h.
        if (!comps[i].data || comps[i].w == 0 || comps[i].h == 0 || comps[i].dx == 0 ||
            comps[i].dy == 0) {
            error = "JPEG-2000: a colour component has no data";
            return false;
        }
    }
    // The first component sets the output size; the others are mapped onto its grid.
    const auto w = static_cast<int>(comps[0].w), h = static_cast<int>(comps[0].h);
    Image result;
    result.Info() = out.Info();
    if (!SizeAcceptable(w, h, request.maxPixels) || !result.Create(w, h)) {
        error = "JPEG-2000: cannot hold the image";
        return false;
    }
    // With one or two components only the first is used, as grey. A fourth component counts only
    // when the colour space is CMYK.
    const bool colour = n >= 3;
    const bool ycc =
        colour && (img->color_space == OPJ_CLRSPC_SYCC || img->color_space == OPJ_CLRSPC_EYCC);
    const bool cmyk = n >= 4 && img->color_space == OPJ_CLRSPC_CMYK;
    // Sample position of output pixel (x, y) in component c, for subsampled components.
    auto at = [&](std::uint32_t c, int x, int y, std::uint32_t& cx, std::uint32_t& cy) {
        // With steps of 1 for component 0 and 2 for component c, output x = 5 reads sample 5 * 1 /
        // 2 = 2. The limit w - 1 covers components that end earlier than the first.
        cx = std::min<std::uint32_t>(
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * comps[0].dx / comps[c].dx),
            comps[c].w - 1);
        cy = std::min<std::uint32_t>(
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(y) * comps[0].dy / comps[c].dy),
            comps[c].h - 1);
    };
    for (int y = 0; y < h; ++y) {
        std::uint8_t* o = result.Row(y);
        for (int x = 0; x < w; ++x, o += 3) {
            std::uint8_t v[4] = {};
            const std::uint32_t used = colour ? std::min<std::uint32_t>(n, cmyk ? 4 : 3) : 1;
            for (std::uint32_t c = 0; c < used; ++c) {
                std::uint32_t cx, cy;
                at(c, x, y, cx, cy);
                v[c] = Sample(comps[c], cx, cy);
            }
            if (!colour) {
                o[0] = o[1] = o[2] = v[0];
            } else if (cmyk) {
                // Samples are ink amounts, so both ink and black are inverted before multiplying:
                // no cyan and a black of 55 give a red of 255 * 200 / 255 = 200.
                const unsigned k = 255u - v[3];
                o[0] = static_cast<std::uint8_t>(((255u - v[0]) * k + 127) / 255);
                o[1] = static_cast<std::uint8_t>(((255u - v[1]) * k + 127) / 255);
                o[2] = static_cast<std::uint8_t>(((255u - v[2]) * k + 127) / 255);
            } else if (ycc) {
                // Chroma is centred on 128, so a pixel with both chroma values at 128 comes out as
                // grey of level yy.
                const double yy = v[0], cb = v[1] - 128.0, cr = v[2] - 128.0;
                o[0] = Clamp8(yy + 1.402 * cr);
                o[1] = Clamp8(yy - 0.344136 * cb - 0.714136 * cr);
                o[2] = Clamp8(yy + 1.772 * cb);
            } else {
                o[0] = v[0];
                o[1] = v[1];
                o[2] = v[2];
            }
        }
    }
    result.Info().nSourceWidth = w;
    result.Info().nSourceHeight = h;
    out.Transfer(result);
    return true;
}

}  // namespace image
