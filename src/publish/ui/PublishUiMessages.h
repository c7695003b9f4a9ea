#pragma once

#include <cstdint>

// Messages of the publish hosts that no worker library defines.
namespace publishui {

// The completion page's "Upload to Internet && share" asks its host to start the upload.
inline constexpr std::uint32_t WM_UPLOAD_BEGIN = 0xC36;
// The burn routine writing an image file.
inline constexpr std::uint32_t WM_BURN_IMAGE_PROGRESS = 0x1791;

}  // namespace publishui
