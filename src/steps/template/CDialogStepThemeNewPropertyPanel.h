#pragma once

#include <QWidget>

class CAlbumProject;
class CThemeTemplateManager;
class QPushButton;

namespace steps {

class CThemeTemplateManagerUIWnd;

// The template property editor with "Goto Preset Panel" and "Save As..." under it.
class CDialogStepThemeNewPropertyPanel : public QWidget {
    Q_OBJECT
public:
    CDialogStepThemeNewPropertyPanel(CThemeTemplateManager* manager, CAlbumProject* project,
                                     QWidget* parent = nullptr);

    CThemeTemplateManagerUIWnd* Editor() const { return editor_; }
    QPushButton* GotoPresetButton() const { return gotoPreset_; }
    QPushButton* SaveAsButton() const { return saveAs_; }

    Q_INVOKABLE void GotoPresetPanel();
    // Saves the current template's values as a custom template of its class; the path written,
    // or empty when nothing was saved.
    Q_INVOKABLE QString SaveAs();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CThemeTemplateManager* manager_;
    CThemeTemplateManagerUIWnd* editor_;
    QPushButton* gotoPreset_;
    QPushButton* saveAs_;
};

}  // namespace steps
