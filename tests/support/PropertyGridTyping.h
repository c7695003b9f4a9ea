#pragma once

// Typing into the template property editor as a user does: the item's tab, F2, the text.

#include <QLineEdit>
#include <QModelIndex>
#include <QTest>
#include <QTreeView>

#include "steps/template/CThemeTemplateManagerUIWnd.h"
#include "steps/template/CThemeTemplatePropModel.h"
#include "steps/template/CThemeTemplatePropWnd.h"

namespace testsupport {

// The tab of `editor` that shows `item`, and the item's value cell on it; null when none does.
inline steps::CThemeTemplatePropWnd* GridShowing(const steps::CThemeTemplateManagerUIWnd* editor,
                                                 const CThemeTemplateItem* item,
                                                 QModelIndex* cell) {
    for (int g = 0; g < editor->GridCount(); ++g) {
        const QModelIndex at = editor->Grid(g)->Model()->IndexOfItem(item);
        if (at.isValid()) {
            *cell = at;
            return editor->Grid(g);
        }
    }
    return nullptr;
}

// Brings `grid` to the front, opens the editor of `cell` with F2 and returns its line edit
// with the old value selected; null when no line edit opened.
inline QLineEdit* OpenLineEditor(steps::CThemeTemplateManagerUIWnd* editor,
                                 steps::CThemeTemplatePropWnd* grid, const QModelIndex& cell) {
    editor->setCurrentWidget(grid);
    grid->View()->setFocus();
    grid->View()->setCurrentIndex(cell);
    QTest::keyClick(grid->View(), Qt::Key_F2);
    QWidget* open = grid->OpenEditor();
    if (!open) return nullptr;
    auto* line = qobject_cast<QLineEdit*>(open);
    if (!line) line = open->findChild<QLineEdit*>();
    if (line) line->selectAll();
    return line;
}

// The same for `item`, on whichever tab shows it.
inline QLineEdit* OpenLineEditor(steps::CThemeTemplateManagerUIWnd* editor,
                                 const CThemeTemplateItem* item) {
    QModelIndex cell;
    steps::CThemeTemplatePropWnd* grid = GridShowing(editor, item, &cell);
    return grid ? OpenLineEditor(editor, grid, cell) : nullptr;
}

}  // namespace testsupport
