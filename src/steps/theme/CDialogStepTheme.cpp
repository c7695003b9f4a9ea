/*
 * Stacks the classic theme page's three panes and tells the windows below it when it appears or
 * goes away. The constructor creates the panes and registers them by name, so that code such as
 * the container's option sync can find them without a pointer to this page. Show and hide events
 * go through the base class first and then out to the descendants as a message.
 */
#include "steps/theme/CDialogStepTheme.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "steps/theme/CDialogThemeOption.h"
#include "steps/theme/CDialogThemeTemplate.h"
#include "steps/theme/ThemeMessages.h"
#include "widgets/controls/BlankStatic.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

namespace steps {

namespace {
constexpr int kBackgroundBitmap = 347;
}

void SendStepShowWindow(QWidget* page, bool shown) {
    // The search covers the whole tree below the page but not the page itself. Delivery is
    // synchronous, so the message can live on the stack.
    for (QWidget* child : page->findChildren<QWidget*>()) {
        app::WindowMessageEvent message(WM_STEP_SHOWWINDOW, shown ? 1 : 0, 0);
        QCoreApplication::sendEvent(child, &message);
    }
}

CDialogStepTheme::CDialogStepTheme(CAlbumProject& project, QWidget* parent)
    : app::CPropertyPageBackground(parent) {
    setObjectName(QStringLiteral("CDialogStepTheme"));
    SetBackgroundBitmap(kBackgroundBitmap, false);
    app::CUIDataManager& registry = app::GetUIDataManager();
    registry.RegisterWindow(QStringLiteral("CDialogStepTheme"), this);

    // The options page first: the theme page hands it the chosen theme's size.
    options_ = new CDialogThemeOption(project, this);
    themes_ = new CDialogThemeTemplate(project, this);
    music_ = app::CreateRegisteredPage(QStringLiteral("CDialogThemeMusic"), this);
    // A blank control fills the slot when no page comes back, so the registration and layout below
    // have a widget to work on.
    if (!music_) {
        music_ = new app::CBlankStatic(this);
        music_->setObjectName(QStringLiteral("CDialogThemeMusic"));
    }
    registry.RegisterWindow(QStringLiteral("CDialogThemeOption"), options_);
    registry.RegisterWindow(QStringLiteral("CDialogThemeTemplate"), themes_);
    registry.RegisterWindow(QStringLiteral("CDialogThemeMusic"), music_);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(4);
    // Only the theme pane stretches: in a page 600 high it gets 600 - 20 (margins) - 8 (spacing) -
    // 160 - 130 = 282.
    options_->setFixedHeight(kOptionsHeight);
    music_->setFixedHeight(kMusicHeight);
    rows->addWidget(options_);
    rows->addWidget(themes_, 1);
    rows->addWidget(music_);
}

void CDialogStepTheme::paintEvent(QPaintEvent* event) {
    app::CPropertyPageBackground::paintEvent(event);
    QPainter p(this);
    // The top four pixel rows keep what the base class painted.
    const QRect area = rect().adjusted(0, 4, 0, 0);
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, QColor(245, 248, 251));
    gradient.setColorAt(1, QColor(166, 191, 218));
    p.fillRect(area, gradient);
}

void CDialogStepTheme::showEvent(QShowEvent* event) {
    app::CPropertyPageBackground::showEvent(event);
    SendStepShowWindow(this, true);
}

void CDialogStepTheme::hideEvent(QHideEvent* event) {
    app::CPropertyPageBackground::hideEvent(event);
    SendStepShowWindow(this, false);
}

}  // namespace steps
