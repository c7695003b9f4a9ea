#pragma once

#include <memory>
#include <string>

#include "swf/BitWriter.h"
#include "swf/SwfFile.h"
#include "swf/Timeline.h"
#include "swf/Units.h"

namespace swf {

// A version 6 movie. Coordinates and sizes are in pixels (twenty twips each).
class Movie : public Timeline {
public:
    static constexpr std::uint8_t kVersion = 6;

    void SetDimension(double width, double height);
    void SetBackground(Rgb color);
    // Frames per second, above 0 and below 256.
    void SetRate(double framesPerSecond);
    double rate() const { return rate_; }

    // Streams `stream` from the current frame on at the movie's rate (the rate set when the
    // movie is written).
    void SetSoundStream(std::shared_ptr<const Mp3Stream> stream);

    // The whole file; `compressionLevel` is kNoCompression ("FWS") or a zlib level 0-9
    // ("CWS"). Fails when the movie or one of its clips has more than 65535 frames or the
    // movie needs more than 65535 character ids: the format cannot hold them.
    bool ToBytes(Bytes& file, int compressionLevel = kNoCompression,
                 std::string* error = nullptr) const;
    // Writes the file atomically.
    bool Save(const std::string& path, int compressionLevel = kNoCompression,
              std::string* error = nullptr) const;

private:
    double width_ = 550;
    double height_ = 400;
    Rgb background_{255, 255, 255};
    double rate_ = 12;
};

}  // namespace swf
