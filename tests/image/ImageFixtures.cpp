/*
 * Builds small image files in memory, as byte strings, from an Image or a constant value, covering
 * JPEG, PNG, GIF, TIFF, BMP, PCX and JPEG 2000 variants. A public builder turns pixels into rows,
 * going through ToIndexed for palette formats, and passes them to the helper for its format, which
 * adds headers and compression. BMP and PCX are assembled byte by byte, while the other formats go
 * through their libraries, with TIFF taking a detour through a temporary file. Conditions that are
 * checked throw std::runtime_error, but a libjpeg error in CompressJpeg aborts the process.
 */
#include "ImageFixtures.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <gif_lib.h>
#include <libexif/exif-data.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "image/JpegCodec.h"

namespace fixtures {
namespace {

// Writes the low byte first whatever the host's byte order, and drops bits above the sixteenth:
// 2835 is 0x0B13 and becomes 13 0B.
void Put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 0xF800 becomes 00 F8 00 00.
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

std::string Bytes(const unsigned char* p, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

// The image's distinct colours (at most 256) and each pixel's index.
struct Indexed {
    // Colours stand in order of first appearance, scanning rows from the top left, and this order
    // decides the index values in the files.
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> index;  // row-major, top-down
};

// Gives each new colour the next free index. A picture from Quadrants of at least 2 by 2 pixels
// yields red 0, green 1, blue 2 and white 3.
Indexed ToIndexed(const Image& img) {
    Indexed out;
    std::map<std::uint32_t, std::uint8_t> seen;
    out.index.reserve(static_cast<std::size_t>(img.Width()) *
                      static_cast<std::size_t>(img.Height()));
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const Rgb c = img.Pixel(x, y);
            const std::uint32_t key = (c.r << 16) | (c.g << 8) | c.b;
            auto it = seen.find(key);
            if (it == seen.end()) {
                // Index 255 is the last that fits a byte; a 257th colour would wrap to 0 and alias
                // the first one, so it is refused.
                if (out.palette.size() == 256) throw std::runtime_error("more than 256 colours");
                // The palette size before the push is the index of the new colour, so this line
                // has to come before push_back.
                it = seen.emplace(key, static_cast<std::uint8_t>(out.palette.size())).first;
                out.palette.push_back(c);
            }
            out.index.push_back(it->second);
        }
    return out;
}

// Classic bitmap file around a pixel block.
std::string BmpFile(int width, int height, int bits, std::uint32_t compression,
                    const std::vector<Rgb>& palette, const std::string& masks,
                    const std::string& pixels) {
    std::string h;
    const std::uint32_t paletteBytes = static_cast<std::uint32_t>(palette.size() * 4);
    // Pixel data starts after the 14-byte file header, the 40-byte info header, the masks and the
    // palette. That gives 54 for plain 24-bit, 66 with three masks and 62 with two palette
    // colours.
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(masks.size()) + paletteBytes;
    h += "BM";
    Put32(h, offset + static_cast<std::uint32_t>(pixels.size()));
    Put32(h, 0);
    Put32(h, offset);
    Put32(h, 40);
    Put32(h, static_cast<std::uint32_t>(width));
    // A negative height marks rows stored top-down; the cast keeps its two's complement bits, so
    // -8 is written as F8 FF FF FF.
    Put32(h, static_cast<std::uint32_t>(height));
    Put16(h, 1);
    Put16(h, static_cast<unsigned>(bits));
    Put32(h, compression);
    Put32(h, static_cast<std::uint32_t>(pixels.size()));
    Put32(h, 2835);
    Put32(h, 2835);
    // The palette length is stored explicitly, which is why a palette may be shorter than the bit
    // depth allows.
    Put32(h, static_cast<std::uint32_t>(palette.size()));
    Put32(h, 0);
    // The masks follow the info header directly, where a file with compression 3 has to carry
    // them.
    h += masks;
    // A palette entry takes four bytes: blue, green, red and a zero.
    for (const Rgb& c : palette) {
        h += static_cast<char>(c.b);
        h += static_cast<char>(c.g);
        h += static_cast<char>(c.r);
        h += '\0';
    }
    return h + pixels;
}

// Run-length encoding of one row of indices: runs of equal values, then end of line.
void RleRow(std::string& out, const std::uint8_t* row, int width, int bits) {
    // Emits pairs of count and value. At 8 bits the row 3, 3, 3, 5 becomes 03 03 01 05 and then 00
    // 00. A count is at least 1, because a zero count introduces an escape, and at most 254, which
    // fits its byte.
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 254 && row[x + run] == row[x]) ++run;
        out += static_cast<char>(run);
        // RLE4 alternates between the two halves of the value byte, so a run of one colour needs
        // the index in both: 3 becomes 0x33.
        out += static_cast<char>(bits == 8 ? row[x] : ((row[x] << 4) | row[x]));
        x += run;
    }
    out += '\0';
    out += '\0';
}

