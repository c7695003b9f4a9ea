/*
 * Tells the next preview job what to write, from a pending flag and the music list of the last
 * finished preview. Ask for the flags before PreviewFinished, which clears the first and replaces
 * the second.
 */
#include "steps/template/TemplatePreviewState.h"

#include "document/template/TemplateValue.h"

namespace tplui {

TemplatePreviewState& TemplatePreviewState::Instance() {
    static TemplatePreviewState state;
    return state;
}

int TemplatePreviewState::WriteMusic(const std::vector<std::string>& music) const {
    return IsSameMusicList(music, lastMusic_) ? 0 : 1;
}

void TemplatePreviewState::PreviewFinished(const std::vector<std::string>& music) {
    photosPending_ = 0;
    lastMusic_ = music;
}

void TemplatePreviewState::Reset() {
    // Pictures become due again, as at startup.
    photosPending_ = 1;
    lastMusic_.clear();
}

bool IsSameMusicList(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!EqualsNoCase(a[i], b[i])) return false;
    }
    return true;
}

}  // namespace tplui
