/*
 * Shows the project's music list with its command buttons and previews the selected file on a
 * player thread. StartPreview() hands the player two events and a message sink: stop_ asks the
 * thread to end, done_ tells that it has, and WM_PLAYLIST_DONE comes back through event(). Play, a
 * double click, hiding the pane and the end of the file all meet in StartPreview() or
 * StopPreview(), with playing_ telling which state holds. A timer refreshes the caption of the
 * play button in the meantime.
 */
#include "steps/music/CDialogThemeMusic.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "audio/AudioItem.h"
#include "audio/AudioMessages.h"
#include "audio/PlaylistPlayer.h"
#include "steps/music/MusicListRules.h"
#include "steps/music/MusicMessages.h"
#include "widgets/core/StringTable.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

namespace steps {

namespace {
constexpr int kPlayText = 179;
constexpr int kSelectFirstText = 180;
const QColor kPageColour(238, 238, 238);
}  // namespace

CDialogThemeMusic::CDialogThemeMusic(CAlbumProject& project, QWidget* parent,
                                     audio::PcmOutputFactory output)
    : CMusicListPage(project, WM_ADD_RIPPED_FILE, parent),
      output_(std::move(output)),
      sink_(std::make_unique<app::QtMessageSink>(this)) {
    setObjectName(QStringLiteral("CDialogThemeMusic"));
    app::GetUIDataManager().RegisterProjectPage(QStringLiteral("CDialogThemeMusic"), this);
    app::AddResStrings({{178, "Stop[%02d:%02d/%02d:%02d]"}, {kPlayText, "Play"}});
    setAutoFillBackground(false);

    group_ = new QGroupBox(tr("Background Music for Slide Show"), this);
    group_->setObjectName(QStringLiteral("musicGroup"));
    add_ = new QPushButton(tr("Add"), group_);
    add_->setObjectName(QStringLiteral("addButton"));
    delete_ = new QPushButton(tr("Del"), group_);
    delete_->setObjectName(QStringLiteral("deleteButton"));
    delete_->setAccessibleName(tr("Delete"));
    fromCd_ = new QPushButton(tr("Get Music From CD"), group_);
    fromCd_->setObjectName(QStringLiteral("fromCdButton"));
    play_ = new QPushButton(app::LoadResString(kPlayText), group_);
    // No accessible name of its own: the button is named by its caption, which counts the
    // preview's time while it plays ("Stop[..]").
    play_->setObjectName(QStringLiteral("playButton"));
    List()->setParent(group_);
    List()->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(20, 0, 20, 0);
    buttons->setSpacing(2);
    for (QPushButton* b : {add_, delete_, fromCd_, play_}) buttons->addWidget(b);
    buttons->addStretch(1);
    auto* inner = new QHBoxLayout(group_);
    // The pane is 130 pixels high: tight margins leave the four buttons their full height.
    inner->setContentsMargins(8, 4, 8, 4);
    auto* listRow = new QVBoxLayout;
    listRow->setContentsMargins(8, 0, 0, 0);
    listRow->addWidget(List(), 1);
    inner->addLayout(listRow, 1);
    inner->addSpacing(4);
    inner->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(group_);
    setMinimumHeight(130);

    connect(add_, &QPushButton::clicked, this, &CDialogThemeMusic::OnAdd);
    connect(delete_, &QPushButton::clicked, this, &CDialogThemeMusic::OnDelete);
    connect(fromCd_, &QPushButton::clicked, this, &CDialogThemeMusic::OnGetMusicFromCD);
    connect(play_, &QPushButton::clicked, this, &CDialogThemeMusic::OnPlay);
    // The lambda drops the clicked item and column: OnPlay() works from the selected row.
    connect(List(), &QTreeWidget::itemDoubleClicked, this, [this] { OnPlay(); });
    previewTimer_.setInterval(kPreviewTimerMs);
    connect(&previewTimer_, &QTimer::timeout, this, &CDialogThemeMusic::OnPreviewTimer);
    // The pane is there from the start; New, Open and the theme container reload it later.
    LoadFromProject();
}

// The order matters. The stop event is set first, so that the thread can end and the join returns.
// The player is reset by hand because it is declared before the sink and the events: left to the
// members' own destruction, these would go while the thread still used them.
CDialogThemeMusic::~CDialogThemeMusic() {
    previewTimer_.stop();
    stop_.Set();
    player_.reset();  // joins its thread
}

// A running preview is stopped whatever is selected; only a start needs a selected row, and
// without one the user gets a message.
void CDialogThemeMusic::OnPlay() {
    if (playing_ || SelectedRow() >= 0) {
        if (playing_) {
            StopPreview();
        } else {
            StartPreview();
        }
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                    app::LoadResString(kSelectFirstText), QMessageBox::Ok, this);
    box.exec();
}

// Returns 0 and changes nothing when no row is selected, otherwise 1 once the player has been
// started.
int CDialogThemeMusic::StartPreview() {
    const int row = SelectedRow();
    if (row < 0) return 0;
    const std::string path = Paths()[static_cast<std::size_t>(row)];
    seconds_ = GetAudioFileDuration(path);
    started_.start();
    // The caption is set at once, as the timer's first tick comes only after 500 ms.
    play_->setText(QString::fromStdString(PreviewButtonText(0, seconds_)));
    previewTimer_.start();
    // One player serves all previews: it is made at the first one, and its list is emptied before
    // each new file.
    if (!player_) player_ = std::make_unique<CPlaylistPlayer>(output_);
    player_->RemoveAll();
    player_->AddFile(path);
    _PLAYLIST_PARAMS params;
    params.hStopEvent = &stop_;
    params.hDoneEvent = &done_;
    params.hWnd = sink_.get();
    params.bPlayOnce = 1;
    // Both events must be reset before Play(). stop_ is still set from the last StopPreview(), and
    // a done_ left set would make the next StopPreview() return without waiting for the thread.
    stop_.Reset();
    done_.Reset();
    player_->Play(params);
    playing_ = true;
    return 1;
}

void CDialogThemeMusic::StopPreview() {
    // The loop below handles events, so another click, a hide or WM_PLAYLIST_DONE can call this
    // method again before it ends; the inner call returns here and the outer one finishes the
    // work.
    if (stopping_) return;
    stopping_ = true;
    previewTimer_.stop();
    stop_.Set();
    // The player's thread ends soon after the stop; the window keeps working meanwhile.
    while (!done_.IsSet()) {
        // Handles waiting events for up to 20 ms, then waits up to 5 ms for the thread, so the
        // loop does not spin when the window is idle.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        done_.WaitFor(std::chrono::milliseconds(5));
    }
    play_->setText(app::LoadResString(kPlayText));
    // Cleared only after done_ was seen, so a click handled during the wait cannot start a second
    // preview.
    playing_ = false;
    stopping_ = false;
}

void CDialogThemeMusic::OnPreviewTimer() {
    // The time is measured from started_ and not counted in ticks, so a late tick still shows the
    // right time.
    play_->setText(QString::fromStdString(PreviewButtonText(started_.elapsed(), seconds_)));
}

bool CDialogThemeMusic::event(QEvent* event) {
    if (event->type() == app::WindowMessageEvent::EventType() &&
        static_cast<app::WindowMessageEvent*>(event)->Msg() == WM_PLAYLIST_DONE) {
        // When the user has already stopped the preview, playing_ is false and the message is just
        // swallowed.
        if (playing_) StopPreview();
        return true;
    }
    return CMusicListPage::event(event);
}

void CDialogThemeMusic::hideEvent(QHideEvent* event) {
    // A preview does not go on playing behind a hidden pane, where its Stop button could not be
    // reached.
    if (playing_) StopPreview();
    CMusicListPage::hideEvent(event);
}

void CDialogThemeMusic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPageColour);
    painter.setPen(QColor(0xb4, 0xbe, 0xcc));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height; taking 1 off
    // both keeps the right and bottom edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace steps
