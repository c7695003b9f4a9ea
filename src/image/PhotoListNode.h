#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/Utf8.h"

// The record of one photo of the slide show. The project's list, the timeline and the
// imaging list all point at the same records, and the imaging code reads and writes them, so
// the layout is fixed byte for byte: 1664 bytes, 4-byte integers. Text fields hold UTF-8,
// zero-terminated.
struct _PHOTO_LIST_NODE {
    char szPath[256];                  // full path of the photo file
    std::int32_t nRotateAngle;         // 0, 90, 180 or 270 degrees
    char szTitle[101];                 //
    char szDescription[1001];          //
    char szUrl[256];                   // link opened when the photo is clicked
    char reserved0[2];                 // padding, zero
    std::int32_t bBackgroundChanged;   // to be drawn and rendered again
    std::int32_t nShowDuration;        // seconds; 0 or less: the project default
    std::int32_t nTransitionDuration;  // seconds; 0 or less: the project default
    std::int32_t nFrameRate;           // the project's frame rate when the record was made
    std::int32_t nReserved;            // 1
    std::int32_t nWidth;               // size of the next rendering
    std::int32_t nHeight;              //
    std::int32_t crBackground;         // COLORREF used when rendering
    std::int32_t nIndex;               // sequence number in the names of rendered files
    std::int32_t nTransitionEffect;    // transition effect into the photo
    std::int32_t nFlags;               // 0
};

static_assert(std::is_standard_layout_v<_PHOTO_LIST_NODE>);
static_assert(std::is_trivially_copyable_v<_PHOTO_LIST_NODE>);
static_assert(sizeof(_PHOTO_LIST_NODE) == 1664);
static_assert(offsetof(_PHOTO_LIST_NODE, nRotateAngle) == 256);
static_assert(offsetof(_PHOTO_LIST_NODE, szTitle) == 260);
static_assert(offsetof(_PHOTO_LIST_NODE, szDescription) == 361);
static_assert(offsetof(_PHOTO_LIST_NODE, szUrl) == 1362);
static_assert(offsetof(_PHOTO_LIST_NODE, bBackgroundChanged) == 1620);
static_assert(offsetof(_PHOTO_LIST_NODE, nShowDuration) == 1624);
static_assert(offsetof(_PHOTO_LIST_NODE, nTransitionDuration) == 1628);
static_assert(offsetof(_PHOTO_LIST_NODE, nFrameRate) == 1632);
static_assert(offsetof(_PHOTO_LIST_NODE, nReserved) == 1636);
static_assert(offsetof(_PHOTO_LIST_NODE, nWidth) == 1640);
static_assert(offsetof(_PHOTO_LIST_NODE, nHeight) == 1644);
static_assert(offsetof(_PHOTO_LIST_NODE, crBackground) == 1648);
static_assert(offsetof(_PHOTO_LIST_NODE, nIndex) == 1652);
static_assert(offsetof(_PHOTO_LIST_NODE, nTransitionEffect) == 1656);
static_assert(offsetof(_PHOTO_LIST_NODE, nFlags) == 1660);

namespace image {

// Copies text into a fixed-size field: at most N - 1 bytes, never ending inside a UTF-8
// character, the rest of the field zeroed.
template <std::size_t N>
void SetNodeText(char (&field)[N], std::string_view text) {
    static_assert(N > 0);
    const std::size_t n = platform::Utf8PrefixLength(text, N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

// The text of a field, up to its terminating zero (or the whole field when it has none).
template <std::size_t N>
std::string_view NodeText(const char (&field)[N]) {
    const void* end = std::memchr(field, 0, N);
    return std::string_view(
        field, end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : N);
}

}  // namespace image
