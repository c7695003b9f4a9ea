/*
 * Puts the shell's questions to the user through Qt's modal dialogs, so each call returns only
 * after the user has answered. The choosers turn Qt's empty result into nullopt, which leaves
 * callers a single test for a cancelled dialog.
 */
#include "app/ShellPrompts.h"

#include <QFileDialog>

namespace app {

namespace {

const QString kProjectFilter = QStringLiteral("Pictavo Project(*.ptv)");

// The file dialogs give names without the extension when the user types none.
QString WithProjectExtension(QString path) {
    // "trip" becomes "trip.ptv" and "trip.v2" becomes "trip.v2.ptv", while "trip.PTV" stays as it
    // is.
    if (!path.endsWith(QStringLiteral(".ptv"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".ptv");
    }
    return path;
}

}  // namespace

QMessageBox::StandardButton CShellPrompts::Ask(QWidget* owner, const QString& text,
                                               const QString& caption,
                                               QMessageBox::StandardButtons buttons) {
    // Qt takes the caption before the text, the reverse of this method's own order.
    return QMessageBox::question(owner, caption, text, buttons);
}

void CShellPrompts::Tell(QWidget* owner, const QString& text, const QString& caption,
                         QMessageBox::Icon icon) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

std::optional<QString> CShellPrompts::OpenProjectPath(QWidget* owner) {
    const QString path = QFileDialog::getOpenFileName(owner, QString(), QString(), kProjectFilter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

std::optional<QString> CShellPrompts::SaveProjectPath(QWidget* owner) {
    QFileDialog dialog(owner, QString(), QString(), kProjectFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt adds this suffix only to a name that has none; a name such as "trip.v2" gets its ending
    // from WithProjectExtension.
    dialog.setDefaultSuffix(QStringLiteral("ptv"));
    // The check for an empty selection protects constFirst, which must not be called on an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return WithProjectExtension(dialog.selectedFiles().constFirst());
}

std::optional<QString> CShellPrompts::ChooseFolder(QWidget* owner, const QString& start) {
    const QString folder = QFileDialog::getExistingDirectory(owner, QString(), start);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return folder;
}

}  // namespace app
