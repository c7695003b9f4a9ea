/*
 * Turns decoded Exif values into readable text, one labelled value per line. FormatExifSummary
 * goes through the fields in a fixed order and skips optional ones that hold their empty or zero
 * value, while the image size and the encoding are written for every photo, so the result is never
 * empty. The helpers above it pad numbers to a minimum width and keep conversions defined for odd
 * camera data.
 */
#include "document/ExifSummary.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// printf's "%W.Pf", independent of the C locale (the GUI sets the user's locale, which
// may use a decimal comma).
std::string Fixed(double value, int width, int precision) {
    // A very large double needs over 300 digits in fixed notation. It does not fit here, to_chars
    // reports an error, and the text becomes "0".
    char buf[64];
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    std::string s = ec == std::errc() ? std::string(buf, end) : std::string("0");
    // The width is a minimum, never a cut: 72 with width 5 and precision 1 gives " 72.0", and 1200
    // gives "1200.0".
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

std::string Int(int value, int width = 0) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

// Truncation toward zero that stays defined for values outside int (odd camera data).
int Truncate(double value) {
    // The negated comparison also catches NaN, since comparing it with a number is false; value !=
    // value then singles it out and gives 0. Casting such values straight to int would be
    // undefined.
    if (!(value > -2147483648.0)) return value != value ? 0 : INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(value);
}

// The marker is the second byte of a JPEG start-of-frame marker. C4, C8 and CC have no case
// because the standard does not use them for frames, so they give "Unknown".
const char* ProcessName(int marker) {
    switch (marker) {
        case 0xC0:
            return "Baseline";
        case 0xC1:
            return "Extended sequential";
        case 0xC2:
            return "Progressive";
        case 0xC3:
            return "Lossless";
        case 0xC5:
            return "Differential sequential";
        case 0xC6:
            return "Differential progressive";
        case 0xC7:
            return "Differential lossless";
        case 0xC9:
            return "Extended sequential, arithmetic coding";
        case 0xCA:
            return "Progressive, arithmetic coding";
        case 0xCB:
            return "Lossless, arithmetic coding";
        case 0xCD:
            return "Differential sequential, arithmetic coding";
        case 0xCE:
            return "Differential progressive, arithmetic coding";
        case 0xCF:
            return "Differential lossless, arithmetic coding";
        default:
            return "Unknown";
    }
}

}  // namespace

std::string FormatExifSummary(const image::ExifInfo& e) {
    std::string s;
    auto line = [&s](const std::string& text) { s += text + "\r\n"; };

    // The model is written only together with a maker; a model alone gives no line.
    if (!e.cameraMake.empty()) {
        line("Camera maker : " + e.cameraMake);
        line("Camera model : " + e.cameraModel);
    }
    if (!e.dateTime.empty()) line("Date/Time    : " + e.dateTime);
    if (!e.version.empty()) line("Exif version : " + e.version);
    line("Width x Height   : " + Int(e.width) + " x " + Int(e.height));
    // The unit is a divisor, so it is tested for zero before the division.
    if (e.resolutionUnit != 0 && e.xResolution != 0) {
        line("X resolution (dpi) : " + Fixed(e.xResolution / e.resolutionUnit, 5, 1));
    }
    if (e.resolutionUnit != 0 && e.yResolution != 0) {
        line("Y resolution (dpi) : " + Fixed(e.yResolution / e.resolutionUnit, 5, 1));
    }
    // Orientation 1 is the normal upright position in Exif and needs no line.
    if (e.orientation > 1) line("Orientation  : " + Int(e.orientation));
    if (e.isColor == 0) line("Color/bw     : Black and white");
    // Zero is a real answer here ("No"), so only a negative value suppresses the line.
    if (e.flashUsed >= 0) line(std::string("Flash used   : ") + (e.flashUsed ? "Yes" : "No"));
    if (e.focalLength != 0) {
        std::string text = "Focal length : " + Fixed(e.focalLength, 4, 1) + "mm";
        if (e.ccdWidth != 0) {
            // Scales to the 36 mm width of a 35 mm film frame and rounds to the nearest whole: 8
            // mm on a 6 mm wide sensor gives 8 / 6 * 36 + 0.5 = 48.5, cut to 48.
            const int equivalent = Truncate(e.focalLength / e.ccdWidth * 36 + 0.5);
            text += "  (35mm equivalent: " + Int(equivalent) + "mm)";
        }
        line(text);
    }
    if (e.ccdWidth != 0) line("CCD width    : " + Fixed(e.ccdWidth, 4, 2) + "mm");
    if (e.exposureTime != 0) {
        std::string text = "Exposure time:" + Fixed(e.exposureTime, 6, 3) + " s ";
        // Short times also get a fraction: 0.008 s gives 1 / 0.008 + 0.5 = 125.5, shown as 1/125.
        // Above half a second the rounding would mislead, as 0.7 s would read 1/1.
        if (e.exposureTime <= 0.5) {
            text += " (1/" + Int(Truncate(1 / e.exposureTime + 0.5)) + ")";
        }
        line(text);
    }
    if (e.brightness != 0) line("Brightness : " + Fixed(e.brightness, 6, 3));
    if (e.apertureFNumber != 0) line("Aperture     : f/" + Fixed(e.apertureFNumber, 3, 1));
    if (e.distance != 0) {
        // A negative distance stands for infinity; zero has already been left out.
        line(e.distance < 0 ? std::string("Focus dist.  : Infinite")
                            : "Focus dist.  : " + Fixed(e.distance, 4, 2) + "m");
    }
    if (e.isoEquivalent != 0) line("ISO equiv.   : " + Int(e.isoEquivalent, 2));
    if (e.exposureBias != 0) line("Exposure bias:" + Fixed(e.exposureBias, 4, 2));
    if (e.whitebalance != 0) {
        switch (e.whitebalance) {
            case 1:
                line("Whitebalance : sunny");
                break;
            case 2:
                line("Whitebalance : fluorescent");
                break;
            case 3:
                line("Whitebalance : incandescent");
                break;
            default:
                line("Whitebalance : cloudy");
        }
    }
    // Values without a case give no line in this switch and the next two, unlike white balance
    // above, where its default writes a line for each remaining nonzero value.
    switch (e.meteringMode) {
        case 2:
            line("Metering Mode: center weight");
            break;
        case 3:
            line("Metering Mode: spot");
            break;
        case 5:
            line("Metering Mode: matrix");
            break;
        default:
            break;
    }
    switch (e.exposureProgram) {
        case 2:
            line("Exposure     : program (auto)");
            break;
        case 3:
            line("Exposure     : aperture priority (semi-auto)");
            break;
        case 4:
            line("Exposure     : shutter priority (semi-auto)");
            break;
        default:
            break;
    }
    switch (e.compressionLevel) {
        case 1:
            line("Jpeg Quality : basic");
            break;
        case 2:
            line("Jpeg Quality : normal");
            break;
        case 4:
            line("Jpeg Quality : fine");
            break;
        default:
            break;
    }
    line(std::string("Encoding      : ") + ProcessName(e.process));
    // Ends the summary with a blank line.
    line("");
    return s;
}
