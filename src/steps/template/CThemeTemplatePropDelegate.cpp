/*
 * Builds the in-place editor for one value cell, fills it from the model and writes the result
 * back. createEditor picks a widget by the row's kind and options; setEditorData and setModelData
 * then recognise it by its type, or by the object name of the line edit inside a box. Buttons and
 * sliders write to the model themselves, so their lambdas hold persistent indexes and guarded
 * pointers, which turn invalid or null when the cell or editor goes. A box of several widgets
 * reports its loss of focus through eventFilter, which commits only the editor the view still
 * holds.
 */
#include "steps/template/CThemeTemplatePropDelegate.h"

#include "document/template/ThemeTemplateItemKinds.h"
#include "steps/template/CThemeTemplatePropModel.h"
#include "widgets/core/ColorConvert.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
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

// Reads the name from column 0 whatever column the index has, so the value cell's editor carries
// the property's name for screen readers.
QString Name(const QModelIndex& index) {
    return index.siblingAtColumn(0).data(Qt::AccessibleTextRole).toString();
}

// Dynamic property names: kBoxPart marks the direct children of a box that can hold the focus,
// kBusy is set on the box itself while a dialog runs.
const char* const kBoxPart = "propBoxPart";
const char* const kBusy = "propBusy";

// A line edit with buttons on its right; the line edit has the focus, and takes typing only
// when the item allows it (the buttons still choose a value).
QWidget* EditWithButtons(QWidget* parent, const QModelIndex& index, bool typing,
                         QLineEdit** editOut) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("propBox"));
    // The editor lies over the cell, so it paints its own background; otherwise the cell's text
    // could show through.
    box->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    auto* edit = new QLineEdit(box);
    // setEditorData and setModelData receive just the box and find the line edit by this name.
    edit->setObjectName(QStringLiteral("propEdit"));
    edit->setFrame(false);
    edit->setAccessibleName(Name(index));
    edit->setReadOnly(!typing);
    edit->setProperty(kBoxPart, true);
    row->addWidget(edit, 1);
    // The view gives the focus to the box it was handed; the proxy passes it on to the line edit,
    // so typing works at once.
    box->setFocusProxy(edit);
    *editOut = edit;
    return box;
}

// The box an editor part belongs to; null for anything else.
QWidget* BoxOf(QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w || !w->property(kBoxPart).toBool()) return nullptr;
    // The parent is the box because each marked part is a direct child of it; a part nested deeper
    // would yield the wrong widget.
    return w->parentWidget();
}

// Whether the focus went somewhere outside the box for good: not into the box itself, not
// into a menu of its buttons, not into a dialog one of its buttons opened.
bool FocusLeftBox(QWidget* box, Qt::FocusReason reason) {
    if (reason == Qt::PopupFocusReason || box->property(kBusy).toBool()) return false;
    // When FocusOut arrives, the application already names the new focus widget. Walking up from
    // it meets the box if the focus merely moved from the line edit to a button. With no focus
    // widget at all, as when another application becomes active, the loop does not run and the
    // result is true.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w == box) return false;
    }
    return true;
}

// Marks the box while one of its buttons runs a dialog, so that the dialog taking the focus
// does not end the edit under it.
class BusyBox {
public:
    explicit BusyBox(QWidget* box) : box_(box) {
        if (box_) box_->setProperty(kBusy, true);
    }
    ~BusyBox() {
        if (box_) box_->setProperty(kBusy, false);
    }
    BusyBox(const BusyBox&) = delete;
    BusyBox& operator=(const BusyBox&) = delete;

private:
    // A modal dialog runs its own event loop, in which the box may be destroyed; the pointer is
    // null then and the destructor touches nothing.
    QPointer<QWidget> box_;
};

// A value a button chose replaces the text in the box's edit, so that ending the edit later
// keeps the choice.
void ShowValue(const QPointer<QLineEdit>& line, const QPersistentModelIndex& at) {
    // The text is read back from the model instead of being made from the chosen value, so that
    // setModelData can later find it equal and write nothing.
    if (line && at.isValid()) line->setText(at.data(Qt::EditRole).toString());
}

// Climbs the parents because an editor's direct parent is the view's viewport, not the view.
QAbstractItemView* ViewOf(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) return view;
    }
    return nullptr;
}

QToolButton* AddButton(QWidget* box, const QString& text, const QString& tip) {
    auto* b = new QToolButton(box);
    b->setText(text);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    // A click gives the button the focus, which stays within the box and so does not end the edit.
    b->setFocusPolicy(Qt::StrongFocus);
    b->setProperty(kBoxPart, true);
    box->layout()->addWidget(b);
    return b;
}

