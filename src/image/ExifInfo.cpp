/*
 * Walks the marker segments at the front of a JPEG file and gathers its Exif values and frame size
 * into one ExifInfo. ReadExifInfo reads the file forwards, segment by segment, and passes an Exif
 * segment to DecodeExif, which lets libexif parse it and copies the values out through ExifReader.
 * The walk ends at the scan data, the end of the file or the first damaged segment, and what was
 * found up to then is kept.
 */
#include "image/ExifInfo.h"

#include "platform/AtomicFile.h"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
struct ExifDataReleaser {
    void operator()(ExifData* d) const { exif_data_unref(d); }
};

// A rational distance is unsigned and cannot come out negative, which leaves -1 free as a mark.
constexpr double kInfinite = -1.0;

// Typed access to the tags of a loaded block. It borrows the ExifData, which must outlive it, and
// takes the byte order once in the constructor, so the block has to be loaded before a reader is
// made.
class ExifReader {
public:
    explicit ExifReader(ExifData* data) : data_(data), order_(exif_data_get_byte_order(data)) {}

    ExifEntry* Entry(ExifIfd ifd, ExifTag tag) const {
        return exif_content_get_entry(data_->ifd[ifd], tag);
    }
    // The first IFD (main image, then Exif) that holds the tag.
    ExifEntry* Entry(ExifTag tag) const {
        // If both IFDs hold the tag, the main image wins. The thumbnail's IFD is left out, as its
        // resolution tags describe the thumbnail and not the photo.
        for (ExifIfd ifd : {EXIF_IFD_0, EXIF_IFD_EXIF}) {
            if (ExifEntry* e = Entry(ifd, tag)) return e;
        }
        return nullptr;
    }

