#include "steps/photo/FitIntoBox.h"

#include <cstdint>

namespace steps {

namespace {
int Scaled(int a, int b, int c) {  // a * b / c truncated, without overflow
    return static_cast<int>(static_cast<std::int64_t>(a) * b / c);
}
}  // namespace

FittedRect FitIntoBox(int w, int h, int bw, int bh) {
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return {};
    int fw = w, fh = h;
    if (!(w < bw && h < bh)) {
        if (w > h) {
            fw = bw;
            fh = Scaled(bw, h, w);
            if (fh > bh) {
                fh = bh;
                fw = Scaled(bh, w, h);
            }
        } else {
            fh = bh;
            fw = Scaled(bh, w, h);
            if (fw > bw) {
                fw = bw;
                fh = Scaled(bw, h, w);
            }
        }
    }
    return {(bw - fw) / 2, (bh - fh) / 2, fw, fh};
}

}  // namespace steps
