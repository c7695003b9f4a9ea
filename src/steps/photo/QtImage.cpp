#include "steps/photo/QtImage.h"

#include <cstring>

namespace steps {

QImage ToQImage(const image::Image& img) {
    if (!img.IsValid()) return {};
    const QImage view(img.Data(), img.Width(), img.Height(), static_cast<qsizetype>(img.Stride()),
                      QImage::Format_RGB888);
    return view.copy();
}

image::Image FromQImage(const QImage& src) {
    const QImage rgb = src.convertToFormat(QImage::Format_RGB888);
    image::Image out;
    if (rgb.isNull() || !out.Create(rgb.width(), rgb.height())) return out;
    for (int y = 0; y < rgb.height(); ++y) {
        std::memcpy(out.Row(y), rgb.constScanLine(y), out.Stride());
    }
    return out;
}

}  // namespace steps
