/*
 * Turns clicks on the button strip into commands of the music page. The strip posts
 * WM_MUSICBAR_CLICK to this widget, event() takes the button number from it, and RunCommand()
 * looks up the page and calls the matching method. Three hidden push buttons lead to the same
 * RunCommand(), so both ways share one table of commands.
 */
#include "steps/music/CDialogStepThemeNewMusicBar.h"

#include <QPushButton>

#include "steps/music/CDialogStepThemeNewBkMusic.h"
#include "steps/music/MusicMessages.h"
#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/core/StringTable.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

namespace steps {

namespace {
// The buttons must fit kStripWidth: the third starts at 104 and is 131 wide, so it ends at 235.
// The last number of each row is the id of a string added in the constructor.
constexpr app::_STRIP_BUTTON_INFO kButtons[] = {
    {1, 0, 0, 0, 40, 27, 24009},
    {1, 1, 52, 0, 40, 27, 24010},
    {1, 2, 104, 0, 131, 27, 24011},
};
constexpr app::_STRIP_BITMAP_IDS kBitmaps{24537, 24540, 24538, 24539};
}  // namespace

CDialogStepThemeNewMusicBar::CDialogStepThemeNewMusicBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CDialogStepThemeNewMusicBar"));
    app::AddResStrings({{24009, "Add background music"},
                        {24010, "Remove the selected music"},
                        {24011, "Get music from Audio CD"}});
    strip_ = new app::CImageButtonStrip(this);
    strip_->setObjectName(QStringLiteral("MusicControl"));
    strip_->SetButtons(static_cast<int>(std::size(kButtons)), kButtons, kBitmaps);
    strip_->SetNotify(this, WM_MUSICBAR_CLICK);
    strip_->CreateToolTips();
    strip_->setAccessibleName(tr("Music commands"));
    strip_->resize(kStripWidth, kStripHeight);

    // The same commands as buttons the strip stands for; kept hidden.
    add_ = new QPushButton(tr("Add"), this);
    delete_ = new QPushButton(tr("Delete"), this);
    fromCd_ = new QPushButton(tr("Get From CD"), this);
    // Each lambda captures id by value, so the buttons keep 0, 1 and 2; this must match the order
    // of kCommands.
    int id = 0;
    for (QPushButton* b : {add_, delete_, fromCd_}) {
        b->hide();
        connect(b, &QPushButton::clicked, this, [this, id] { RunCommand(id); });
        ++id;
    }
    setMinimumHeight(kStripHeight + 6);
}

// The page is looked up on each call, as this widget's parent is the group box and not the page.
// With no page registered the command is dropped.
void CDialogStepThemeNewMusicBar::RunCommand(int id) {
    auto* page = app::GetUIDataManager().Lookup<CDialogStepThemeNewBkMusic>(
        QStringLiteral("CDialogStepThemeNewBkMusic"));
    if (!page) return;
    static constexpr void (CMusicListPage::*kCommands[])() = {
        &CMusicListPage::OnAdd, &CMusicListPage::OnDelete, &CMusicListPage::OnGetMusicFromCD};
    // The number can come straight from a message, so it is checked before it indexes the table.
    if (id < 0 || id >= static_cast<int>(std::size(kCommands))) return;
    (page->*kCommands[id])();
}

bool CDialogStepThemeNewMusicBar::event(QEvent* event) {
    if (event->type() == app::WindowMessageEvent::EventType()) {
        auto* message = static_cast<app::WindowMessageEvent*>(event);
        if (message->Msg() == WM_MUSICBAR_CLICK) {
            RunCommand(static_cast<int>(message->WParam()));
            return true;
        }
    }
    return QWidget::event(event);
}

void CDialogStepThemeNewMusicBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Centres the strip at its fixed size: in a bar 435 wide it starts at (435 - 235) / 2 = 100,
    // and at the minimum height of 33 it sits 3 pixels down.
    strip_->setGeometry((width() - kStripWidth) / 2, (height() - kStripHeight) / 2, kStripWidth,
                        kStripHeight);
}

}  // namespace steps