// Replaces libjpeg's default error handler, which would end the process with exit. The library
// requires that this function does not return.
struct JpegErrorExit {
    static void Exit(j_common_ptr) { std::abort(); }  // fixtures are well-formed by construction
};

// Pulls rows from fillRow, top to bottom, and compresses them in memory. The colour space of those
// rows is in, and store is the one written to the file; libjpeg converts between them.
std::string CompressJpeg(
    int width, int height, int components, J_COLOR_SPACE in, J_COLOR_SPACE store, bool adobeMarker,
    bool progressive, int quality,
    const std::function<void(int y, std::vector<std::uint8_t>& row)>& fillRow) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&jerr);
    jerr.error_exit = JpegErrorExit::Exit;
    jpeg_create_compress(&cinfo);
    // A null buffer tells jpeg_mem_dest to allocate and grow one with malloc; it belongs to the
    // caller, hence the free at the end.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = in;
    // The defaults depend on in_color_space and would overwrite later choices, so they are set
    // between the two.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, store);
    // Setting the colour space also sets this flag, turning it on for CMYK and YCCK, so the
    // override must come after it.
    cinfo.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, quality, TRUE);
    // The scan script is chosen by component count and stored colour space, so both have to be
    // final here.
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width * components));
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        fillRow(static_cast<int>(cinfo.next_scanline), row);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Finishing flushes the last bytes and stores the final buffer address and size, so neither
    // may be read earlier.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out = Bytes(buffer, size);
    std::free(buffer);
    return out;
}

// Writing TIFF through a temporary file keeps the fixture code short.
std::string TiffBytes(const std::function<void(TIFF*)>& write) {
    // mkstemp replaces the six X characters in place, so the name has to be a writable array and
    // end with them.
    char name[] = "/tmp/pictavo-fixture-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp");
    // Only the unique name is needed, since TIFFOpen opens the file again by itself.
    close(fd);
    TIFF* tif = TIFFOpen(name, "w");
    if (!tif) throw std::runtime_error("TIFFOpen");
    write(tif);
    // Closing writes out pending strips and the tag directory; reading the file before this would
    // give an incomplete TIFF.
    TIFFClose(tif);
    std::string bytes = ReadFile(name);
    std::remove(name);
    return bytes;
}

// Sets the layout shared by the TIFF builders. It has to run before the first TIFFWriteScanline,
// because libtiff fixes the layout when writing starts.
void TiffHeader(TIFF* tif, const Image& img, int samples, int bits, int photometric) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(img.Width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(img.Height()));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // With 8 rows to a strip, an image of 20 rows is split into strips of 8, 8 and 4 rows.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
}

// The fields written one by one come to 70 bytes and the final resize pads them to the fixed 128,
// after which line data begins.
std::string PcxHeader(const Image& img, int bits, int planes, int bytesPerLine,
                      const std::vector<Rgb>& header16) {
    std::string h;
    h += static_cast<char>(0x0A);
    h += static_cast<char>(5);
    h += static_cast<char>(1);
    h += static_cast<char>(bits);
    Put16(h, 0);
    Put16(h, 0);
    // The window holds inclusive corner coordinates, so a width of 64 is stored as 63.
    Put16(h, static_cast<unsigned>(img.Width() - 1));
    Put16(h, static_cast<unsigned>(img.Height() - 1));
    Put16(h, 72);
    Put16(h, 72);
    // The sixteen palette slots are always written, as later fields sit at fixed offsets; missing
    // colours become a default Rgb.
    for (int i = 0; i < 16; ++i) {
        const Rgb c =
            i < static_cast<int>(header16.size()) ? header16[static_cast<std::size_t>(i)] : Rgb{};
        h += static_cast<char>(c.r);
        h += static_cast<char>(c.g);
        h += static_cast<char>(c.b);
    }
    h += '\0';
    h += static_cast<char>(planes);
    Put16(h, static_cast<unsigned>(bytesPerLine));
    Put16(h, 1);
    h.resize(128, '\0');
    return h;
}