    std::string Text(ExifTag tag) const {
        ExifEntry* e = Entry(tag);
        if (!e || !e->data || e->size == 0) return {};
        // The Exif version is stored as UNDEFINED, not ASCII, so both formats count as text.
        if (e->format != EXIF_FORMAT_ASCII && e->format != EXIF_FORMAT_UNDEFINED) return {};
        std::string s(reinterpret_cast<const char*>(e->data), e->size);
        // Without a zero, find gives npos and substr keeps the whole text.
        s = s.substr(0, s.find('\0'));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    // The first component of a numeric entry; false when missing or not a number.
    bool Number(ExifTag tag, double& value) const {
        ExifEntry* e = Entry(tag);
        if (!e || !e->data || e->components == 0) return false;
        const unsigned size = exif_format_get_size(e->format);
        // An unknown format has size 0. The second test makes sure that one whole component is
        // there before the reads below.
        if (size == 0 || e->size < size) return false;
        const unsigned char* p = e->data;
        switch (e->format) {
            case EXIF_FORMAT_BYTE:
                value = p[0];
                return true;
            case EXIF_FORMAT_SBYTE:
                value = static_cast<signed char>(p[0]);
                return true;
            case EXIF_FORMAT_SHORT:
                value = exif_get_short(p, order_);
                return true;
            case EXIF_FORMAT_SSHORT:
                value = exif_get_sshort(p, order_);
                return true;
            case EXIF_FORMAT_LONG:
                value = exif_get_long(p, order_);
                return true;
            case EXIF_FORMAT_SLONG:
                value = exif_get_slong(p, order_);
                return true;
            case EXIF_FORMAT_RATIONAL: {
                const ExifRational r = exif_get_rational(p, order_);
                if (r.denominator == 0) return false;
                // The cast comes before the division: 1/125 gives 0.008, where integers would give
                // 0.
                value = static_cast<double>(r.numerator) / r.denominator;
                return true;
            }
            case EXIF_FORMAT_SRATIONAL: {
                const ExifSRational r = exif_get_srational(p, order_);
                if (r.denominator == 0) return false;
                value = static_cast<double>(r.numerator) / r.denominator;
                return true;
            }
            default:
                return false;
        }
    }
    double NumberOr0(ExifTag tag) const {
        double v = 0;
        return Number(tag, v) ? v : 0;
    }
    // Truncated toward zero; values beyond int (odd camera data) are clamped.
    int IntOr0(ExifTag tag) const {
        const double v = NumberOr0(tag);
        // Casting a double outside int's range is undefined, so the limits are tested first:
        // 4294967295 becomes 2147483647, and 5.9 is simply cut to 5.
        if (v >= 2147483647.0) return 2147483647;
        if (v <= -2147483648.0) return -2147483647 - 1;
        return static_cast<int>(v);
    }

    // Subject distance: an all-ones numerator means infinity.
    double Distance() const {
        ExifEntry* e = Entry(EXIF_TAG_SUBJECT_DISTANCE);
        // The size test covers both four-byte halves of the rational before it is read.
        if (e && e->format == EXIF_FORMAT_RATIONAL && e->data && e->size >= 8 &&
            exif_get_rational(e->data, order_).numerator == 0xFFFFFFFFu) {
            return kInfinite;
        }
        return NumberOr0(EXIF_TAG_SUBJECT_DISTANCE);
    }

private:
    ExifData* data_;
    ExifByteOrder order_;
};

// The length of a resolution unit in inches.
double ResolutionUnitInInches(int unit) {
    // Dividing a resolution by this length gives dots per inch: 118.11 per centimetre / (1 / 2.54)
    // is about 300. An unknown or missing unit gives 0, so test for that before dividing.
    switch (unit) {
        case 1:
        case 2:
            return 1.0;
        case 3:
            return 1.0 / 2.54;
        case 4:
            return 1.0 / 25.4;
        case 5:
            return 1.0 / 25400.0;
        default:
            return 0.0;
    }
}

// The length of a focal-plane resolution unit in millimetres.
double FocalPlaneUnitInMm(int unit) {
    switch (unit) {
        case 1:
        case 2:
            return 25.4;
        case 3:
            return 10.0;
        case 4:
            return 1.0;
        case 5:
            return 0.001;
        default:
            return 0.0;
    }
}

void DecodeExif(const unsigned char* block, std::size_t size, image::ExifInfo& info) {
    std::unique_ptr<ExifData, ExifDataReleaser> data(exif_data_new());
    if (!data) return;
    // Take the block as it stands: no mandatory entries made up with default values.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), block, static_cast<unsigned>(size));
    bool any = false;
    for (int i = 0; i < EXIF_IFD_COUNT; ++i) any = any || data->ifd[i]->count > 0;
    // Returning with isExif still false lets the caller try a later Exif segment.
    if (!any) return;
    info.isExif = true;

    const ExifReader r(data.get());
    info.cameraMake = r.Text(EXIF_TAG_MAKE);
    info.cameraModel = r.Text(EXIF_TAG_MODEL);
    info.dateTime = r.Text(EXIF_TAG_DATE_TIME_ORIGINAL);
    if (info.dateTime.empty()) info.dateTime = r.Text(EXIF_TAG_DATE_TIME);
    info.version = r.Text(EXIF_TAG_EXIF_VERSION).substr(0, 4);
    info.orientation = r.IntOr0(EXIF_TAG_ORIENTATION);
    // Bit 0 says whether the flash fired; the higher bits hold its mode. So 25 gives 1 and 16
    // gives 0.
    info.flashUsed = (r.IntOr0(EXIF_TAG_FLASH) & 1) ? 1 : 0;
    info.focalLength = r.NumberOr0(EXIF_TAG_FOCAL_LENGTH);
    info.exposureTime = r.NumberOr0(EXIF_TAG_EXPOSURE_TIME);
    info.brightness = r.NumberOr0(EXIF_TAG_BRIGHTNESS_VALUE);
    info.apertureFNumber = r.NumberOr0(EXIF_TAG_FNUMBER);
    if (info.apertureFNumber == 0) {
        double apex = 0;
        // The stored value is logarithmic: the f-number is 2^(apex/2), so 4 gives f/4 and 5 about
        // f/5.7. Number is used rather than NumberOr0 because a missing tag read as 0 would turn
        // into f/1.
        if (r.Number(EXIF_TAG_APERTURE_VALUE, apex)) info.apertureFNumber = std::exp2(apex / 2);
    }
    info.distance = r.Distance();
    info.isoEquivalent = r.IntOr0(EXIF_TAG_ISO_SPEED_RATINGS);
    info.exposureBias = r.NumberOr0(EXIF_TAG_EXPOSURE_BIAS_VALUE);
    info.whitebalance = r.IntOr0(EXIF_TAG_LIGHT_SOURCE);
    info.meteringMode = r.IntOr0(EXIF_TAG_METERING_MODE);
    info.exposureProgram = r.IntOr0(EXIF_TAG_EXPOSURE_PROGRAM);
    info.compressionLevel = r.IntOr0(EXIF_TAG_COMPRESSED_BITS_PER_PIXEL);
    info.xResolution = r.NumberOr0(EXIF_TAG_X_RESOLUTION);
    info.yResolution = r.NumberOr0(EXIF_TAG_Y_RESOLUTION);
    info.resolutionUnit = ResolutionUnitInInches(r.IntOr0(EXIF_TAG_RESOLUTION_UNIT));
    info.exifImageWidth = r.IntOr0(EXIF_TAG_PIXEL_X_DIMENSION);
    info.exifImageHeight = r.IntOr0(EXIF_TAG_PIXEL_Y_DIMENSION);

    const double planeXRes = r.NumberOr0(EXIF_TAG_FOCAL_PLANE_X_RESOLUTION);
    const double planeUnit = FocalPlaneUnitInMm(r.IntOr0(EXIF_TAG_FOCAL_PLANE_RESOLUTION_UNIT));
    // Guards the division below; with either value missing, ccdWidth stays 0.
    if (planeXRes > 0 && planeUnit > 0) {
        // The sensor's long side: the larger pixel dimension, so portrait shots count too.
        const int pixels = std::max(info.exifImageWidth, info.exifImageHeight);
        // 4000 pixels at 2000 per 10 mm unit give 4000 * 10 / 2000 = 20 mm.
        info.ccdWidth = pixels * planeUnit / planeXRes;
    }

    if (data->data && data->size > 0) info.thumbnail.assign(data->data, data->data + data->size);
}

// The three exceptions lie in the same range but start no frame: 0xC4 defines Huffman tables, 0xC8
// is reserved and 0xCC sets arithmetic coding conditions.
bool IsStartOfFrame(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

int ReadExifInfo(const std::string& path, image::ExifInfo* exif) {
    if (!exif) return 0;
    *exif = image::ExifInfo{};
    // A FIFO or device would block or never end; only a regular photo-sized file is read.
    const int fd = platform::OpenRegularFile(path, platform::kPhotoFileLimit);
    if (fd < 0) return 0;
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
    // fdopen takes over the descriptor only when it succeeds, so here it is still ours to close.
    // After success, FileCloser closes both.
    if (!file) {
        ::close(fd);
        return 0;
    }
    std::FILE* f = file.get();
    if (std::fgetc(f) != 0xFF || std::fgetc(f) != 0xD8) return 0;

    bool frameSeen = false;
    for (;;) {
        int c = std::fgetc(f);
        if (c == EOF) break;
        if (c != 0xFF) return frameSeen || exif->isExif ? 1 : 0;  // lost sync
        int marker;
        do {
            marker = std::fgetc(f);
        } while (marker == 0xFF);                                            // fill bytes
        // Scan data carries no segment lengths, so the walk cannot go on past it.
        if (marker == EOF || marker == 0xD9 || marker == 0xDA) break;        // end, or scan data
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        const int hi = std::fgetc(f);
        const int lo = std::fgetc(f);
        if (hi == EOF || lo == EOF) break;
        const int length = (hi << 8) | lo;
        // The length counts its own two bytes: 17 means 15 bytes of content. Below 2, the
        // subtraction would go negative and turn into a huge size.
        if (length < 2) break;
        std::vector<unsigned char> segment(static_cast<std::size_t>(length - 2));
        if (!segment.empty() &&
            std::fread(segment.data(), 1, segment.size(), f) != segment.size()) {
            break;
        }
        // Other data, such as XMP, also uses this marker, so the signature decides. Once a block
        // has been decoded, later ones are skipped.
        if (marker == 0xE1 && !exif->isExif && segment.size() > 6 &&
            std::memcmp(segment.data(), "Exif\0\0", 6) == 0) {
            DecodeExif(segment.data(), segment.size(), *exif);
        } else if (IsStartOfFrame(marker) && !frameSeen && segment.size() >= 6) {
            frameSeen = true;
            exif->process = marker;
            // Byte 0 is the sample precision; then come height, width and the component count,
            // high byte first. Height bytes 0x0B 0xB8 give 11 * 256 + 184 = 3000.
            exif->height = (segment[1] << 8) | segment[2];
            exif->width = (segment[3] << 8) | segment[4];
            exif->isColor = segment[5] >= 3 ? 1 : 0;
        }
    }
    return frameSeen || exif->isExif ? 1 : 0;
}
