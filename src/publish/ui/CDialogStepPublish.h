#pragma once

#include <QWidget>

class CAlbumProject;

namespace publishui {

class CPanelOutput;
class CPanelPublishTop;

// The publish step: the output type panel on top, 220 pixels high, and below it, after an
// 8-pixel gap, the panel with the publish or burn page.
class CDialogStepPublish : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopHeight = 220;
    static constexpr int kGap = 8;

    explicit CDialogStepPublish(CAlbumProject& project, QWidget* parent = nullptr);

    CPanelPublishTop* TopPanel() const { return top_; }
    CPanelOutput* OutputPanel() const { return output_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CPanelPublishTop* top_ = nullptr;
    CPanelOutput* output_ = nullptr;
};

}  // namespace publishui
