/*
 * Keeps the step pages stacked over the whole panel and switches between them by hiding them all
 * and then showing one. The constructor creates the pages, hides them and brings up the photo
 * step. Resizing stretches the pages over the panel, and painting fills just what no visible page
 * covers.
 */
#include "app/PanelWorkspace.h"

#include <QPaintEvent>
#include <QPainter>

#include "widgets/core/ColorConvert.h"
#include "widgets/core/Palette.h"
#include "widgets/core/UIDataManager.h"

namespace app {

namespace {

// The result indexes pages_, so the enumerator values must stay within 0 to 2.
int IndexOf(StepPage step) {
    return static_cast<int>(step);
}

}  // namespace

CPanelWorkspace::CPanelWorkspace(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CPanelWorkspace"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    GetUIDataManager().RegisterWindow(QStringLiteral("CPanelWorkspace"), this);
    pages_[IndexOf(StepPage::Photo)] = CreateStepPage(StepPage::Photo, this);
    pages_[IndexOf(StepPage::Publish)] = CreateStepPage(StepPage::Publish, this);
    pages_[IndexOf(StepPage::Theme)] = CreateStepPage(StepPage::Theme, this);
    // The main window finds the theme page under this key when it leaves the theme step or reloads
    // the pages.
    GetUIDataManager().RegisterWindow(QStringLiteral("CDialogStepThemeContainer"),
                                      pages_[IndexOf(StepPage::Theme)]);
    for (auto& page : pages_) {
        if (page) {
            page->setGeometry(rect());
            page->hide();
        }
    }
    ShowPhotoStep();
}

QWidget* CPanelWorkspace::Page(StepPage step) const {
    return pages_[IndexOf(step)];
}

void CPanelWorkspace::Show(StepPage step) {
    for (auto& page : pages_) {
        if (page) {
            page->hide();
        }
    }
    // Set even when the page is null, so CurrentStep() gives the step last asked for.
    current_ = step;
    if (QWidget* page = pages_[IndexOf(step)]) {
        page->show();
    }
}

void CPanelWorkspace::ShowPhotoStep() {
    Show(StepPage::Photo);
}

void CPanelWorkspace::ShowThemeStep() {
    Show(StepPage::Theme);
}

void CPanelWorkspace::ShowPublishStep() {
    Show(StepPage::Publish);
}

void CPanelWorkspace::resizeEvent(QResizeEvent*) {
    for (auto& page : pages_) {
        if (!page) {
            return;  // not all pages exist yet
        }
    }
    for (auto& page : pages_) {
        page->setGeometry(rect());
    }
}

void CPanelWorkspace::paintEvent(QPaintEvent* event) {
    // Only what no page covers; the pages paint themselves.
    QRegion rest(event->rect());
    // The opaque paint attribute stops Qt from erasing the background, so whatever stays in this
    // region has to be filled here.
    for (auto& page : pages_) {
        if (page && page->isVisible()) {
            rest -= page->geometry();
        }
    }
    QPainter painter(this);
    painter.setClipRegion(rest);
    painter.fillRect(event->rect(), ToQColor(palette::kWorkspaceGap));
}

}  // namespace app
