/*
 * Builds a popup menu from flag-style calls and reports choices as command numbers. AppendItem
 * creates a Qt action and a matching record in call order, and the constructor's connection turns
 * a triggered action into the command signal by reading the number stored in it.
 */
#include "widgets/controls/OwnerDrawMenu.h"

namespace app {

COwnerDrawMenu::COwnerDrawMenu(QWidget* parent) : QMenu(parent) {
    // Calm colours of the program: a light face, a soft blue for the item under the pointer.
    setStyleSheet(
        QStringLiteral("QMenu { background: #fbfdff; border: 1px solid #9fb6cf; padding: 3px; }"
                       "QMenu::item { padding: 4px 22px 4px 24px; color: #1d2b3a; }"
                       "QMenu::item:selected { background: #d6e6f5; color: #0d1a26; }"
                       "QMenu::item:disabled { color: #9aa5b1; }"
                       "QMenu::separator { height: 1px; background: #d3dde8; margin: 3px 6px; }"));
    itemList.reserve(10);
    connect(this, &QMenu::triggered, this, [this](QAction* action) {
        // Actions added without a command number, for example directly through QMenu, are passed
        // over.
        if (action && action->data().isValid()) emit command(action->data().toInt());
    });
}

COwnerDrawMenu::~COwnerDrawMenu() = default;

QAction* COwnerDrawMenu::AppendItem(unsigned flags, int commandId, const QString& text,
                                    const QString& bitmap, std::intptr_t value) {
    auto item = std::make_unique<Item>();
    if (!bitmap.isEmpty()) item->pBitmap = QPixmap(bitmap);
    item->nValue = value;
    item->nCommand = commandId;
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    // "Open\tCtrl+O" gives the label "Open" and the accelerator "Ctrl+O". The text is split before
    // the label is shortened, so a long label does not cut the accelerator.
    item->szLabel = (tab < 0 ? text : text.left(tab)).left(kMaxLabel);
    if (tab >= 0) item->pszAccel = text.mid(tab + 1);

    QAction* action = nullptr;
    // A separator ignores the other flags, and its command number is kept in the record only.
    if (flags & MF_SEPARATOR) {
        action = addSeparator();
    } else {
        action = addAction(item->szLabel);
        action->setData(commandId);
        if (!item->pBitmap.isNull()) action->setIcon(QIcon(item->pBitmap));
        if (flags & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (flags & (MF_GRAYED | MF_DISABLED)) action->setEnabled(false);
    }
    // The menu owns the action, and the record only points to it.
    item->action = action;
    itemList.push_back(std::move(item));
    return action;
}

}  // namespace app
