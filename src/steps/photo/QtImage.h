#pragma once

#include <QImage>

#include "image/Image.h"

namespace steps {

// A Qt copy of a 24-bit image; a null QImage for an empty one.
QImage ToQImage(const image::Image& img);
// The 24-bit image of a Qt image (any format).
image::Image FromQImage(const QImage& img);

}  // namespace steps
