#pragma once

#include <QWidget>

#include <memory>

class CAlbumProject;
class CThemeTemplateManager;
class QStackedLayout;

namespace app {
class QtMessageSink;
}

namespace steps {

class CDialogStepThemeNewPresetPanel;
class CDialogStepThemeNewPropertyPanel;

// The right column of the template theme step: the gallery or the property panel above the
// music page. It receives the template library's notice (6597) and brings both panels back in
// step with the library.
class CDialogStepThemeNewOper : public QWidget {
    Q_OBJECT
public:
    CDialogStepThemeNewOper(CThemeTemplateManager* manager, CAlbumProject* project,
                            QWidget* parent = nullptr);
    ~CDialogStepThemeNewOper() override;

    Q_INVOKABLE void ShowPresetPanel();
    Q_INVOKABLE void ShowPropertyPanel();

    CDialogStepThemeNewPresetPanel* PresetPanel() const { return preset_; }
    CDialogStepThemeNewPropertyPanel* PropertyPanel() const { return property_; }
    QWidget* MusicPage() const { return music_; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CThemeTemplateManager* manager_;
    std::unique_ptr<app::QtMessageSink> sink_;
    QStackedLayout* stack_;
    CDialogStepThemeNewPresetPanel* preset_;
    CDialogStepThemeNewPropertyPanel* property_;
    QWidget* music_;
};

}  // namespace steps