// Receives one whole scan line with all its planes, so a run may cross from one plane to the next
// but never into another line. A count byte has its top two bits set and the length in the lower
// six, which caps a run at 63. Five bytes of 07 become C5 07.
void PcxRle(std::string& out, const std::vector<std::uint8_t>& line) {
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t run = 1;
        while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
        // A single byte of 0xC0 or more would be read as a count, so it is wrapped in a run of
        // one: FF becomes C1 FF, while a lone 07 stays as it is.
        if (run > 1 || (line[i] & 0xC0) == 0xC0) {
            out += static_cast<char>(0xC0 | run);
        }
        out += static_cast<char>(line[i]);
        i += run;
    }
}

// A seekable memory sink: the JP2 writer goes back to fill in box lengths.
struct Jp2Sink {
    std::string bytes;
    // Where the next write lands; after a seek back this is before the end of bytes.
    std::size_t pos = 0;
};

// Overwrites what is already there after a seek back and grows the string only when the write
// passes its end.
OPJ_SIZE_T Jp2Write(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<Jp2Sink*>(user);
    if (s->pos + n > s->bytes.size()) s->bytes.resize(s->pos + n);
    std::memcpy(s->bytes.data() + s->pos, buffer, n);
    s->pos += n;
    return n;
}
// Moves relative to the current position. Skipping past the end extends the string with zeros, so
// later writes can fill the gap.
OPJ_OFF_T Jp2Skip(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<Jp2Sink*>(user);
    s->pos = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(s->pos) + n);
    if (s->pos > s->bytes.size()) s->bytes.resize(s->pos);
    return n;
}
// Moves to an absolute position and extends the string like Jp2Skip when that lies past the end.
OPJ_BOOL Jp2Seek(OPJ_OFF_T to, void* user) {
    auto* s = static_cast<Jp2Sink*>(user);
    s->pos = static_cast<std::size_t>(to);
    if (s->pos > s->bytes.size()) s->bytes.resize(s->pos);
    return OPJ_TRUE;
}

