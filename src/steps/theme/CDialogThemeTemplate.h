#pragma once

#include <QString>
#include <QWidget>

#include "widgets/core/ProjectPage.h"

class CAlbumProject;
class QComboBox;
class QGroupBox;
class QLabel;
struct _THEME_DATA;

namespace steps {

class CThumbnailListBox;
class ThemeListModel;

// "Theme", the middle pane of the classic theme step: the catalogue's themes as previews and
// the decoration list. A chosen theme goes into the project at once (with its thumbnail strip
// and, for a fixed-size theme, the movie and photo size through the options page); the
// decoration when the page is stored.
class CDialogThemeTemplate : public QWidget, public app::IProjectPage {
    Q_OBJECT
public:
    explicit CDialogThemeTemplate(CAlbumProject& project, QWidget* parent = nullptr);

    void LoadFromProject();
    // Stores the decoration (and theme) the user changed since the page showed the project.
    app::PageStore SaveToProject();
    // Marks the project modified when the theme number changes.
    void ApplySelectedTheme();
    void LoadPageFromProject() override { LoadFromProject(); }
    app::PageStore StorePageToProject() override { return SaveToProject(); }
    void LoadThemeCatalogue();
    void OnDecorationChanged();

    CThumbnailListBox* List() const { return list_; }
    QComboBox* DecorationCombo() const { return decoration_; }
    ThemeListModel* Model() const { return model_; }
    // The selected theme's record, null for none.
    const _THEME_DATA* SelectedTheme() const;
    // Why the list is empty; empty when the catalogue was read.
    const QString& CatalogueProblem() const { return problem_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CAlbumProject& project_;
    QGroupBox* group_ = nullptr;
    QComboBox* decoration_ = nullptr;
    CThumbnailListBox* list_ = nullptr;
    ThemeListModel* model_ = nullptr;
    QLabel* problemLabel_ = nullptr;
    QString problem_;
    bool loading_ = false;
    // What the page last showed of the project (or put into it).
    app::Shown<int> shownTheme_{};
    app::Shown<int> shownDecoration_{};
};

}  // namespace steps
