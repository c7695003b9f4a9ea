/*
 * Stacks the template gallery and the property editor in one place, one visible at a time, above
 * the music page. The column also owns the sink through which the template manager reports; its
 * notices arrive as window messages in event(), which refreshes both panels whichever of them is
 * showing. The two panels switch places by looking this widget up by name and calling its Show
 * methods.
 */
#include "steps/template/CDialogStepThemeNewOper.h"

#include "document/template/ThemeTemplateManager.h"
#include "steps/template/CDialogStepThemeNewPresetPanel.h"
#include "steps/template/CDialogStepThemeNewPropertyPanel.h"
#include "steps/template/CThemeTemplateManagerUIWnd.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace steps {

CDialogStepThemeNewOper::CDialogStepThemeNewOper(CThemeTemplateManager* manager,
                                                 CAlbumProject* project, QWidget* parent)
    : QWidget(parent), manager_(manager), sink_(std::make_unique<app::QtMessageSink>(this)) {
    setObjectName(QStringLiteral("CDialogStepThemeNewOper"));
    // The manager is handed a raw pointer while the column keeps ownership, so the destructor has
    // to take it back.
    if (manager_) manager_->SetNotifySink(sink_.get());
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CDialogStepThemeNewOper"), this);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    auto* place = new QWidget(this);
    stack_ = new QStackedLayout(place);
    preset_ = new CDialogStepThemeNewPresetPanel(manager, project, place);
    property_ = new CDialogStepThemeNewPropertyPanel(manager, project, place);
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CDialogStepThemeNewPropertyPanel"),
                                           property_);
    stack_->addWidget(preset_);
    stack_->addWidget(property_);
    rows->addWidget(place, 1);
    // The factory may return null. Both branches leave music_ set, so the layout call below needs
    // no check.
    music_ = app::CreateRegisteredPage(QStringLiteral("CDialogStepThemeNewBkMusic"), this);
    if (music_) {
        app::GetUIDataManager().RegisterWindow(QStringLiteral("CDialogStepThemeNewBkMusic"),
                                               music_);
    } else {
        // Without the music page the column keeps a plain blank place for it.
        music_ = new QWidget(this);
        music_->setObjectName(QStringLiteral("musicPlaceholder"));
    }
    rows->addWidget(music_);
    ShowPresetPanel();
}

CDialogStepThemeNewOper::~CDialogStepThemeNewOper() {
    // Runs before sink_ is destroyed, so the manager is not left pointing at a dead object. The
    // comparison keeps a sink that someone else has set since.
    if (manager_ && manager_->GetNotifySink() == sink_.get()) manager_->SetNotifySink(nullptr);
}

void CDialogStepThemeNewOper::ShowPresetPanel() {
    stack_->setCurrentWidget(preset_);
}

void CDialogStepThemeNewOper::ShowPropertyPanel() {
    stack_->setCurrentWidget(property_);
}

bool CDialogStepThemeNewOper::event(QEvent* e) {
    if (e->type() == app::WindowMessageEvent::EventType()) {
        const auto* m = static_cast<app::WindowMessageEvent*>(e);
        if (m->Msg() == kTemplateLoadedMessage) {
            // The gallery's combo and list catch up first, then the editor rebuilds its grids.
            // Other messages fall through to QWidget.
            preset_->OnTemplateChanged();
            property_->Editor()->RebuildGrids();
            return true;
        }
    }
    return QWidget::event(e);
}

void CDialogStepThemeNewOper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xF7, 0xFA, 0xFB));
    g.setColorAt(1, QColor(0xE0, 0xEA, 0xF3));
    p.fillRect(rect(), g);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    // A one-pixel pen draws the right and bottom edges one pixel past the rectangle's size. On a
    // 100 pixel wide column the frame covers pixels 1 to 98, leaving one free on each side.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

}  // namespace steps
