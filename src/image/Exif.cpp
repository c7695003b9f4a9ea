/*
 * Uses libexif to pull the capture date, pixel size and thumbnail out of an Exif block into an
 * ExifSummary. ReadExif clears the summary, loads the block, gives up if nothing was found, and
 * then fills the fields through the two tag helpers. The results are copied out, because the
 * library's data is released when the function ends.
 */
#include "image/Exif.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <memory>

namespace image {
namespace {

struct ExifFree {
    void operator()(ExifData* d) const { exif_data_unref(d); }
};

// ASCII tag text up to its first zero, without trailing blanks.
std::string AsciiTag(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* e = exif_content_get_entry(data->ifd[ifd], tag);
    if (!e || e->format != EXIF_FORMAT_ASCII || !e->data || e->size == 0) return {};
    // The stored text need not end in a zero, so strnlen stops at the entry's size.
    std::string text(reinterpret_cast<const char*>(e->data),
                     strnlen(reinterpret_cast<const char*>(e->data), e->size));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

int IntegerTag(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* e = exif_content_get_entry(data->ifd[ifd], tag);
    if (!e || !e->data || e->components < 1) return 0;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    if (e->format == EXIF_FORMAT_SHORT && e->size >= 2) return exif_get_short(e->data, order);
    if (e->format == EXIF_FORMAT_LONG && e->size >= 4) {
        const ExifLong v = exif_get_long(e->data, order);
        // A value beyond int, such as 0x80000000, counts as absent rather than turning negative.
        return v > 0x7FFFFFFF ? 0 : static_cast<int>(v);
    }
    return 0;
}

// Cameras without a clock write blanks or zeros; such a date is no date.
bool IsKnownDate(const std::string& text) {
    // "0000:00:00 00:00:00" has no digit from 1 to 9 and fails, while a date starting "2004"
    // passes at its first character. Empty text fails too.
    for (char c : text)
        if (c >= '1' && c <= '9') return true;
    return false;
}

}  // namespace

bool ReadExif(Bytes bytes, ExifSummary& summary) {
    summary = ExifSummary{};
    // The upper bound keeps the cast to unsigned int below from cutting the size.
    if (bytes.size() < 6 || bytes.size() > 0xFFFFFFFFu) return false;
    std::unique_ptr<ExifData, ExifFree> data(exif_data_new());
    if (!data) return false;
    // Read the tags as they are: no fixing up, no invented tags.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(data.get(), bytes.data(), static_cast<unsigned int>(bytes.size()));

    bool anyTag = false;
    for (int i = 0; i < EXIF_IFD_COUNT; ++i)
        anyTag = anyTag || (data->ifd[i] && data->ifd[i]->count > 0);
    // The load call returns no status, so success is judged by what it left behind. A thumbnail
    // without tags is enough.
    if (!anyTag && !(data->data && data->size > 0)) return false;
    summary.present = true;

    // The moment the picture was taken; older cameras only fill the plain date tag.
    summary.dateTime = AsciiTag(data.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
    // A date of blanks is already empty here, since AsciiTag trims it, and so lets the next tag
    // in.
    if (summary.dateTime.empty())
        summary.dateTime = AsciiTag(data.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED);
    if (summary.dateTime.empty())
        summary.dateTime = AsciiTag(data.get(), EXIF_IFD_0, EXIF_TAG_DATE_TIME);
    if (!IsKnownDate(summary.dateTime)) summary.dateTime.clear();
    summary.width = IntegerTag(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION);
    summary.height = IntegerTag(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION);
    if (data->data && data->size > 0) summary.thumbnail.assign(data->data, data->data + data->size);
    return true;
}

}  // namespace image
