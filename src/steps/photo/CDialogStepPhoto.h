#pragma once

#include <QWidget>

class CAlbumProject;

namespace app {
class CImageButtonStrip;
class CSizerBar;
struct SizerMove;
}  // namespace app

namespace steps {

class CDlgEditor;
class CPanelStep1Bottom;
class CPanelStep1Top;

// The photo step: a strip of three buttons choosing the top panel's page (explorer,
// transition, photo properties), the top panel, a sizer bar, and the timeline below. The top
// panel's height survives the run in the settings; only the bottom panel follows the window.
class CDialogStepPhoto : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 40;
    static constexpr int kSizerHeight = 10;
    static constexpr int kMinTopHeight = 120;
    static constexpr int kMinBottomHeight = 180;

    explicit CDialogStepPhoto(CAlbumProject& project, QWidget* parent = nullptr);

    void ShowExplorerPanel();
    void ShowTransitionPage();
    void ShowPhotoInfoPanel();

    CPanelStep1Top* TopPanel() const { return top_; }
    CPanelStep1Bottom* BottomPanel() const { return bottom_; }
    CDlgEditor* Editor() const;
    app::CSizerBar* Sizer() const { return sizer_; }
    app::CImageButtonStrip* Strip() const { return strip_; }
    // The top panel's height as laid out (-1 before the first layout).
    int TopHeight() const { return topHeight_; }

signals:
    void statusTextChanged(const QString& text);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LayoutPanels();
    void OnSizerMoved(const app::SizerMove& move);
    void MarkStrip(int current);
    bool ShowTop(int page);

    CAlbumProject& project_;
    CPanelStep1Top* top_ = nullptr;
    CPanelStep1Bottom* bottom_ = nullptr;
    app::CSizerBar* sizer_ = nullptr;
    app::CImageButtonStrip* strip_ = nullptr;
    int topHeight_ = -1;
};

}  // namespace steps
