#pragma once

#include <QWidget>

#include <array>

class CAlbumProject;
class QSplitter;
class QToolButton;

namespace steps {

class CDlgEditor;
class CPanelStep1Bottom;
class CPanelStep1Top;

// The photo step: a strip of three buttons choosing the top panel's page (explorer,
// transition, photo properties), the top panel, a sizer bar, and the timeline below. The top
// panel's height survives the run in the settings.
class CDialogStepPhoto : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 40;
    static constexpr int kSizerHeight = 10;

    explicit CDialogStepPhoto(CAlbumProject& project, QWidget* parent = nullptr);

    void ShowExplorerPanel();
    void ShowTransitionPage();
    void ShowPhotoInfoPanel();

    CPanelStep1Top* TopPanel() const { return top_; }
    CPanelStep1Bottom* BottomPanel() const { return bottom_; }
    CDlgEditor* Editor() const;
    QSplitter* Sizer() const { return splitter_; }
    QToolButton* StripButton(int id) const { return strip_[static_cast<std::size_t>(id)]; }

signals:
    void statusTextChanged(const QString& text);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MarkStrip(int current);

    CAlbumProject& project_;
    CPanelStep1Top* top_ = nullptr;
    CPanelStep1Bottom* bottom_ = nullptr;
    QSplitter* splitter_ = nullptr;
    std::array<QToolButton*, 3> strip_{};
    bool sized_ = false;
};

}  // namespace steps
