#pragma once

#include <QWidget>

#include <vector>

#include "platform/Colorref.h"

class CAlbumProject;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct _THEME_DATA;

namespace app {
class CColorPickerButton;
}

namespace steps {

// "Flash Options", the top pane of the classic theme step: album title, movie size, frame
// rate, default durations, background colour and the five movie options. The fields are a
// working copy: the project changes only in SaveToProject, which stores only values a movie
// can be built with and names the range of any it refused.
class CDialogThemeOption : public QWidget {
    Q_OBJECT
public:
    explicit CDialogThemeOption(CAlbumProject& project, QWidget* parent = nullptr);

    Q_INVOKABLE int LoadFromProject();
    // 1 when every field was stored; 0 when a size or rate was refused (the rest is stored).
    Q_INVOKABLE int SaveToProject();
    // A fixed-size theme locks width and height to its size; any other theme (or none)
    // unlocks them and renders photos at the movie size.
    void ApplyThemeSize(const _THEME_DATA* theme);
    // Only the lock: a loaded project with a fixed-size theme shows its size fields locked.
    void ShowSizeLock(const _THEME_DATA* theme);
    // Runs the Options dialog; the movie options it edits are shown again afterwards.
    void OnMoreOptions();

    QLineEdit* TitleEdit() const { return title_; }
    QLineEdit* WidthEdit() const { return width_; }
    QLineEdit* HeightEdit() const { return height_; }
    QLineEdit* FrameRateEdit() const { return frameRate_; }
    QComboBox* TransitionCombo() const { return transition_; }
    QComboBox* ShowCombo() const { return show_; }
    app::CColorPickerButton* ColorButton() const { return color_; }
    QCheckBox* Option(int k) const { return options_[k]; }
    QPushButton* MoreOptionsButton() const { return more_; }
    // The line naming what was refused; empty while every field is valid.
    QString Problem() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CheckFields();
    std::vector<long long> Snapshot() const;

    CAlbumProject& project_;
    QGroupBox* group_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* height_ = nullptr;
    QLineEdit* frameRate_ = nullptr;
    QComboBox* transition_ = nullptr;
    QComboBox* show_ = nullptr;
    app::CColorPickerButton* color_ = nullptr;
    QCheckBox* options_[5] = {};
    QPushButton* more_ = nullptr;
    QLabel* problem_ = nullptr;
};

}  // namespace steps
