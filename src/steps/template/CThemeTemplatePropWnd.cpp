/*
 * Joins a two-column tree view, its model and delegate, a line for refused values and a panel
 * describing the current row. A new current row or a changed value leads to SelectionChanged,
 * which hands the value cell to ShowProperty; that gathers the text, colour and thumbnail, and
 * paintEvent draws from those fields. The reason for a refusal stays visible until a value changes
 * or the grid is emptied. EndEdit and RemoveAll take over the text of an open editor, while
 * Release drops it.
 */
#include "steps/template/CThemeTemplatePropWnd.h"

#include "document/template/ThemeTemplateItem.h"
#include "steps/template/CThemeTemplatePropDelegate.h"
#include "steps/template/CThemeTemplatePropModel.h"
#include "steps/template/PropSwatch.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QTreeView>
#include <QVBoxLayout>

namespace steps {

using tplui::PropKind;

CPropDescription::CPropDescription(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(120);
    setAccessibleName(tr("Description"));
}

namespace {

QImage LoadThumbnail(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A file whose size cannot be read gives a null image, which the painting code treats as
    // having no thumbnail.
    if (size.width() <= 0 || size.height() <= 0) return {};
    // Limits the stored width to 200 pixels and keeps the proportions: 800 x 600 is read as 200 x
    // 150. Narrower images keep their size.
    if (size.width() > 200) reader.setScaledSize(QSize(200, size.height() * 200 / size.width()));
    return reader.read();
}

}  // namespace

void CPropDescription::ShowProperty(CThemeTemplatePropModel* model, const QModelIndex& index) {
    const QString previousFile = file_;
    name_.clear();
    text_.clear();
    // -2 means that nothing is shown; the model's own -1 means a category, which still has a name
    // and a text.
    kind_ = -2;
    colorShown_ = false;
    file_.clear();
    if (model && index.isValid()) {
        name_ = index.siblingAtColumn(0).data(Qt::AccessibleTextRole).toString();
        text_ = index.data(CThemeTemplatePropModel::DescriptionRole).toString();
        kind_ = index.data(CThemeTemplatePropModel::KindRole).toInt();
        const auto kind = static_cast<PropKind>(kind_);
        if (kind == PropKind::Color || kind == PropKind::Background) {
            file_ = index.data(CThemeTemplatePropModel::FileRole).toString();
            // A Color row has no file, and a background has one only while it is an image, so an
            // empty path means that a colour is drawn.
            colorShown_ = file_.isEmpty();
            color_ = index.data(CThemeTemplatePropModel::ColorRole).toUInt();
            if (kind == PropKind::Background) color_ &= 0xFFFFFFu;
        } else if (kind == PropKind::File) {
            file_ = index.data(CThemeTemplatePropModel::FileRole).toString();
        }
    }
    // Thumbnails are made here, never while painting.
    if (file_ != previousFile) {
        // Reached when the path differs from the last one; an equal path keeps its thumbnail and
        // is not decoded again. A background's file is tried without asking IsPreviewImage.
        thumbnail_ = QImage();
        if (!file_.isEmpty() && QFileInfo(file_).isFile() &&
            (kind_ == static_cast<int>(PropKind::Background) ||
             tplui::IsPreviewImage(file_.toStdString()))) {
            thumbnail_ = LoadThumbnail(file_);
        }
    }
    const bool movie = kind_ == static_cast<int>(PropKind::File) && QFileInfo(file_).isFile() &&
                       tplui::IsMovie(file_.toStdString());
    const QRect square = PreviewRect().adjusted(2, 2, -2, -2);
    // Sent on every call, with an empty path when there is no movie or no room for one. The
    // rectangle is in screen coordinates and two pixels inside the square, clear of its frame.
    emit moviePreview(movie && !square.isEmpty() ? file_ : QString(),
                      QRect(mapToGlobal(square.topLeft()), square.size()));
    update();
}

QRect CPropDescription::PreviewRect() const {
    const QFontMetrics fm(font());
    // Leaves room for one line of name and two of text, then centres a square in the rest. With a
    // line height of 16 in a panel of 200 x 120, top is 57 and the rest is 194 x 60, so side is 56
    // and the square starts at (72, 59).
    const int top = 3 + fm.height() * 3 + 6;
    const QRect rest(3, top, width() - 6, height() - top - 3);
    const int side = std::min(rest.width(), rest.height()) - 4;
    // The empty rectangle means that there is no room, which the callers test with isEmpty.
    if (side <= 4) return {};
    return QRect(rest.left() + (rest.width() - side) / 2, rest.top() + (rest.height() - side) / 2,
                 side, side);
}

void CPropDescription::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE4, 0xED, 0xF5));  // COLORREF 0xF5EDE4
    p.setPen(QColor(0xB8, 0xCF, 0xED));
    p.drawRect(rect().adjusted(0, 3, -1, -1));
    if (kind_ == -2) return;
    const QFontMetrics fm(font());
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(QColor(0x80, 0, 0));  // COLORREF 0x000080
    const QRect inner = rect().adjusted(6, 6, -6, -3);
    p.drawText(QRect(inner.left(), inner.top(), inner.width(), fm.height()),
               Qt::AlignLeft | Qt::TextSingleLine, name_);
    p.setFont(font());
    // Two lines are available, so the text is cut at twice the line width: a panel 200 pixels wide
    // has 188 inside and allows 376 pixels of text.
    p.drawText(QRect(inner.left(), inner.top() + fm.height() + 2, inner.width(), fm.height() * 2),
               Qt::TextWordWrap, fm.elidedText(text_, Qt::ElideRight, inner.width() * 2));
    const QRect square = PreviewRect();
    const auto kind = static_cast<PropKind>(kind_);
    if (square.isEmpty() ||
        (kind != PropKind::Color && kind != PropKind::Background && kind != PropKind::File)) {
        return;
    }
    p.setPen(kind == PropKind::Background ? QColor(Qt::black) : QColor(0xA8, 0xBD, 0xD8));
    // A one-pixel outline reaches one pixel beyond the rectangle's right and bottom edges, hence
    // the -1 that keeps it inside the square.
    p.drawRect(square.adjusted(0, 0, -1, -1));
    const QRect in = square.adjusted(1, 1, -1, -1);
    if (colorShown_) {
        DrawColorSquare(p, in, color_);
        return;
    }
    if (file_.isEmpty() || !QFileInfo(file_).isFile()) return;
    if (thumbnail_.isNull()) {
        // A movie's square is left unfilled, since moviePreview has given out its place; another
        // existing file without a thumbnail gets a solid fill.
        if (!tplui::IsMovie(file_.toStdString())) p.fillRect(in, QColor(0x0C, 0x22, 0x64));
        return;
    }
    QSize size = thumbnail_.size();
    // Images are shrunk but not enlarged. In a 54-pixel square, 200 x 150 becomes 54 x 40 and
    // starts 7 pixels down; a smaller image is centred at its own size.
    if (size.width() > in.width() || size.height() > in.height()) {
        size.scale(in.size(), Qt::KeepAspectRatio);
    }
    const QRect target(in.left() + (in.width() - size.width()) / 2,
                       in.top() + (in.height() - size.height()) / 2, size.width(), size.height());
    p.drawImage(target, thumbnail_);
}

