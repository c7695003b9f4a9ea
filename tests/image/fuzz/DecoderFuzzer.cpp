// One libFuzzer target per decoder entry point; FUZZ_ENTRY picks which (see CMakeLists.txt).
#include <cstddef>
#include <cstdint>
#include <string>

#include "image/Decoders.h"
#include "image/Exif.h"

namespace {

[[maybe_unused]] image::DecodeRequest Request() {
    image::DecodeRequest r;
    r.maxPixels = std::uint64_t{1}
                  << 22;  // keeps each run fast; large sizes are refused the same way
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const image::Bytes bytes(data, size);
    image::Image img;
    std::string error;
    bool ok = false;
#if FUZZ_ENTRY == 1
    ok = image::DecodeJpeg(bytes, Request(), img, error);
#elif FUZZ_ENTRY == 2
    image::DecodeRequest r = Request();
    r.jpegScale = [](int w, int) { return w > 64 ? 8 : 2; };  // the DCT-scaled paths
    ok = image::DecodeJpeg(bytes, r, img, error);
#elif FUZZ_ENTRY == 3
    ok = image::DecodePng(bytes, Request(), img, error);
#elif FUZZ_ENTRY == 4
    ok = image::DecodeGif(bytes, Request(), img, error);
#elif FUZZ_ENTRY == 5
    ok = image::DecodeTiff(bytes, Request(), img, error);
#elif FUZZ_ENTRY == 6
    ok = image::DecodeBmp(bytes, Request(), img, error);
#elif FUZZ_ENTRY == 7
    ok = image::DecodePcx(bytes, Request(), img, error);
#elif FUZZ_ENTRY == 8
    ok = image::DecodeJpeg2000(bytes, Request(), img, error);
#elif FUZZ_ENTRY == 9
    ok = image::DecodeImage(bytes, Request(), img, error);
#elif FUZZ_ENTRY == 10
    image::ExifSummary exif;
    image::ReadExif(bytes, exif);
    ok = exif.present;
#else
#error "FUZZ_ENTRY must name a decoder"
#endif
    // A success must give a whole image; a failure none and a reason.
    if (ok != img.IsValid() && FUZZ_ENTRY != 10) __builtin_trap();
    if (!ok && FUZZ_ENTRY != 10 && error.empty()) __builtin_trap();
    if (ok && FUZZ_ENTRY != 10) {
        // Touch every pixel so a short buffer shows up under ASan.
        unsigned sum = 0;
        for (int y = 0; y < img.Height(); ++y)
            for (std::size_t x = 0; x < img.Stride(); ++x) sum += img.Row(y)[x];
        volatile unsigned sink = sum;
        (void)sink;
    }
    return 0;
}