QString Filter(const std::string& filter) {
    // "Text|*.a;*.b|Other|*.c||" becomes Qt's "Text (*.a *.b);;Other (*.c)".
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken as pairs of label and patterns; a last part without a partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // The closing "||" leaves empty parts, which end the list: the example above splits into
        // six parts and the loop stops at i = 4.
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString label = parts[i];
        const int paren = label.indexOf(QLatin1Char('('));
        // A label may already show its patterns: "JPEG (*.jpg)" is cut to "JPEG" before they are
        // appended, so they appear once. A label that begins with the parenthesis is kept whole,
        // since cutting it would leave nothing.
        if (paren > 0) label = label.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(label, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

}  // namespace

QWidget* CThemeTemplatePropDelegate::createEditor(QWidget* parent,
                                                  const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const {
    QWidget* editor = MakeEditor(parent, option, index);
    if (editor && editor->objectName() == QLatin1String("propBox")) {
        // The box never has the focus itself: its parts report the focus leaving.
        auto* self = const_cast<CThemeTemplatePropDelegate*>(this);
        for (QWidget* part : editor->findChildren<QWidget*>()) {
            if (part->property(kBoxPart).toBool()) part->installEventFilter(self);
        }
    }
    // Remembered for OpenEditor; when no editor was made both are cleared, so that an earlier cell
    // is not taken for the open one.
    open_ = editor;
    openAt_ = editor ? QPersistentModelIndex(index) : QPersistentModelIndex();
    return editor;
}

QWidget* CThemeTemplatePropDelegate::MakeEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                const QModelIndex& index) const {
    // Editors write straight to this model, hence the cast from the const pointer that an index
    // gives. With another kind of model, such as a proxy, no editor is made.
    auto* model = const_cast<Model*>(qobject_cast<const Model*>(index.model()));
    if (!model) return nullptr;
    const auto kind = static_cast<PropKind>(index.data(Model::KindRole).toInt());
    const QStringList options = index.data(Model::OptionsRole).toStringList();
    const bool typing = index.data(Model::TypingRole).toBool();
    // The lambdas below can run after the model was reset. A persistent index is invalid then,
    // where a plain one would still point at a destroyed node.
    const QPersistentModelIndex at(index);

    // A row with options gets a list whatever its kind, except for colours and backgrounds, which
    // need their buttons.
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
        QWidget* box = EditWithButtons(parent, index, typing, &edit);
        // H admits one hexadecimal digit in Qt's mask syntax, so at most eight fit and other
        // characters are not accepted.
        edit->setInputMask(QStringLiteral("HHHHHHHH"));
        QToolButton* drop = AddButton(box, QStringLiteral("..."), QObject::tr("Choose a colour"));
        auto* menu = new QMenu(drop);
        QAction* transparent = menu->addAction(QObject::tr("Transparent..."));
        QAction* custom = menu->addAction(QObject::tr("Custom..."));
        drop->setMenu(menu);
        drop->setPopupMode(QToolButton::InstantPopup);
        QPointer<QLineEdit> line(edit);
        // The model is the context object of these connections, so they end with it and the
        // captured raw pointer is not used afterwards.
        connect(transparent, &QAction::triggered, model, [model, at, line] {
            if (!at.isValid()) return;
            model->setData(at, tplui::kTransparentColor, Model::ColorRole);
            ShowValue(line, at);
        });
        QPointer<QWidget> guard(box);
        connect(custom, &QAction::triggered, model, [model, at, guard, line] {
            const BusyBox busy(guard);
            const std::uint32_t now = at.data(Model::ColorRole).toUInt();
            // The transparent value is no colour the dialog could show, so the dialog opens on
            // white for it and on the current colour otherwise.
            const QColor c = QColorDialog::getColor(
                app::ToQColor(now == tplui::kTransparentColor ? 0xFFFFFFu : now),
                guard ? guard->window() : nullptr);
            // A cancelled dialog returns an invalid colour, and the cell may have gone while it
            // was open; in both cases nothing is written.
            if (c.isValid() && at.isValid()) {
                model->setData(at, app::ToColorref(c), Model::ColorRole);
                ShowValue(line, at);
            }
        });
        return box;
    }
    if (kind == PropKind::Background) {
        QWidget* box = EditWithButtons(parent, index, typing, &edit);
        // An item of another class gives a null pointer here, and the two buttons then get the
        // default tips.
        const auto* bg = dynamic_cast<const CThemeTemplateItemBackground*>(model->ItemAt(index));
        const QString left = bg ? QString::fromStdString(bg->GetLeftButtonTips())
                                : QObject::tr("Select background color");
        const QString right = bg ? QString::fromStdString(bg->GetRightButtonTips())
                                 : QObject::tr("Select background image");
        QToolButton* colour = AddButton(box, QStringLiteral("C"), left);
        QToolButton* image = AddButton(box, QStringLiteral("I"), right);
        QPointer<QWidget> guard(box);
        QPointer<QLineEdit> line(edit);
        connect(colour, &QToolButton::clicked, model, [model, at, guard, line] {
            const BusyBox busy(guard);
            // The mask keeps the low three bytes, which hold blue, green and red in a COLORREF;
            // the top byte is not passed to the dialog.
            const QColor c = QColorDialog::getColor(
                app::ToQColor(at.data(Model::ColorRole).toUInt() & 0xFFFFFFu),
                guard ? guard->window() : nullptr);
            if (c.isValid() && at.isValid()) {
                model->setData(at, app::ToColorref(c), Model::ColorRole);
                ShowValue(line, at);
            }
        });
        connect(image, &QToolButton::clicked, model, [model, at, guard, line] {
            const BusyBox busy(guard);
            const QString file = QFileDialog::getOpenFileName(
                guard ? guard->window() : nullptr, QString(), at.data(Model::FileRole).toString(),
                QObject::tr("All Supported Formats (*.jpg *.jpeg *.tif *.tiff *.bmp *.pcx *.png "
                            "*.gif);;JPEG (*.jpg *.jpeg);;TIFF (*.tif *.tiff);;Bitmap (*.bmp);;"
                            "PNG (*.png);;GIF (*.gif)"));
            if (file.isEmpty() || !at.isValid()) return;
            model->setData(at, file, Model::ImageRole);
            ShowValue(line, at);
        });
        return box;
    }
    if (kind == PropKind::File || kind == PropKind::Folder) {
        QWidget* box = EditWithButtons(parent, index, typing, &edit);
        QToolButton* browse = AddButton(
            box, QStringLiteral("..."),
            kind == PropKind::File ? QObject::tr("Choose a file") : QObject::tr("Choose a folder"));
        const auto* file =
            dynamic_cast<const CThemeTemplateItemFileSelector*>(model->ItemAt(index));
        // The filter is worked out while the editor is made, so the lambda carries a copy and
        // needs no pointer to the item.
        const QString filter = file ? Filter(file->GetTypeFilter()) : QString();
        QPointer<QLineEdit> line(edit);
        QPointer<QWidget> guard(box);
        connect(browse, &QToolButton::clicked, model, [model, at, guard, kind, filter, line] {
            const BusyBox busy(guard);
            QWidget* owner = guard ? guard->window() : nullptr;
            const QString current = at.data(Model::FileRole).toString();
            const QString chosen =
                kind == PropKind::File
                    ? QFileDialog::getOpenFileName(owner, QString(), current, filter)
                    : QFileDialog::getExistingDirectory(owner, QString(), current);
            if (chosen.isEmpty() || !at.isValid()) return;
            // Written under EditRole, so the model parses the path like typed text and may refuse
            // it; ShowValue then shows what the model holds.
            model->setData(at, chosen, Qt::EditRole);
            ShowValue(line, at);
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

QWidget* CThemeTemplatePropDelegate::OpenEditor(const QAbstractItemView* view) const {
    if (!open_ || !openAt_.isValid() || !view) return nullptr;
    // A closed editor can live on for a moment because the view deletes it later. Asking the view
    // which widget it has for the cell tells an open editor from such a leftover.
    return view->indexWidget(openAt_) == open_ ? open_.data() : nullptr;
}

bool CThemeTemplatePropDelegate::eventFilter(QObject* object, QEvent* event) {
    if (QWidget* box = BoxOf(object)) {
        // A part of a box: only the focus leaving the whole box matters here; keys reach the
        // box itself, where the base class handles Enter, Escape and Tab.
        if (event->type() == QEvent::FocusOut &&
            FocusLeftBox(box, static_cast<QFocusEvent*>(event)->reason()) &&
            OpenEditor(ViewOf(box)) == box) {
            // The commit comes first, because closeEditor makes the view drop the widget. The
            // OpenEditor test above then keeps a dropped editor from being committed again when it
            // loses the focus.
            emit commitData(box);
            emit closeEditor(box, QAbstractItemDelegate::NoHint);
        }
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void CThemeTemplatePropDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int i = combo->findText(text);
        // A text that is not in the list leaves a fixed list's choice as it is; an editable list
        // shows the text itself.
        if (i >= 0) combo->setCurrentIndex(i);
        if (combo->isEditable()) combo->setEditText(text);
        return;
    }
    if (auto* slider = qobject_cast<QSlider*>(editor)) {
        // Without the blocker, loading a value would fire valueChanged and write to the model,
        // though the user moved nothing.
        const QSignalBlocker quiet(slider);
        slider->setValue(text.toInt());
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) edit = editor->findChild<QLineEdit*>(QStringLiteral("propEdit"));
    // setText clears the undo history, so a text that already matches is not set again.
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
    // Spaces around a typed colour do not count as a change; other kinds keep theirs, since spaces
    // may belong to the value.
    if (kind == PropKind::Color || kind == PropKind::Background) text = text.trimmed();
    // An editor left as it started changes nothing (a password keeps its value).
    if (text == index.data(Qt::EditRole).toString()) return;
    model->setData(index, text, Qt::EditRole);
}

void CThemeTemplatePropDelegate::updateEditorGeometry(QWidget* editor,
                                                      const QStyleOptionViewItem& option,
                                                      const QModelIndex&) const {
    // Takes the whole cell, where the base class would place the editor over the text area and
    // leave the swatch visible beside it.
    editor->setGeometry(option.rect);
}

}  // namespace steps