// Asks value for each sample, one component after the other, and returns either a bare codestream
// or one wrapped in JP2 boxes. Samples are unsigned 8-bit values.
std::string EncodeJp2(int width, int height, int comps, bool codestreamOnly,
                      const std::function<int(int c, int x, int y)>& value) {
    std::vector<opj_image_cmptparm_t> params(static_cast<std::size_t>(comps));
    for (auto& p : params) {
        std::memset(&p, 0, sizeof p);
        // A step of 1 both ways gives every component full resolution.
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(width);
        p.h = static_cast<OPJ_UINT32>(height);
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* img = opj_image_create(static_cast<OPJ_UINT32>(comps), params.data(),
                                        comps == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    // opj_image_create leaves the image area unset, and the encoder takes the picture's extent
    // from these four fields.
    img->x0 = img->y0 = 0;
    img->x1 = static_cast<OPJ_UINT32>(width);
    img->y1 = static_cast<OPJ_UINT32>(height);
    for (int c = 0; c < comps; ++c)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) img->comps[c].data[y * width + x] = value(c, x, y);
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    // The colour transform across components works on three of them, so it stays off for grey.
    cp.tcp_mct = comps == 3 ? 1 : 0;
    cp.numresolution = 3;
    opj_codec_t* codec = opj_create_compress(codestreamOnly ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    opj_setup_encoder(codec, &cp, img);
    Jp2Sink out;
    opj_stream_t* stream = opj_stream_create(65536, OPJ_FALSE);
    // No release function is passed because the sink is a local variable; it has to outlive the
    // stream.
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, Jp2Write);
    opj_stream_set_skip_function(stream, Jp2Skip);
    opj_stream_set_seek_function(stream, Jp2Seek);
    // The chain stops at the first step that fails. The result is tested only after the handles
    // are destroyed, so a throw does not leak them.
    const bool ok = opj_start_compress(codec, img, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(img);
    if (!ok) throw std::runtime_error("openjpeg encoding failed");
    return out.bytes;
}

}  // namespace

Image Quadrants(int width, int height) {
    Image img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.SetPixel(x, y, QuadrantColour(width, height, x, y));
    return img;
}

// Odd sizes give the middle column and row to the right and bottom parts: at width 5 the columns 0
// and 1 are left and 2 to 4 are right.
Rgb QuadrantColour(int width, int height, int x, int y) {
    const bool right = x >= width / 2, bottom = y >= height / 2;
    if (!bottom) return right ? kGreen : kRed;
    return right ? kWhite : kBlue;
}

// The limit is inclusive and applies to each channel separately, which suits pictures that went
// through lossy compression.
bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Uses the program's own encoder instead of CompressJpeg, and turns its error text into an
// exception.
std::string Jpeg(const Image& img, int quality) {
    std::string out, error;
    if (!image::EncodeJpeg(img, quality, out, error)) throw std::runtime_error(error);
    return out;
}

// Produces a true single-component file; the row callback ignores the line number because all
// lines are equal.
std::string GreyJpeg(int width, int height, std::uint8_t value) {
    return CompressJpeg(
        width, height, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, false, false, 95,
        [&](int, std::vector<std::uint8_t>& row) { std::fill(row.begin(), row.end(), value); });
}

// With adobe set, the inks are stored inverted and the Adobe marker is written, as is customary
// for such files. Pure red 255, 0, 0 has inks 0, 255, 255, 0 and is stored as 255, 0, 0, 255. The
// ycck flag changes only the stored colour space; the rows are handed over as CMYK either way.
std::string CmykJpeg(const Image& img, bool adobe, bool ycck) {
    return CompressJpeg(img.Width(), img.Height(), 4, JCS_CMYK, ycck ? JCS_YCCK : JCS_CMYK, adobe,
                        false, 95, [&](int y, std::vector<std::uint8_t>& row) {
                            for (int x = 0; x < img.Width(); ++x) {
                                const Rgb c = img.Pixel(x, y);
                                // Ink amounts for pure colours: no black, complementary inks.
                                std::uint8_t ink[4] = {static_cast<std::uint8_t>(255 - c.r),
                                                       static_cast<std::uint8_t>(255 - c.g),
                                                       static_cast<std::uint8_t>(255 - c.b), 0};
                                for (int k = 0; k < 4; ++k)
                                    row[static_cast<std::size_t>(x * 4 + k)] =
                                        adobe ? static_cast<std::uint8_t>(255 - ink[k]) : ink[k];
                            }
                        });
}

// Copies whole rows, so Stride must not exceed three bytes times the width, the size of the row
// buffer. FrameMarker reports 0xC2 for the result.
std::string ProgressiveJpeg(const Image& img) {
    return CompressJpeg(img.Width(), img.Height(), 3, JCS_RGB, JCS_YCbCr, false, true, 95,
                        [&](int y, std::vector<std::uint8_t>& row) {
                            std::memcpy(row.data(), img.Row(y), img.Stride());
                        });
}

// Walks the segments after the two-byte start marker and returns the first start-of-frame marker,
// which tells baseline from progressive. The result is -1 if a segment does not begin with 0xFF or
// the data runs out.
int FrameMarker(const std::string& jpeg) {
    for (std::size_t i = 2; i + 4 < jpeg.size();) {
        if (static_cast<unsigned char>(jpeg[i]) != 0xFF) return -1;
        const int marker = static_cast<unsigned char>(jpeg[i + 1]);
        // C4, C8 and CC lie in the same range but do not start a frame.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker;
        // The length is big-endian and counts its own two bytes but not the marker, hence the
        // extra 2 below. A segment at offset 2 with length 16 is followed by one at offset 20.
        const std::size_t len = (static_cast<unsigned char>(jpeg[i + 2]) << 8) |
                                static_cast<unsigned char>(jpeg[i + 3]);
        i += 2 + len;
    }
    return -1;
}

// Builds an Exif block with libexif and inserts it as an APP1 segment right after the start
// marker, leaving the remaining JPEG bytes unchanged. An empty date, a width of zero or less, or
// an empty thumbnail leaves out the matching part.
std::string WithExif(const std::string& jpeg, const std::string& date, int exifWidth,
                     int exifHeight, const std::string& thumbnailJpeg) {
    ExifData* ed = exif_data_new();
    // Must agree with the order given to exif_set_long below, or the stored dimensions would come
    // out byte-swapped.
    exif_data_set_byte_order(ed, EXIF_BYTE_ORDER_INTEL);
    ExifMem* mem = exif_mem_new_default();
    auto add = [&](ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned components,
                   const void* bytes, unsigned size) {
        ExifEntry* e = exif_entry_new_mem(mem);
        // The entry frees its data through the allocator it was created with, so the bytes have to
        // come from the same one.
        e->data = static_cast<unsigned char*>(exif_mem_alloc(mem, size));
        std::memcpy(e->data, bytes, size);
        e->size = size;
        e->tag = tag;
        e->components = components;
        e->format = format;
        exif_content_add_entry(ed->ifd[ifd], e);
        // The directory took its own reference when the entry was added; this drops the local one.
        exif_entry_unref(e);
    };
    const char maker[] = "Fixture";
    add(EXIF_IFD_0, EXIF_TAG_MAKE, EXIF_FORMAT_ASCII, sizeof maker, maker, sizeof maker);
    if (!date.empty()) {
        // Nineteen characters plus the terminating zero, the fixed length of an Exif date. Longer
        // text is cut, and the zeroed array keeps the terminator.
        char text[20] = {};
        std::strncpy(text, date.c_str(), 19);
        add(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, EXIF_FORMAT_ASCII, 20, text, 20);
    }
    // The width alone decides whether both tags are written. The values are not compared with the
    // real frame size, so a test can make them disagree.
    if (exifWidth > 0) {
        unsigned char v[4];
        exif_set_long(v, EXIF_BYTE_ORDER_INTEL, static_cast<ExifLong>(exifWidth));
        add(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, EXIF_FORMAT_LONG, 1, v, 4);
        exif_set_long(v, EXIF_BYTE_ORDER_INTEL, static_cast<ExifLong>(exifHeight));
        add(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, EXIF_FORMAT_LONG, 1, v, 4);
    }
    if (!thumbnailJpeg.empty()) {
        // exif_data_unref frees this copy together with ed, so it must be a heap block and not
        // point into the string.
        ed->data = static_cast<unsigned char*>(std::malloc(thumbnailJpeg.size()));
        std::memcpy(ed->data, thumbnailJpeg.data(), thumbnailJpeg.size());
        ed->size = static_cast<unsigned>(thumbnailJpeg.size());
    }
    unsigned char* block = nullptr;
    unsigned int blockSize = 0;
    exif_data_save_data(ed, &block, &blockSize);
    exif_data_unref(ed);
    exif_mem_unref(mem);
    // The segment length is 16 bits wide and includes itself, which leaves at most 65533 bytes for
    // the block.
    if (!block || blockSize + 2 > 0xFFFF) throw std::runtime_error("Exif block too large");
    std::string app1;
    app1 += static_cast<char>(0xFF);
    app1 += static_cast<char>(0xE1);
    // JPEG lengths are big-endian even though the block inside is little-endian: a 300-byte block
    // gives 302, written as 01 2E.
    app1 += static_cast<char>(((blockSize + 2) >> 8) & 0xFF);
    app1 += static_cast<char>((blockSize + 2) & 0xFF);
    app1 += Bytes(block, blockSize);
    std::free(block);
    return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

namespace {

// `pixels` in the layout `format` names, through libpng's simplified writer; `colormap` holds
// RGB triples for a colour-mapped format.
std::string EncodePng(int width, int height, png_uint_32 format, const void* pixels,
                      const std::vector<std::uint8_t>& colormap = {}) {
    png_image png;
    // libpng expects the structure zeroed, apart from the fields set here, before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = format;
    // Three bytes make one entry, so a map of 12 bytes announces 4 colours.
    png.colormap_entries = static_cast<png_uint_32>(colormap.size() / 3);
    const void* map = colormap.empty() ? nullptr : colormap.data();
    png_alloc_size_t size = 0;
    // The first call has no buffer and only reports the size needed; the second one writes. A row
    // stride of 0 means the rows are tightly packed.
    png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, map);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, map))
        throw std::runtime_error(png.message);
    out.resize(size);
    return out;
}

}  // namespace

