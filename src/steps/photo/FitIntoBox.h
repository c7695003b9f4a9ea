#pragma once

namespace steps {

struct FittedRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const FittedRect&, const FittedRect&) = default;
};

// Where a width x height image goes in a boxWidth x boxHeight box, relative to the box: at its
// natural size when smaller in both directions, else scaled down with its aspect ratio kept;
// centred either way. Never enlarged. A degenerate image or box gives an empty rectangle.
FittedRect FitIntoBox(int width, int height, int boxWidth, int boxHeight);

}  // namespace steps
