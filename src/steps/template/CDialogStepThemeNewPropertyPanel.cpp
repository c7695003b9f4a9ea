/*
 * Hosts the property editor and two ways on from it: back to the gallery, or saving the values as
 * a new template. Both end the editor's active edit before doing anything else with the data.
 * Saving passes through a name dialog, the manager, which writes the file, and the template's
 * class, which takes in the new path; the gallery is then told to list it. The column and gallery
 * are looked up by registered name, and their step is skipped when the lookup finds nothing.
 */
#include "steps/template/CDialogStepThemeNewPropertyPanel.h"

#include "document/template/ThemeTemplateManager.h"
#include "steps/template/CDialogStepThemeNewOper.h"
#include "steps/template/CDialogStepThemeNewPresetPanel.h"
#include "steps/template/CDlgCustomThemeName.h"
#include "steps/template/CThemeTemplateManagerUIWnd.h"
#include "widgets/core/UIDataManager.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace steps {

CDialogStepThemeNewPropertyPanel::CDialogStepThemeNewPropertyPanel(CThemeTemplateManager* manager,
                                                                   CAlbumProject* project,
                                                                   QWidget* parent)
    : QWidget(parent),
      manager_(manager),
      editor_(new CThemeTemplateManagerUIWnd(manager, project, this)),
      gotoPreset_(new QPushButton(tr("Goto Preset Panel"), this)),
      saveAs_(new QPushButton(tr("Save As..."), this)) {
    setObjectName(QStringLiteral("CDialogStepThemeNewPropertyPanel"));
    // The gallery looks the editor up under this name to rebuild its grids after a choice.
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CThemeTemplateManagerUIWnd"), editor_);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(4);
    rows->addWidget(editor_, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    gotoPreset_->setToolTip(tr("Goto preset panel"));
    gotoPreset_->setAccessibleName(tr("Goto Preset Panel"));
    gotoPreset_->setMinimumSize(149, 27);
    saveAs_->setToolTip(tr("Save as..."));
    saveAs_->setAccessibleName(tr("Save As..."));
    saveAs_->setMinimumSize(92, 27);
    bar->addWidget(gotoPreset_);
    bar->addSpacing(5);
    bar->addWidget(saveAs_);
    bar->addStretch(1);
    rows->addLayout(bar);
    connect(gotoPreset_, &QPushButton::clicked, this,
            &CDialogStepThemeNewPropertyPanel::GotoPresetPanel);
    connect(saveAs_, &QPushButton::clicked, this, [this] { SaveAs(); });
}

void CDialogStepThemeNewPropertyPanel::GotoPresetPanel() {
    editor_->EndActiveEdit();
    if (auto* oper = app::GetUIDataManager().Lookup<CDialogStepThemeNewOper>(
            QStringLiteral("CDialogStepThemeNewOper"))) {
        oper->ShowPresetPanel();
    }
}

QString CDialogStepThemeNewPropertyPanel::SaveAs() {
    CDlgCustomThemeName dialog(this);
    // Ends the edit before the manager is read, so the name offered and the values saved are taken
    // afterwards.
    editor_->EndActiveEdit();
    if (!manager_) return {};
    CThemeTemplateClassItem* current = manager_->GetCurrentItem();
    if (!current) return {};
    // The dialog opens with the loaded template's display name as the starting text.
    dialog.SetName(QString::fromStdString(manager_->GetRoot()->display_name));
    if (dialog.exec() != QDialog::Accepted) return {};
    std::string error;
    const std::string path = manager_->SaveAsCustomTemplate(dialog.Name().toStdString(), &error);
    // An empty path counts as failure: the user sees the manager's error text, and the class and
    // gallery stay untouched.
    if (path.empty()) {
        QMessageBox::warning(
            this, tr("Save As"),
            tr("The template could not be saved: %1").arg(QString::fromStdString(error)));
        return {};
    }
    if (CThemeTemplateClass* cls = current->GetClass()) {
        // The new file joins the class of the template it was made from. The gallery call must be
        // forced, since the gallery otherwise ignores a class it already shows.
        cls->AddTemplateFile(path);
        if (auto* gallery = app::GetUIDataManager().Lookup<CDialogStepThemeNewPresetPanel>(
                "CDialogStepThemeNewPresetPanel")) {
            gallery->ShowClass(cls, true);
        }
    }
    return QString::fromStdString(path);
}

void CDialogStepThemeNewPropertyPanel::resizeEvent(QResizeEvent* event) {
    // An active edit is not carried across a change of size.
    editor_->EndActiveEdit();
    QWidget::resizeEvent(event);
}

void CDialogStepThemeNewPropertyPanel::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape belong to the grid's editors, never to the panel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        // Accepting the key keeps it from travelling up to the parent widgets, where a dialog
        // would take Enter as its default button and Escape as a wish to close.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace steps
