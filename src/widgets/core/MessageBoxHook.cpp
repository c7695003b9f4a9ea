/*
 * Sends message boxes through one replaceable function kept for the whole process, and falls back
 * to a modal QMessageBox while that function is empty.
 */
#include "widgets/core/MessageBoxHook.h"

namespace app {

namespace {

// Built on first use, so the hook exists even when another file's static initialiser sets it.
MessageBoxFn& Hook() {
    static MessageBoxFn hook;
    return hook;
}

}  // namespace

void SetMessageBoxHook(MessageBoxFn hook) {
    Hook() = std::move(hook);
}

QMessageBox::StandardButton ShowMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons) {
    if (Hook()) {
        return Hook()(owner, icon, caption, text, buttons);
    }
    QMessageBox box(icon, caption, text, buttons, owner);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace app
