/*
 * Asks for one line of text with OK and Cancel. SetName() fills the edit before the dialog is
 * shown, the buttons only set the dialog result, and Name() reads the edit afterwards, so a caller
 * has to check the result before using the text.
 */
#include "steps/template/CDlgCustomThemeName.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace steps {

CDlgCustomThemeName::CDlgCustomThemeName(QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("CDlgCustomThemeName"));
    setWindowTitle(tr("Custom Theme Name"));
    setAccessibleName(tr("Custom Theme Name"));
    auto* form = new QFormLayout(this);
    auto* label = new QLabel(tr("Name:"), this);
    label->setBuddy(edit_);
    edit_->setAccessibleName(tr("Name:"));
    edit_->setMinimumWidth(240);
    form->addRow(label, edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDlgCustomThemeName::SetName(const QString& name) {
    edit_->setText(name);
    // With the whole text selected, the first key typed replaces the suggested name.
    edit_->selectAll();
}

QString CDlgCustomThemeName::Name() const {
    // Returned exactly as typed: it may be empty or have spaces around it.
    return edit_->text();
}

}  // namespace steps
