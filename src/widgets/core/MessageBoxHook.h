#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace app {

// How the publish, disc and upload pages ask their questions: a modal QMessageBox unless
// something else answers (window tests record the box and reply at once).
using MessageBoxFn = std::function<QMessageBox::StandardButton(
    QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text,
    QMessageBox::StandardButtons buttons)>;

// Replaces the answerer for the whole process; an empty function brings back QMessageBox.
void SetMessageBoxHook(MessageBoxFn hook);

// Shows one box and returns the button chosen (the box's default button for Escape).
QMessageBox::StandardButton ShowMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok);

}  // namespace app
