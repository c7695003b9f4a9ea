#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "platform/Colorref.h"
#include "widgets/core/ProjectPage.h"

class CAlbumProject;
class QCheckBox;
class QComboBox;
class QDialog;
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
// working copy: the project changes in SaveToProject, which stores only the fields the user
// changed and only values a movie can be built with, names the range of any it refused (and
// marks the project modified only when a value changed), and when the Options dialog run over
// the page is confirmed.
class CDialogThemeOption : public QWidget, public app::IProjectPage {
    Q_OBJECT
public:
    explicit CDialogThemeOption(CAlbumProject& project, QWidget* parent = nullptr);

    int LoadFromProject();
    // Stores the fields the user changed since the page showed the project. A size or rate
    // out of range is refused with its range (the project keeps its value; the rest is
    // stored).
    app::PageStore SaveToProject();
    void LoadPageFromProject() override { LoadFromProject(); }
    app::PageStore StorePageToProject() override { return SaveToProject(); }
    // A fixed-size theme locks width and height to its size; any other theme (or none)
    // unlocks them and renders photos at the movie size.
    void ApplyThemeSize(const _THEME_DATA* theme);
    // Only the lock: a loaded project with a fixed-size theme shows its size fields locked.
    void ShowSizeLock(const _THEME_DATA* theme);
    // "More Options...": the Options dialog over this page.
    void OnMoreOptions();
    // Runs the Options dialog (through `run`) on the movie options this page shows: OK takes
    // the dialog's choices into the page and the project, Cancel leaves both as they were.
    void RunOptionsDialog(QWidget* owner, const std::function<void(QDialog&)>& run);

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
    using MovieOptions = std::array<int, 5>;
    MovieOptions ProjectOptions() const;
    void SetProjectOptions(const MovieOptions& options);
    MovieOptions ShownOptions() const;
    void ShowOptions(const MovieOptions& options);
    void CheckFields();
    std::vector<long long> Snapshot() const;

    // What the page last showed of the project, field by field.
    struct ShownFields {
        app::Shown<QString> title, width, height, frameRate;
        app::Shown<int> transition, show;
        app::Shown<COLORREF> color;
        app::Shown<MovieOptions> options;
    };

    CAlbumProject& project_;
    ShownFields shown_;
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