std::string GreyPng(int width, int height, const std::function<std::uint8_t(int, int)>& value) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] = value(x, y);
    return EncodePng(width, height, PNG_FORMAT_GRAY, pixels.data());
}

// The index bytes go in unchanged, so the palette order from ToIndexed is also the order in the
// file.
std::string PalettePng(const Image& img) {
    const Indexed ix = ToIndexed(img);
    std::vector<std::uint8_t> map;
    for (const Rgb& c : ix.palette) map.insert(map.end(), {c.r, c.g, c.b});
    return EncodePng(img.Width(), img.Height(), PNG_FORMAT_RGB_COLORMAP, ix.index.data(), map);
}

// All pixels get the same alpha, and the colours are stored as they are, not multiplied by it.
std::string RgbaPng(const Image& img, std::uint8_t alpha) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const Rgb c = img.Pixel(x, y);
            pixels.insert(pixels.end(), {c.r, c.g, c.b, alpha});
        }
    return EncodePng(img.Width(), img.Height(), PNG_FORMAT_RGBA, pixels.data());
}

std::string PaletteGif(const Image& img, bool interlaced, int transparentIndex) {
    const Indexed ix = ToIndexed(img);
    // GIF colour tables have a power of two entries and at least two. Five colours need 3 bits and
    // a table of 8, whose unused slots stay zero.
    int bits = 1;
    while ((1 << bits) < static_cast<int>(ix.palette.size())) ++bits;
    std::vector<GifColorType> colours(static_cast<std::size_t>(1 << bits));
    for (std::size_t i = 0; i < ix.palette.size(); ++i)
        colours[i] = GifColorType{ix.palette[i].r, ix.palette[i].g, ix.palette[i].b};
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    std::string out;
    int err = 0;
    // The first argument comes back as UserData in the callback, which appends each chunk to out;
    // returning n reports that all bytes were taken.
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int n) {
            static_cast<std::string*>(g->UserData)
                ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
            return n;
        },
        &err);
    // Selects GIF89a, the version that defines the graphics control extension, and must precede
    // the screen descriptor that follows the version in the file.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, img.Width(), img.Height(), bits, 0, map);
    // A negative index means no transparency. The extension applies to the image after it, so it
    // has to be written before the image descriptor.
    if (transparentIndex >= 0) {
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = transparentIndex;
        GifByteType ext[4];
        const std::size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
    }
    EGifPutImageDesc(gif, 0, 0, img.Width(), img.Height(), interlaced, nullptr);
    std::vector<GifPixelType> line(static_cast<std::size_t>(img.Width()));
    auto putRow = [&](int y) {
        std::memcpy(line.data(), ix.index.data() + static_cast<std::size_t>(y * img.Width()),
                    line.size());
        EGifPutLine(gif, line.data(), img.Width());
    };
    // giflib stores rows in the order they arrive, so interlacing has to be done here. For a
    // height of 8 the four passes send rows 0, then 4, then 2 and 6, then 1, 3, 5 and 7.
    if (interlaced) {
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (int y = start[p]; y < img.Height(); y += step[p]) putRow(y);
    } else {
        for (int y = 0; y < img.Height(); ++y) putRow(y);
    }
    // Closing writes the trailer through the callback, so out is complete only afterwards. The
    // colour map was copied by the library and is freed separately.
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

