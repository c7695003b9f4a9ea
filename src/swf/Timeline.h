#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "swf/BitWriter.h"
#include "swf/Character.h"
#include "swf/DisplayItem.h"
#include "swf/Records.h"

namespace swf {

class Mp3Stream;

// The frames of a movie or a movie clip: what each frame places, labels and runs.
class Timeline {
public:
    Timeline() = default;
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;
    virtual ~Timeline();

    // Places `block` in the current frame. The returned item stays valid as long as this
    // timeline.
    DisplayItem& Add(std::shared_ptr<const Character> block);
    // Compiled ActionScript for the current frame: action records WITHOUT the closing
    // ActionEnd, which the writer appends.
    void AddActions(Bytes actions);
    // Names the current frame.
    void AddFrameLabel(std::string label);
    // Finishes the current frame; what is added next goes into a new one.
    void NextFrame();

    // Frames that will be written: the finished ones, plus the current one when it holds
    // anything. At least one. A timeline of more than kMaxFrames cannot be written.
    int FrameCount() const;
    static constexpr int kMaxFrames = 0xFFFF;

protected:
    // Sets a sound stream that starts in the current frame and spreads its MP3 frames over
    // this and the following frames at `framesPerSecond` (0: the rate given when written).
    void SetStream(std::shared_ptr<const Mp3Stream> stream, double framesPerSecond);
    // Writes the frames' control tags to `control`; definitions the frames need go to the
    // context's output just before.
    void WriteFrames(DefinitionContext& ctx, BitWriter& control, double ownRate = 0) const;

private:
    struct Placement {
        const DisplayItem* item = nullptr;
        bool first = false;
        std::optional<Matrix> matrix;
        std::optional<ColorTransform> colorTransform;
        std::optional<std::string> name;
    };
    struct Frame {
        std::optional<std::string> label;
        std::vector<Placement> placements;
        std::vector<Bytes> actions;
        bool Empty() const { return !label && placements.empty() && actions.empty(); }
    };
    std::vector<Placement> PendingPlacements() const;
    void CloseFrame(Frame& frame);
    std::vector<std::uint16_t> ResolveDepths() const;

    std::deque<std::unique_ptr<DisplayItem>> items_;
    std::vector<Frame> frames_;  // finished frames
    Frame current_;
    std::shared_ptr<const Mp3Stream> stream_;
    double streamFramesPerSecond_ = 0;
    std::size_t streamStartFrame_ = 0;
};

}  // namespace swf
