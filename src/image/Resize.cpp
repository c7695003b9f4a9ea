#include "image/Resize.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace image {
namespace {

struct SwsFree {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};

constexpr std::size_t kAlign = 64;

// A scaler plane, not cleared when made.
using Plane = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

// Making a scaler computes its filter tables. A thread resizes photo after photo of one camera
// to the same few sizes, so it keeps the scalers it made last.
constexpr std::size_t kKeptScalers = 4;

std::shared_ptr<SwsContext> ScalerFor(int sw, int sh, int dw, int dh) {
    struct Kept {
        int sw, sh, dw, dh;
        std::shared_ptr<SwsContext> scaler;
    };
    thread_local std::vector<Kept> kept;  // most recently used last
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->sw == sw && it->sh == sh && it->dw == dw && it->dh == dh) {
            std::rotate(it, it + 1, kept.end());
            return kept.back().scaler;
        }
    }
    std::shared_ptr<SwsContext> scaler(
        sws_getContext(sw, sh, AV_PIX_FMT_GRAY8, dw, dh, AV_PIX_FMT_GRAY8,
                       SWS_LANCZOS | SWS_ACCURATE_RND, nullptr, nullptr, nullptr),
        SwsFree{});
    if (!scaler) return nullptr;
    if (kept.size() >= kKeptScalers) kept.erase(kept.begin());
    kept.push_back({sw, sh, dw, dh, scaler});
    return scaler;
}

std::size_t AlignedStride(int width) {
    return (static_cast<std::size_t>(width) + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

Size FitSize(int width, int height, int boxW, int boxH) {
    if (width <= 0 || height <= 0 || boxW <= 0 || boxH <= 0) return {};
    // Compare aspect ratios in 64-bit integers to avoid rounding drift.
    Size s;
    if (static_cast<std::int64_t>(width) * boxH >= static_cast<std::int64_t>(height) * boxW) {
        s.width = boxW;
        s.height =
            static_cast<int>((static_cast<std::int64_t>(height) * boxW * 2 + width) / (2 * width));
    } else {
        s.height = boxH;
        s.width =
            static_cast<int>((static_cast<std::int64_t>(width) * boxH * 2 + height) / (2 * height));
    }
    s.width = std::clamp(s.width, 1, boxW);
    s.height = std::clamp(s.height, 1, boxH);
    return s;
}

bool Resize(const Image& src, int width, int height, Image& out, std::string* error) {
    std::vector<Image> results;
    if (!ResizeEach(src, {Size{width, height}}, results, error)) {
        out.Clear();
        return false;
    }
    out = std::move(results.front());
    return true;
}

bool ResizeEach(const Image& src, const std::vector<Size>& sizes, std::vector<Image>& out,
                std::string* error) {
    auto fail = [&](const char* what) {
        out.clear();
        if (error) *error = what;
        return false;
    };
    out.clear();
    if (!src.IsValid()) return fail("resize: no image");
    const int sw = src.Width(), sh = src.Height();
    std::vector<Image> results(sizes.size());
    // The scaler and its output plane for each size that is not a plain copy.
    std::vector<std::shared_ptr<SwsContext>> contexts(sizes.size());
    std::vector<Plane> dstPlanes(sizes.size());
    bool scaling = false;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int width = sizes[i].width, height = sizes[i].height;
        results[i].Info() = src.Info();
        // Every pixel is written below: a copy or three scaled planes.
        if (!results[i].CreateUninitialized(width, height))
            return fail("resize: unacceptable size");
        if (width == sw && height == sh) {
            std::memcpy(results[i].Data(), src.Data(),
                        src.Stride() * static_cast<std::size_t>(src.Height()));
            continue;
        }
        contexts[i] = ScalerFor(sw, sh, width, height);
        if (!contexts[i]) return fail("resize: the scaler refused the sizes");
        // Padding rows at the end keep the scaler's vector loads inside the buffers.
        // Only the rows and columns the scaler writes are read back.
        dstPlanes[i].resize(AlignedStride(width) * static_cast<std::size_t>(height + 1));
        scaling = true;
    }
    if (!scaling) {
        out = std::move(results);
        return true;
    }

    const std::size_t srcStride = AlignedStride(sw);
    Plane srcPlane(srcStride * static_cast<std::size_t>(sh + 1));
    // The pixels are copied in for each channel; the padding the scaler may read stays zero.
    for (int y = 0; y < sh; ++y)
        std::memset(srcPlane.data() + srcStride * static_cast<std::size_t>(y) + sw, 0,
                    srcStride - static_cast<std::size_t>(sw));
    std::memset(srcPlane.data() + srcStride * static_cast<std::size_t>(sh), 0, srcStride);
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < sh; ++y) {
            const std::uint8_t* s = src.Row(y) + c;
            std::uint8_t* d = srcPlane.data() + srcStride * static_cast<std::size_t>(y);
            for (int x = 0; x < sw; ++x) d[x] = s[x * 3];
        }
        const std::uint8_t* srcSlice[4] = {srcPlane.data(), nullptr, nullptr, nullptr};
        const int srcStrides[4] = {static_cast<int>(srcStride), 0, 0, 0};
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (!contexts[i]) continue;
            const int width = sizes[i].width, height = sizes[i].height;
            const std::size_t dstStride = AlignedStride(width);
            std::uint8_t* dstSlice[4] = {dstPlanes[i].data(), nullptr, nullptr, nullptr};
            const int dstStrides[4] = {static_cast<int>(dstStride), 0, 0, 0};
            if (sws_scale(contexts[i].get(), srcSlice, srcStrides, 0, sh, dstSlice, dstStrides) !=
                height)
                return fail("resize: scaling failed");
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* s =
                    dstPlanes[i].data() + dstStride * static_cast<std::size_t>(y);
                std::uint8_t* d = results[i].Row(y) + c;
                for (int x = 0; x < width; ++x) d[x * 3] = s[x];
            }
        }
    }
    out = std::move(results);
    return true;
}

}  // namespace image
