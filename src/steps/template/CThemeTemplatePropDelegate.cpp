#include "steps/template/CThemeTemplatePropDelegate.h"

#include "document/template/ThemeTemplateItemKinds.h"
#include "steps/template/CThemeTemplatePropModel.h"
#include "widgets/core/ColorConvert.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSlider>
#include <QToolButton>

namespace steps {

namespace {

using tplui::PropKind;
using Model = CThemeTemplatePropModel;

QString Name(const QModelIndex& index) {
    return index.data(Qt::AccessibleTextRole).toString();
}

// A line edit with buttons on its right; the line edit has the focus.
QWidget* EditWithButtons(QWidget* parent, const QModelIndex& index, QLineEdit** editOut) {
    auto* box = new QWidget(parent);
    box->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QStringLiteral("propEdit"));
    edit->setFrame(false);
    edit->setAccessibleName(Name(index));
    row->addWidget(edit, 1);
    box->setFocusProxy(edit);
    *editOut = edit;
    return box;
}

QToolButton* AddButton(QWidget* box, const QString& text, const QString& tip) {
    auto* b = new QToolButton(box);
    b->setText(text);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setFocusPolicy(Qt::StrongFocus);
    box->layout()->addWidget(b);
    return b;
}

QString Filter(const std::string& filter) {
    // "Text|*.a;*.b|Other|*.c||" becomes Qt's "Text (*.a *.b);;Other (*.c)".
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString label = parts[i];
        const int paren = label.indexOf(QLatin1Char('('));
        if (paren > 0) label = label.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(label, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

}  // namespace

QWidget* CThemeTemplatePropDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                  const QModelIndex& index) const {
    auto* model = const_cast<Model*>(qobject_cast<const Model*>(index.model()));
    if (!model) return nullptr;
    const auto kind = static_cast<PropKind>(index.data(Model::KindRole).toInt());
    const QStringList options = index.data(Model::OptionsRole).toStringList();
    const bool typing = index.data(Model::TypingRole).toBool();
    const QPersistentModelIndex at(index);

    if (!options.isEmpty() && kind != PropKind::Color && kind != PropKind::Background) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(typing);
        combo->addItems(options);
        combo->setAccessibleName(Name(index));
        return combo;
    }
    if (kind == PropKind::Slider) {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setRange(index.data(Model::LowerRole).toInt(),
                         index.data(Model::UpperRole).toInt());
        slider->setAutoFillBackground(true);
        slider->setAccessibleName(Name(index));
        // Every move writes the value at once.
        connect(slider, &QSlider::valueChanged, model, [model, at](int v) {
            if (at.isValid()) model->setData(at, QString::number(v), Qt::EditRole);
        });
        return slider;
    }
    QLineEdit* edit = nullptr;
    if (kind == PropKind::Color) {
        QWidget* box = EditWithButtons(parent, index, &edit);
        edit->setInputMask(QStringLiteral("HHHHHHHH"));
        QToolButton* drop = AddButton(box, QStringLiteral("..."), QObject::tr("Choose a colour"));
        auto* menu = new QMenu(drop);
        QAction* transparent = menu->addAction(QObject::tr("Transparent..."));
        QAction* custom = menu->addAction(QObject::tr("Custom..."));
        drop->setMenu(menu);
        drop->setPopupMode(QToolButton::InstantPopup);
        connect(transparent, &QAction::triggered, model, [model, at] {
            if (at.isValid()) model->setData(at, tplui::kTransparentColor, Model::ColorRole);
        });
        connect(custom, &QAction::triggered, model, [model, at, box] {
            const std::uint32_t now = at.data(Model::ColorRole).toUInt();
            const QColor c = QColorDialog::getColor(
                app::ToQColor(now == tplui::kTransparentColor ? 0xFFFFFFu : now), box);
            if (c.isValid() && at.isValid()) {
                model->setData(at, app::ToColorref(c), Model::ColorRole);
            }
        });
        return box;
    }
    if (kind == PropKind::Background) {
        QWidget* box = EditWithButtons(parent, index, &edit);
        const auto* bg = dynamic_cast<const CThemeTemplateItemBackground*>(model->ItemAt(index));
        const QString left = bg ? QString::fromStdString(bg->GetLeftButtonTips())
                                : QObject::tr("Select background color");
        const QString right = bg ? QString::fromStdString(bg->GetRightButtonTips())
                                 : QObject::tr("Select background image");
        QToolButton* colour = AddButton(box, QStringLiteral("C"), left);
        QToolButton* image = AddButton(box, QStringLiteral("I"), right);
        connect(colour, &QToolButton::clicked, model, [model, at, box] {
            const QColor c = QColorDialog::getColor(
                app::ToQColor(at.data(Model::ColorRole).toUInt() & 0xFFFFFFu), box);
            if (c.isValid() && at.isValid()) {
                model->setData(at, app::ToColorref(c), Model::ColorRole);
            }
        });
        connect(image, &QToolButton::clicked, model, [model, at, box] {
            const QString file = QFileDialog::getOpenFileName(
                box, QString(), at.data(Model::FileRole).toString(),
                QObject::tr("All Supported Formats (*.jpg *.jpeg *.tif *.tiff *.bmp *.pcx *.png "
                            "*.gif);;JPEG (*.jpg *.jpeg);;TIFF (*.tif *.tiff);;Bitmap (*.bmp);;"
                            "PNG (*.png);;GIF (*.gif)"));
            if (!file.isEmpty() && at.isValid()) model->setData(at, file, Model::ImageRole);
        });
        return box;
    }
    if (kind == PropKind::File || kind == PropKind::Folder) {
        QWidget* box = EditWithButtons(parent, index, &edit);
        QToolButton* browse = AddButton(
            box, QStringLiteral("..."),
            kind == PropKind::File ? QObject::tr("Choose a file") : QObject::tr("Choose a folder"));
        const auto* file =
            dynamic_cast<const CThemeTemplateItemFileSelector*>(model->ItemAt(index));
        const QString filter = file ? Filter(file->GetTypeFilter()) : QString();
        QPointer<QLineEdit> line(edit);
        connect(browse, &QToolButton::clicked, model, [model, at, box, kind, filter, line] {
            const QString current = at.data(Model::FileRole).toString();
            const QString chosen =
                kind == PropKind::File
                    ? QFileDialog::getOpenFileName(box, QString(), current, filter)
                    : QFileDialog::getExistingDirectory(box, QString(), current);
            if (chosen.isEmpty() || !at.isValid()) return;
            model->setData(at, chosen, Qt::EditRole);
            if (line) line->setText(at.data(Qt::EditRole).toString());
        });
        return box;
    }
    edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAccessibleName(Name(index));
    if (kind == PropKind::Password) edit->setEchoMode(QLineEdit::Password);
    if (!typing) edit->setReadOnly(true);
    return edit;
}

void CThemeTemplatePropDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int i = combo->findText(text);
        if (i >= 0) combo->setCurrentIndex(i);
        if (combo->isEditable()) combo->setEditText(text);
        return;
    }
    if (auto* slider = qobject_cast<QSlider*>(editor)) {
        const QSignalBlocker quiet(slider);
        slider->setValue(text.toInt());
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) edit = editor->findChild<QLineEdit*>(QStringLiteral("propEdit"));
    if (edit && edit->text() != text) edit->setText(text);
    if (edit) edit->selectAll();
}

void CThemeTemplatePropDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                              const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    if (qobject_cast<QSlider*>(editor)) return;  // written at every move already
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) edit = editor->findChild<QLineEdit*>(QStringLiteral("propEdit"));
    if (!edit) return;
    QString text = edit->text();
    const auto kind = static_cast<PropKind>(index.data(Model::KindRole).toInt());
    if (kind == PropKind::Color || kind == PropKind::Background) text = text.trimmed();
    // An editor left as it started changes nothing (a password keeps its value).
    if (text == index.data(Qt::EditRole).toString()) return;
    model->setData(index, text, Qt::EditRole);
}

void CThemeTemplatePropDelegate::updateEditorGeometry(QWidget* editor,
                                                      const QStyleOptionViewItem& option,
                                                      const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

}  // namespace steps
