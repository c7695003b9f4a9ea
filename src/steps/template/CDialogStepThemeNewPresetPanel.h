#pragma once

#include <QWidget>

class CAlbumProject;
class CThemeTemplateClass;
class CThemeTemplateClassItem;
class CThemeTemplateManager;
class QComboBox;
class QLabel;
class QPushButton;

namespace steps {

class CTemplateListBox;

// The template gallery: a class combo above the previews of the class's templates. Choosing a
// class or a template loads it into the template library and records it in the project.
class CDialogStepThemeNewPresetPanel : public QWidget {
    Q_OBJECT
public:
    CDialogStepThemeNewPresetPanel(CThemeTemplateManager* manager, CAlbumProject* project,
                                   QWidget* parent = nullptr);

    // Lists the templates of `cls`; 0 without a class, 1 otherwise.
    int ShowClass(CThemeTemplateClass* cls, bool force);
    Q_INVOKABLE int ShowClass(void* cls, bool force);
    // The library loaded a template or saved values: the combo and list follow it.
    Q_INVOKABLE void OnTemplateChanged();

    QComboBox* ClassCombo() const { return combo_; }
    QLabel* ClassLabel() const { return classLabel_; }
    CTemplateListBox* List() const { return list_; }
    QLabel* LeftOutLine() const { return leftOut_; }
    CThemeTemplateClass* ShownClass() const { return shown_; }

private:
    void OnClassChosen(int index);
    void OnTemplateChosen();
    void RecordInProject(CThemeTemplateClassItem* item);
    // The property editor shows the template the library has loaded now.
    void RebuildEditorGrids();
    void ReportLeftOut(CThemeTemplateClass* cls);

    CThemeTemplateManager* manager_;
    CAlbumProject* project_;
    QLabel* classLabel_;
    QComboBox* combo_;
    CTemplateListBox* list_;
    QPushButton* customize_;
    QLabel* leftOut_;
    CThemeTemplateClass* shown_ = nullptr;
};

}  // namespace steps
