/*
 * Lists the template classes in a combo and the templates of the shown class below it, and keeps
 * both in step with the template manager. A user's choice flows outwards: to the manager, into the
 * project's template file names and folders, and to the editor's grids; choosing a template also
 * queues a preview. Changes made elsewhere flow inwards through OnTemplateChanged, which blocks
 * widget signals so that following the manager is not mistaken for a choice. ShowClass does the
 * refilling for both directions, and shown_ remembers which class the list holds.
 */
#include "steps/template/CDialogStepThemeNewPresetPanel.h"

#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "steps/template/CDialogStepThemeNewOper.h"
#include "steps/template/CDialogStepThemeNewRightPanel.h"
#include "steps/template/CTemplateListBox.h"
#include "steps/template/CThemeTemplateManagerUIWnd.h"
#include "widgets/core/UIDataManager.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <set>

namespace steps {

CDialogStepThemeNewPresetPanel::CDialogStepThemeNewPresetPanel(CThemeTemplateManager* manager,
                                                               CAlbumProject* project,
                                                               QWidget* parent)
    : QWidget(parent),
      manager_(manager),
      project_(project),
      classLabel_(new QLabel(tr("Template class:"), this)),
      combo_(new QComboBox(this)),
      list_(new CTemplateListBox(this)),
      customize_(new QPushButton(tr("Customize Properties"), this)),
      leftOut_(new QLabel(this)) {
    setObjectName(QStringLiteral("CDialogStepThemeNewPresetPanel"));
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CDialogStepThemeNewPresetPanel"), this);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    combo_->setAccessibleName(tr("Template class"));
    combo_->setToolTip(tr("Template class"));
    // On Linux a combo box reads its current item as its name; the buddy label is what
    // tells a screen reader what the combo is for.
    classLabel_->setBuddy(combo_);
    list_->SetItemSize(196, 152);
    list_->setMinimumWidth(60);
    customize_->setToolTip(tr("Customize properties"));
    customize_->setAccessibleName(tr("Customize Properties"));
    customize_->setMinimumSize(182, 27);
    leftOut_->setWordWrap(true);
    leftOut_->setAccessibleName(tr("Templates left out"));
    leftOut_->hide();
    auto* classRow = new QHBoxLayout;
    classRow->setSpacing(4);
    classRow->addWidget(classLabel_);
    classRow->addWidget(combo_, 1);
    rows->addLayout(classRow);
    rows->addWidget(list_, 1);
    rows->addWidget(leftOut_);
    rows->addSpacing(2);
    rows->addWidget(customize_, 0, Qt::AlignHCenter);

    if (manager_) {
        for (int i = 0; i < manager_->GetClassCount(); ++i) {
            CThemeTemplateClass* cls = manager_->GetClass(i);
            if (!cls) continue;
            // The row carries its class as a plain pointer, borrowed from the manager.
            // OnClassChosen and OnTemplateChanged read it back to tell which class a row stands
            // for.
            combo_->addItem(QString::fromStdString(cls->GetDisplayName()),
                            QVariant::fromValue(static_cast<void*>(cls)));
        }
        int current = manager_->GetCurrentClassIndex();
        // Without a current class the first row is shown. With an empty combo the index stays
        // negative and the list stays empty.
        if (current < 0 && combo_->count() > 0) current = 0;
        combo_->setCurrentIndex(current);
        if (current >= 0) {
            ShowClass(static_cast<CThemeTemplateClass*>(combo_->itemData(current).value<void*>()),
                      false);
        }
    }
    // Connected only after the combo and list are filled, so building the panel neither changes
    // the manager's class nor starts a preview.
    connect(combo_, &QComboBox::currentIndexChanged, this,
            [this](int index) { OnClassChosen(index); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnTemplateChosen(); });
    connect(customize_, &QPushButton::clicked, this, [] {
        if (auto* oper = app::GetUIDataManager().Lookup<CDialogStepThemeNewOper>(
                QStringLiteral("CDialogStepThemeNewOper"))) {
            oper->ShowPropertyPanel();
        }
    });
}

void CDialogStepThemeNewPresetPanel::OnClassChosen(int index) {
    // An index of -1, meaning no row, yields an empty variant and so a null class, which the next
    // line turns away together with a class that is already current.
    auto* cls = static_cast<CThemeTemplateClass*>(combo_->itemData(index).value<void*>());
    if (!cls || !manager_ || cls == manager_->GetCurrentClass()) return;
    manager_->SetCurrentClass(cls);
    // The manager has to hold the new class before the editor is rebuilt. ShowClass fills the list
    // with its signals blocked, so changing the class does not start a preview by itself.
    ShowClass(cls, false);
    RebuildEditorGrids();
}

void CDialogStepThemeNewPresetPanel::OnTemplateChosen() {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    // The signal also comes when the selection is cleared, and then there is nothing to load.
    if (chosen.isEmpty()) return;
    CThemeTemplateClassItem* item = list_->TemplateAt(list_->row(chosen.front()));
    CThemeTemplateClass* cls = item ? item->GetClass() : nullptr;
    if (!item || !cls) return;
    // Picking the template that is already current skips the loading and recording, but the
    // preview below is still queued.
    if (item != cls->GetCurrentItem()) {
        cls->SelectItem(item);
        RecordInProject(item);
        RebuildEditorGrids();
    }
    if (auto* preview = app::GetUIDataManager().Lookup<CDialogStepThemeNewRightPanel>(
            QStringLiteral("CDialogStepThemeNewRightPanel"))) {
        // Queued: the list finishes its selection before the modal preview runs. The panel is
        // the call's context, so a panel gone meanwhile drops it.
        QMetaObject::invokeMethod(
            preview, [preview] { preview->Preview(0); }, Qt::QueuedConnection);
    }
}

void CDialogStepThemeNewPresetPanel::RebuildEditorGrids() {
    if (auto* editor = app::GetUIDataManager().Lookup<CThemeTemplateManagerUIWnd>(
            QStringLiteral("CThemeTemplateManagerUIWnd"))) {
        editor->RebuildGrids();
    }
}

void CDialogStepThemeNewPresetPanel::RecordInProject(CThemeTemplateClassItem* item) {
    if (!project_ || !item) return;
    // ShowClass writes the same four values for a class's current template, but only this method
    // sets the modified flag.
    project_->SetPresetXmlFile(item->GetPresetFileName());
    project_->SetPresetXmlPath(item->GetPresetFolder());
    project_->SetThemeXmlFile(item->GetFileName());
    project_->SetThemeXmlPath(item->GetCustomFolder());
    project_->SetModified(1);
}

// Callable by name through Qt's meta-object system. The cast is unchecked, so the pointer must
// really be a CThemeTemplateClass.
int CDialogStepThemeNewPresetPanel::ShowClass(void* cls, bool force) {
    return ShowClass(static_cast<CThemeTemplateClass*>(cls), force);
}

int CDialogStepThemeNewPresetPanel::ShowClass(CThemeTemplateClass* cls, bool force) {
    if (!cls) return 0;
    // A repeated call for the same class costs nothing. Pass force when the class is the same but
    // its templates have changed, as after Save As has added one.
    if (cls == shown_ && !force) return 1;
    shown_ = cls;
    // Holds until the method returns. Without it, clearing the list and setting the row could emit
    // itemSelectionChanged, and OnTemplateChosen would queue a preview nobody asked for.
    const QSignalBlocker quiet(list_);
    list_->clear();
    CThemeTemplateClassItem* current = cls->GetCurrentItem();
    for (int i = 0; i < cls->GetItemCount(); ++i) list_->AddTemplate(cls->GetItem(i));
    if (current) {
        if (project_) {
            project_->SetPresetXmlFile(current->GetPresetFileName());
            project_->SetPresetXmlPath(current->GetPresetFolder());
            project_->SetThemeXmlFile(current->GetFileName());
            project_->SetThemeXmlPath(current->GetCustomFolder());
        }
        const int row = list_->RowOf(current);
        // A negative row means the current template is not in the list, so no row gets selected.
        if (row >= 0) list_->setCurrentRow(row);
    }
    ReportLeftOut(cls);
    return 1;
}

// Compares the XML files on disk with the templates listed. With a.xml and b.xml in a folder and
// only a.xml listed, the line names b.xml. Both sides pass through cleanPath so that different
// spellings of one path, such as "x/./a.xml" and "x/a.xml", compare equal.
void CDialogStepThemeNewPresetPanel::ReportLeftOut(CThemeTemplateClass* cls) {
    // Profiles the library could not read are not listed; say which, in one line.
    std::set<std::string> listed;
    for (int i = 0; i < cls->GetItemCount(); ++i) {
        if (CThemeTemplateClassItem* item = cls->GetItem(i)) {
            listed.insert(
                QDir::cleanPath(QString::fromStdString(item->GetFilePath())).toStdString());
        }
    }
    QStringList missing;
    // Looks in both of the class's folders, the preset one first. A folder that does not exist
    // gives no entries and so adds no names.
    for (bool preset : {true, false}) {
        const QDir dir(QString::fromStdString(cls->GetFolderPath(preset)));
        for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
            if (!listed.count(QDir::cleanPath(dir.filePath(name)).toStdString())) missing << name;
        }
    }
    if (missing.isEmpty()) {
        // Removes the line left by a class shown earlier.
        leftOut_->hide();
        leftOut_->clear();
        return;
    }
    leftOut_->setText(
        tr("Left out, cannot be read as templates: %1").arg(missing.join(QStringLiteral(", "))));
    leftOut_->show();
}