// Multiplying by 257 repeats the byte in both halves, so 128 becomes 0x8080 and 255 becomes 65535;
// the high byte is the original value.
std::string Tiff16(const Image& img) {
    return TiffBytes([&](TIFF* tif) {
        TiffHeader(tif, img, 3, 16, PHOTOMETRIC_RGB);
        std::vector<std::uint16_t> row(static_cast<std::size_t>(img.Width() * 3));
        for (int y = 0; y < img.Height(); ++y) {
            for (int x = 0; x < img.Width() * 3; ++x)
                row[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(img.Row(y)[x] * 257);
            TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0);
        }
    });
}

std::string PaletteTiff(const Image& img) {
    const Indexed ix = ToIndexed(img);
    return TiffBytes([&](TIFF* tif) {
        TiffHeader(tif, img, 1, 8, PHOTOMETRIC_PALETTE);
        // An 8-bit TIFF colour map needs 256 entries for each channel however few colours are
        // used; the rest stay zero.
        std::vector<std::uint16_t> r(256), g(256), b(256);
        for (std::size_t i = 0; i < ix.palette.size(); ++i) {
            r[i] = static_cast<std::uint16_t>(ix.palette[i].r * 257);
            g[i] = static_cast<std::uint16_t>(ix.palette[i].g * 257);
            b[i] = static_cast<std::uint16_t>(ix.palette[i].b * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        std::vector<std::uint8_t> row(static_cast<std::size_t>(img.Width()));
        for (int y = 0; y < img.Height(); ++y) {
            std::memcpy(row.data(), ix.index.data() + static_cast<std::size_t>(y * img.Width()),
                        row.size());
            TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0);
        }
    });
}

// Inks are stored directly, not inverted as in the Adobe JPEG, and black is always 0: pure red
// becomes 0, 255, 255, 0.
std::string CmykTiff(const Image& img) {
    return TiffBytes([&](TIFF* tif) {
        TiffHeader(tif, img, 4, 8, PHOTOMETRIC_SEPARATED);
        TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(img.Width() * 4));
        for (int y = 0; y < img.Height(); ++y) {
            for (int x = 0; x < img.Width(); ++x) {
                const Rgb c = img.Pixel(x, y);
                row[static_cast<std::size_t>(x * 4)] = static_cast<std::uint8_t>(255 - c.r);
                row[static_cast<std::size_t>(x * 4 + 1)] = static_cast<std::uint8_t>(255 - c.g);
                row[static_cast<std::size_t>(x * 4 + 2)] = static_cast<std::uint8_t>(255 - c.b);
                row[static_cast<std::size_t>(x * 4 + 3)] = 0;
            }
            TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0);
        }
    });
}

