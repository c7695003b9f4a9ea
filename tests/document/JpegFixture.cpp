/*
 * Produces JPEG files for tests in two stages. The small factory functions fill ExifValue records,
 * BuildExifBlock encodes a list of them into bytes through libexif, and WriteJpeg compresses a
 * computed pixel pattern and inserts those bytes as a marker. The stages meet in JpegSpec::exif,
 * so a caller who wants Exif data builds the block first and passes it in the spec. A file that
 * cannot be opened or a block that cannot be saved ends in std::runtime_error, while libjpeg's
 * standard error handler prints its message and exits the process.
 */
#include "JpegFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

namespace testsupport {

ExifValue Ascii(int ifd, int tag, const std::string& text) {
    return {ifd, tag, ExifValue::Kind::Ascii, text};
}
ExifValue Undefined(int ifd, int tag, const std::string& bytes) {
    return {ifd, tag, ExifValue::Kind::Undefined, bytes};
}
ExifValue Short(int ifd, int tag, std::uint16_t value) {
    return {ifd, tag, ExifValue::Kind::Short, {}, value};
}
ExifValue Long(int ifd, int tag, std::uint32_t value) {
    return {ifd, tag, ExifValue::Kind::Long, {}, value};
}
ExifValue Rational(int ifd, int tag, std::uint32_t numerator, std::uint32_t denominator) {
    return {ifd, tag, ExifValue::Kind::Rational, {}, numerator, denominator};
}
ExifValue SRational(int ifd, int tag, std::int32_t numerator, std::int32_t denominator) {
    ExifValue v{ifd, tag, ExifValue::Kind::SRational};
    v.signedNumerator = numerator;
    // The sign survives as a bit pattern: a denominator of -3 is held as 4294967293, and
    // BuildExifBlock casts it back to -3.
    v.denominator = static_cast<std::uint32_t>(denominator);
    return v;
}

std::vector<unsigned char> BuildExifBlock(const std::vector<ExifValue>& values) {
    ExifData* data = exif_data_new();
    // exif_data_new switches both options on. They are cleared so that libexif does not hold the
    // tags a test picks to the specification.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    // Entry data is saved as the raw bytes written below, so this must equal the order set on
    // data; the short 0x0102 becomes 02 01.
    const ExifByteOrder order = EXIF_BYTE_ORDER_INTEL;
    for (const ExifValue& v : values) {
        ExifEntry* e = exif_entry_new();
        e->tag = static_cast<ExifTag>(v.tag);
        switch (v.kind) {
            case ExifValue::Kind::Ascii:
            case ExifValue::Kind::Undefined: {
                const bool ascii = v.kind == ExifValue::Kind::Ascii;
                e->format = ascii ? EXIF_FORMAT_ASCII : EXIF_FORMAT_UNDEFINED;
                // Exif counts the closing NUL of an ASCII value: "abc" has 4 components as Ascii
                // but 3 as Undefined. calloc supplies the zero.
                e->components = v.text.size() + (ascii ? 1 : 0);
                e->size = static_cast<unsigned>(e->components);
                // The entry takes ownership and libexif's default allocator releases it with free,
                // hence calloc rather than new.
                e->data = static_cast<unsigned char*>(std::calloc(1, e->size));
                std::memcpy(e->data, v.text.data(), v.text.size());
                break;
            }
            case ExifValue::Kind::Short:
                e->format = EXIF_FORMAT_SHORT, e->components = 1, e->size = 2;
                e->data = static_cast<unsigned char*>(std::calloc(1, e->size));
                exif_set_short(e->data, order, static_cast<ExifShort>(v.number));
                break;
            case ExifValue::Kind::Long:
                e->format = EXIF_FORMAT_LONG, e->components = 1, e->size = 4;
                e->data = static_cast<unsigned char*>(std::calloc(1, e->size));
                exif_set_long(e->data, order, v.number);
                break;
            case ExifValue::Kind::Rational:
                e->format = EXIF_FORMAT_RATIONAL, e->components = 1, e->size = 8;
                e->data = static_cast<unsigned char*>(std::calloc(1, e->size));
                exif_set_rational(e->data, order, ExifRational{v.number, v.denominator});
                break;
            case ExifValue::Kind::SRational:
                e->format = EXIF_FORMAT_SRATIONAL, e->components = 1, e->size = 8;
                e->data = static_cast<unsigned char*>(std::calloc(1, e->size));
                exif_set_srational(
                    e->data, order,
                    ExifSRational{v.signedNumerator, static_cast<ExifSLong>(v.denominator)});
                break;
        }
        // v.ifd indexes the array directly, so it must be a real ExifIfd. The content takes its
        // own reference, which is why ours is dropped next; a tag already present in that IFD is
        // not added again.
        exif_content_add_entry(data->ifd[v.ifd], e);
        exif_entry_unref(e);
    }
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &bytes, &size);
    exif_data_unref(data);
    // exif_data_save_data returns nothing, so the preset null pointer is what reveals a failure.
    if (!bytes) throw std::runtime_error("libexif could not save the Exif block");
    std::vector<unsigned char> block(bytes, bytes + size);
    std::free(bytes);
    return block;
}

void WriteJpeg(const std::string& path, const JpegSpec& spec) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(spec.width);
    cinfo.image_height = static_cast<JDIMENSION>(spec.height);
    cinfo.input_components = spec.components;
    cinfo.in_color_space = spec.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that is set before; quality and progression come
    // after, or the defaults would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    if (spec.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (!spec.exif.empty()) {
        // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline.
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, spec.exif.data(),
                          static_cast<unsigned>(spec.exif.size()));
    }
    std::vector<JSAMPLE> row(static_cast<std::size_t>(spec.width * spec.components));
    for (int y = 0; y < spec.height; ++y) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            // i counts samples, not pixels, and the sum wraps at 256: i = 36, y = 2 gives 252 + 6
            // = 258, stored as 2.
            row[i] = static_cast<JSAMPLE>((i * 7 + static_cast<std::size_t>(y) * 3) & 0xFF);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing flushes the last bytes to f, which libjpeg does not close, so fclose has to come
    // last.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

}  // namespace testsupport