void CDialogStepThemeNewPresetPanel::OnTemplateChanged() {
    if (!manager_) return;
    CThemeTemplateClass* currentClass = manager_->GetCurrentClass();
    const int selected = combo_->currentIndex();
    if (selected >= 0 && currentClass &&
        combo_->itemData(selected).value<void*>() != static_cast<void*>(currentClass)) {
        // Moving the combo must not run OnClassChosen, so its signals are blocked and the list is
        // refilled directly. The refill is forced, so it happens even if shown_ already names this
        // class.
        const QSignalBlocker quiet(combo_);
        for (int i = 0; i < combo_->count(); ++i) {
            if (combo_->itemData(i).value<void*>() == static_cast<void*>(currentClass)) {
                combo_->setCurrentIndex(i);
            }
        }
        ShowClass(currentClass, true);
    }
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    CThemeTemplateClassItem* current = manager_->GetCurrentItem();
    // The class can be unchanged while another of its templates has become current, so the list is
    // checked separately. Its row moves with signals blocked, or following the manager would queue
    // a preview. A list with no selection is left as it is.
    if (!chosen.isEmpty() && list_->TemplateAt(list_->row(chosen.front())) != current) {
        const int row = list_->RowOf(current);
        if (row >= 0) {
            const QSignalBlocker quiet(list_);
            list_->setCurrentRow(row);
        }
    }
}

}  // namespace steps