std::string Bmp24(const Image& img, bool topDown) {
    const int w = img.Width(), h = img.Height();
    // Rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16. The padding
    // stays zero from the string's initial fill.
    const int stride = (w * 3 + 3) / 4 * 4;
    std::string pixels(static_cast<std::size_t>(stride * h), '\0');
    for (int row = 0; row < h; ++row) {
        // Row order and the sign of the height passed to BmpFile have to change together, or the
        // picture would come out upside down.
        const int y = topDown ? row : h - 1 - row;
        for (int x = 0; x < w; ++x) {
            const Rgb c = img.Pixel(x, y);
            char* p = pixels.data() + row * stride + x * 3;
            p[0] = static_cast<char>(c.b);
            p[1] = static_cast<char>(c.g);
            p[2] = static_cast<char>(c.r);
        }
    }
    std::string file = BmpFile(w, topDown ? -h : h, 24, 0, {}, {}, pixels);
    return file;
}

namespace {

// RLE8 (compression 1) or RLE4 (compression 2): bottom-up rows, then the end-of-bitmap mark.
std::string BmpRle(const Image& img, int bits) {
    const Indexed ix = ToIndexed(img);
    // An RLE4 value byte holds two 4-bit indices, so index 15 is the highest possible.
    if (bits == 4 && ix.palette.size() > 16)
        throw std::runtime_error("RLE4 needs at most 16 colours");
    std::string pixels;
    for (int row = 0; row < img.Height(); ++row) {
        const int y = img.Height() - 1 - row;
        RleRow(pixels, ix.index.data() + static_cast<std::size_t>(y * img.Width()), img.Width(),
               bits);
    }
    // The bytes 00 01 end the bitmap and follow the 00 00 that RleRow puts after the last row.
    pixels += '\0';
    pixels += '\1';
    return BmpFile(img.Width(), img.Height(), bits, bits == 8 ? 1 : 2, ix.palette, {}, pixels);
}

}  // namespace

std::string Bmp8Rle(const Image& img) {
    return BmpRle(img, 8);
}

std::string Bmp4Rle(const Image& img) {
    return BmpRle(img, 4);
}

std::string Bmp1(const Image& img) {
    const int w = img.Width(), h = img.Height();
    // Rounds up to whole 32-bit units: 32 pixels take 4 bytes and 33 take 8.
    const int stride = (w + 31) / 32 * 4;
    std::string pixels(static_cast<std::size_t>(stride * h), '\0');
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const Rgb c = img.Pixel(x, h - 1 - row);
            // The threshold is half of 765, the largest possible sum. A channel at 255 with the
            // others at zero stays below it and turns black.
            if (c.r + c.g + c.b > 382)
                pixels[static_cast<std::size_t>(row * stride + x / 8)] |=
                    static_cast<char>(0x80 >> (x % 8));
        }
    return BmpFile(w, h, 1, 0, {kBlack, kWhite}, {}, pixels);
}

std::string Bmp16(const Image& img) {
    const int w = img.Width(), h = img.Height();
    const int stride = (w * 2 + 3) / 4 * 4;
    std::string pixels(static_cast<std::size_t>(stride * h), '\0');
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const Rgb c = img.Pixel(x, h - 1 - row);
            // Packs 5 bits of red, 6 of green and 5 of blue, dropping the low bits of each
            // channel. Pure red gives 0xF800 and white 0xFFFF.
            const unsigned v = ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3);
            pixels[static_cast<std::size_t>(row * stride + x * 2)] = static_cast<char>(v & 0xFF);
            pixels[static_cast<std::size_t>(row * stride + x * 2 + 1)] = static_cast<char>(v >> 8);
        }
    // The masks must match the shifts above; compression 3 tells a decoder to use them in place of
    // the default 16-bit layout.
    std::string masks;
    Put32(masks, 0xF800);
    Put32(masks, 0x07E0);
    Put32(masks, 0x001F);
    return BmpFile(w, h, 16, 3, {}, masks, pixels);
}

