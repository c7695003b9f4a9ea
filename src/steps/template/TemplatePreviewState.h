#pragma once

// What the next template preview must write again. Slide pictures are written when a Play
// asked for them or no preview has finished since the theme step was last shown; the music
// when the music list changed since the last finished preview (or the pictures are written
// again). A stopped preview changes nothing.

#include <string>
#include <vector>

namespace tplui {

class TemplatePreviewState {
public:
    // The process-wide state the theme step's preview uses.
    static TemplatePreviewState& Instance();

    int GetPhotosPending() const { return photosPending_; }
    void SetPhotosPending(int pending) { photosPending_ = pending ? 1 : 0; }

    // The flags of the next job for a project whose music list is `music`.
    int WritePhotos() const { return photosPending_; }
    int WriteMusic(const std::vector<std::string>& music) const;

    // A preview job ended without being stopped.
    void PreviewFinished(const std::vector<std::string>& music);
    const std::vector<std::string>& LastMusic() const { return lastMusic_; }

    // Forgets everything (a new program run, or a test).
    void Reset();

private:
    int photosPending_ = 1;
    std::vector<std::string> lastMusic_;
};

// Two music lists are the same when they hold the same paths in the same order, ignoring
// letter case.
bool IsSameMusicList(const std::vector<std::string>& a, const std::vector<std::string>& b);

}  // namespace tplui
