#pragma once

#include <QMessageBox>
#include <QString>

#include <optional>

class QWidget;

namespace app {

// The questions and file choosers the main window puts to the user. The window tests replace
// them with scripted answers.
class CShellPrompts {
public:
    virtual ~CShellPrompts() = default;

    virtual QMessageBox::StandardButton Ask(QWidget* owner, const QString& text,
                                            const QString& caption,
                                            QMessageBox::StandardButtons buttons);
    virtual void Tell(QWidget* owner, const QString& text, const QString& caption,
                      QMessageBox::Icon icon);
    // A project file to open or to save to; nullopt when cancelled.
    virtual std::optional<QString> OpenProjectPath(QWidget* owner);
    virtual std::optional<QString> SaveProjectPath(QWidget* owner);
    virtual std::optional<QString> ChooseFolder(QWidget* owner, const QString& start);
};

}  // namespace app