std::string Bmp32(const Image& img) {
    const int w = img.Width(), h = img.Height();
    std::string pixels;
    // Four bytes a pixel keep each row a multiple of four, so no padding is needed.
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const Rgb c = img.Pixel(x, h - 1 - row);
            pixels += static_cast<char>(c.b);
            pixels += static_cast<char>(c.g);
            pixels += static_cast<char>(c.r);
            pixels += static_cast<char>(0xFF);
        }
    return BmpFile(w, h, 32, 0, {}, {}, pixels);
}

std::string Pcx8(const Image& img) {
    const Indexed ix = ToIndexed(img);
    // PCX lines have an even number of bytes, so width 5 takes 6 and the spare byte is zero.
    const int bpl = (img.Width() + 1) / 2 * 2;
    std::string out = PcxHeader(img, 8, 1, bpl, {});
    std::vector<std::uint8_t> line(static_cast<std::size_t>(bpl));
    for (int y = 0; y < img.Height(); ++y) {
        std::fill(line.begin(), line.end(), 0);
        std::memcpy(line.data(), ix.index.data() + static_cast<std::size_t>(y * img.Width()),
                    static_cast<std::size_t>(img.Width()));
        PcxRle(out, line);
    }
    // This byte announces the palette. It always has 256 entries of three bytes, so it can be
    // found by counting 769 bytes back from the end of the file.
    out += static_cast<char>(0x0C);
    for (int i = 0; i < 256; ++i) {
        const Rgb c = i < static_cast<int>(ix.palette.size())
                          ? ix.palette[static_cast<std::size_t>(i)]
                          : Rgb{};
        out += static_cast<char>(c.r);
        out += static_cast<char>(c.g);
        out += static_cast<char>(c.b);
    }
    return out;
}

std::string Pcx24(const Image& img) {
    const int bpl = (img.Width() + 1) / 2 * 2;
    std::string out = PcxHeader(img, 8, 3, bpl, {});
    // One line holds the red, green and blue planes one after another. At width 5 a plane takes 6
    // bytes, and the pixel at x = 2 lies at offsets 2, 8 and 14.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(bpl * 3));
    for (int y = 0; y < img.Height(); ++y) {
        std::fill(line.begin(), line.end(), 0);
        for (int x = 0; x < img.Width(); ++x) {
            const Rgb c = img.Pixel(x, y);
            line[static_cast<std::size_t>(x)] = c.r;
            line[static_cast<std::size_t>(bpl + x)] = c.g;
            line[static_cast<std::size_t>(2 * bpl + x)] = c.b;
        }
        PcxRle(out, line);
    }
    return out;
}

std::string Pcx4Planes(const Image& img) {
    const Indexed ix = ToIndexed(img);
    if (ix.palette.size() > 16) throw std::runtime_error("four planes hold at most 16 colours");
    // Pixels are first rounded up to whole bytes and those to an even count: width 20 needs 3
    // bytes and takes 4.
    const int bpl = ((img.Width() + 7) / 8 + 1) / 2 * 2;
    std::string out = PcxHeader(img, 1, 4, bpl, ix.palette);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(bpl * 4));
    for (int y = 0; y < img.Height(); ++y) {
        std::fill(line.begin(), line.end(), 0);
        for (int x = 0; x < img.Width(); ++x) {
            const int index = ix.index[static_cast<std::size_t>(y * img.Width() + x)];
            // Each plane carries one bit of the index, the lowest in plane 0. Index 5 sets the
            // pixel's bit in planes 0 and 2.
            for (int p = 0; p < 4; ++p)
                if (index & (1 << p))
                    line[static_cast<std::size_t>(p * bpl + x / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        PcxRle(out, line);
    }
    return out;
}

// Image rows interleave three bytes a pixel, so x * 3 + c picks one channel for the component-wise
// encoder.
std::string Jp2(const Image& img, bool codestreamOnly) {
    return EncodeJp2(img.Width(), img.Height(), 3, codestreamOnly,
                     [&](int c, int x, int y) { return static_cast<int>(img.Row(y)[x * 3 + c]); });
}

std::string GreyJp2(int width, int height, std::uint8_t value) {
    return EncodeJp2(width, height, 1, false,
                     [&](int, int, int) { return static_cast<int>(value); });
}

// The name is appended without a separator, so path_ has to end with one. The temporary stream
// closes at the end of its statement, which means the file is flushed before the path is returned.
std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = path_ + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A file that cannot be opened yields an empty string, not an exception. Binary mode keeps the
// bytes unchanged.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace fixtures