// The delegate is made as a child of the view, so view_ must be declared before delegate_: members
// are initialised in the order of their declaration, not of this list.
CThemeTemplatePropWnd::CThemeTemplatePropWnd(const std::string& appFolder, QWidget* parent)
    : QWidget(parent),
      model_(new CThemeTemplatePropModel(appFolder, this)),
      view_(new QTreeView(this)),
      delegate_(new CThemeTemplatePropDelegate(view_)),
      description_(new CPropDescription(this)),
      error_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Must come before the selection model is connected below, because setModel gives the view a
    // new one.
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    view_->header()->hide();
    view_->header()->setStretchLastSection(true);
    view_->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    view_->setColumnWidth(0, 150);
    view_->setAlternatingRowColors(false);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view_->setStyleSheet(QStringLiteral("QTreeView { background: white; color: black; }"));
    view_->setAccessibleName(tr("Properties"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b00020;"));
    error_->setAccessibleName(tr("Refused value"));
    error_->hide();
    layout->addWidget(view_, 1);
    layout->addWidget(error_);
    layout->addWidget(description_);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { SelectionChanged(); });
    connect(model_, &CThemeTemplatePropModel::valueRefused, this, [this](const QString& why) {
        error_->setText(why);
        error_->show();
    });
    connect(model_, &CThemeTemplatePropModel::propertyChanged, this, [this] {
        error_->hide();
        SelectionChanged();
    });
    // A new category would start collapsed, so the tree is expanded after each insertion.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { view_->expandAll(); });
}

void CThemeTemplatePropWnd::SelectionChanged() {
    QModelIndex current = view_->currentIndex();
    if (current.isValid() && current.column() == 0) {
        // The value cell is the one that edits: keys typed on a row go to it.
        view_->setCurrentIndex(current.siblingAtColumn(1));
        // Moving the current cell fires currentChanged, which calls this method again with column
        // 1; that call updates the description.
        return;
    }
    description_->ShowProperty(current.isValid() ? model_ : nullptr, current);
}

QWidget* CThemeTemplatePropWnd::OpenEditor() const {
    return delegate_->OpenEditor(view_);
}

void CThemeTemplatePropWnd::EndEdit() {
    if (QWidget* editor = OpenEditor()) {
        // The edited text is taken over, then the editor goes.
        emit delegate_->commitData(editor);
        emit delegate_->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    view_->selectionModel()->clearSelection();
    // Losing the current cell fires currentChanged, and SelectionChanged then empties the
    // description.
    view_->setCurrentIndex(QModelIndex());
}

void CThemeTemplatePropWnd::RemoveAll() {
    // Must come before Clear, because the open editor's text is written through an index that
    // Clear makes invalid. It may also show a refusal, which the hide below removes.
    EndEdit();
    model_->Clear();
    error_->hide();
    description_->ShowProperty(nullptr, {});
}

void CThemeTemplatePropWnd::Release() {
    // No commitData is sent, so text typed but not yet taken over is dropped. What a slider or
    // button wrote is already in the item.
    if (QWidget* editor = OpenEditor()) {
        emit delegate_->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    model_->Clear();
    error_->hide();
    // A model reset drops the current cell without firing currentChanged, so the description is
    // emptied by hand.
    description_->ShowProperty(nullptr, {});
}

bool CThemeTemplatePropWnd::IsEmpty() const {
    // Counts the categories, so a grid whose categories have no properties is not empty.
    return model_->rowCount() == 0;
}

}  // namespace steps
