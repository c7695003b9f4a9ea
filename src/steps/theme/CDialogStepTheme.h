#pragma once

#include "widgets/controls/PropertyPageBackground.h"

class CAlbumProject;

namespace steps {

class CDialogThemeOption;
class CDialogThemeTemplate;

// The classic theme step page: Flash options on top, the theme catalogue in the middle and the
// background-music pane (built elsewhere, made by name) at the bottom.
class CDialogStepTheme : public app::CPropertyPageBackground {
    Q_OBJECT
public:
    static constexpr int kOptionsHeight = 160;
    static constexpr int kMusicHeight = 130;

    explicit CDialogStepTheme(CAlbumProject& project, QWidget* parent = nullptr);

    CDialogThemeOption* Options() const { return options_; }
    CDialogThemeTemplate* Themes() const { return themes_; }
    QWidget* Music() const { return music_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CDialogThemeOption* options_ = nullptr;
    CDialogThemeTemplate* themes_ = nullptr;
    QWidget* music_ = nullptr;
};

// Sends the style pages' show state to every descendant of `page`.
void SendStepShowWindow(QWidget* page, bool shown);

}  // namespace steps
