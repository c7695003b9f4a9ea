#include "app/OrbaliaDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/PanelWorkspace.h"
#include "app/PictavoApp.h"
#include "app/ProjectPages.h"
#include "app/ShellIds.h"
#include "app/ShellPrompts.h"
#include "app/SplashWnd.h"
#include "document/AlbumProject.h"
#include "publish/ui/CDlgOutputOption.h"
#include "publish/ui/CDlgPublish.h"
#include "steps/photo/CDialogStepPhoto.h"
#include "steps/photo/CDlgEditor.h"
#include "steps/photo/CPhotoEditDialog.h"
#include "steps/photo/PhotoMessages.h"
#include "steps/theme/CDialogStepThemeContainer.h"
#include "web/ui/StartupVersionCheck.h"
#include "widgets/controls/BufferedPaintDC.h"
#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/controls/StatusLabel.h"
#include "widgets/core/ColorConvert.h"
#include "widgets/core/Palette.h"
#include "widgets/core/Skin.h"
#include "widgets/core/StringTable.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

namespace app {

namespace {

constexpr int kHeaderHeight = 67;
constexpr int kMarginLeft = 15;
constexpr int kMarginRight = 14;
constexpr int kGapBelow = 14;
constexpr int kStatusHeight = 34;
constexpr QPoint kStepBarPos(174, 8);
constexpr QSize kStepBarSize(529, 47);

const _STRIP_BUTTON_INFO kStepButtons[] = {
    {1, kStepPhoto, 0, 0, 178, 47, 57486},
    {1, kStepTheme, 178, 0, 170, 47, 57487},
    {1, kStepPublish, 346, 0, 178, 47, 57488},
};
const _STRIP_BITMAP_IDS kStepBitmaps = {325, 327, 322, 326};

void AddStepTexts() {
    AddResStrings({{57486, "Step 1 : Organize and edit photos"},
                   {57487, "Step 2 : Select slideshow theme and flash settings"},
                   {57488, "Step 3 : Build slideshow, upload or burn disc"}});
}

}  // namespace

// The area below the menu: paints the skin around the workspace.
class COrbaliaDialog::Client : public QWidget {
public:
    explicit Client(QWidget* parent) : QWidget(parent), skin_(LoadSkinPixmap(kSkinId)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QPointer<QWidget> workspace;

protected:
    void paintEvent(QPaintEvent* event) override {
        CBufferedPaintDC dc(this, event->rect());
        QPainter& p = dc.painter();
        if (workspace && workspace->isVisible()) {
            p.setClipRegion(QRegion(rect()) - workspace->geometry());
        }
        p.fillRect(rect(), ToQColor(palette::kSkinFill));
        if (skin_.isNull()) {
            return;
        }
        const int W = width();
        const int H = height();
        // Eight pieces around the centre; the centre column and row are stretched.
        struct Piece {
            QRect dst;
            QRect src;
        };
        const Piece pieces[] = {
            {{0, 0, 400, 300}, {0, 0, 400, 300}},
            {{400, 0, W - 1015, 300}, {400, 0, 1, 300}},
            {{W - 615, 0, 615, 300}, {400, 0, 615, 300}},
            {{0, 300, 400, H - 694}, {0, 300, 400, 1}},
            {{W - 615, 300, 615, H - 694}, {400, 300, 615, 1}},
            {{0, H - 394, 400, 394}, {0, 300, 400, 394}},
            {{400, H - 394, W - 1015, 394}, {400, 300, 1, 394}},
            {{W - 615, H - 394, 615, 394}, {400, 300, 615, 394}},
        };
        for (const auto& piece : pieces) {
            if (piece.dst.width() <= 0 || piece.dst.height() <= 0) {
                continue;
            }
            // Rows below the picture's last row keep the fill colour.
            QRect src = piece.src.intersected(skin_.rect());
            QRect dst = piece.dst;
            if (src.height() < piece.src.height() && piece.src.height() == piece.dst.height()) {
                dst.setHeight(src.height());
            }
            p.drawPixmap(dst, skin_, src);
        }
    }

private:
    QPixmap skin_;
};

COrbaliaDialog::COrbaliaDialog(CPictavoApp& app, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      app_(app),
      prompts_(app.Prompts()) {
    setObjectName(QStringLiteral("COrbaliaDialog"));
    setWindowTitle(QStringLiteral("Pictavo Professional v4.02"));
    if (const QPixmap icon = LoadSkinPixmap(kIconId); !icon.isNull()) {
        setWindowIcon(QIcon(icon));
    }
    GetUIDataManager().RegisterWindow(QStringLiteral("COrbaliaDialog"), this);
    GetAlbumProject().NewProject();
    AddStepTexts();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    layout->setMenuBar(menuBar_);
    BuildMenu();

    client_ = new Client(this);
    layout->addWidget(client_);
    auto* rows = new QVBoxLayout(client_);
    rows->setContentsMargins(0, kHeaderHeight, 0, 0);
    rows->setSpacing(0);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(kMarginLeft, 0, kMarginRight, 0);
    workspace_ = new CPanelWorkspace(client_);
    client_->workspace = workspace_;
    middle->addWidget(workspace_);
    rows->addLayout(middle, 1);
    // The status label takes the gap below the workspace too: its text sits 40 pixels above
    // the window's bottom edge.
    statusLabel_ = new CStatusLabel(client_);
    statusLabel_->setObjectName(QStringLiteral("CStatusLabel"));
    statusLabel_->setFixedHeight(kGapBelow + kStatusHeight);
    rows->addWidget(statusLabel_);

    stepBar_ = new CImageButtonStrip(client_);
    stepBar_->setObjectName(QStringLiteral("StepBar"));
    stepBar_->SetButtons(3, kStepButtons, kStepBitmaps);
    stepBar_->SetNotify(this, WM_STEPBAR_CLICK);
    stepBar_->CreateToolTips();
    stepBar_->setGeometry(QRect(kStepBarPos, kStepBarSize));
    stepBar_->raise();

    // The photo step's editor asks this window to open the editing dialog, and its photo count
    // goes to the status line.
    if (auto* editor = GetUIDataManager().Lookup<steps::CDlgEditor>("CDlgEditor")) {
        editor->SetEditPhotoTarget(this);
        // The title taken from the photos' folder (and the output names it renamed) shows on
        // the pages at once, so none of them writes the old title back.
        connect(editor, &steps::CDlgEditor::projectTitleChanged, this, [this] {
            if (const QStringList missing = LoadPages(TitlePageKeys()); !missing.isEmpty()) {
                ReportMissingPages(missing);
            }
        });
    }
    if (auto* photo = qobject_cast<steps::CDialogStepPhoto*>(workspace_->Page(StepPage::Photo))) {
        connect(photo, &steps::CDialogStepPhoto::statusTextChanged, this,
                &COrbaliaDialog::SetStatusText);
    }

    setMinimumSize(kMinWidth, kMinHeight);
    setSizeGripEnabled(false);
    // The pages have just shown the new project: nothing to store yet.
    MarkStep(kStepPhoto);
    workspace_->ShowPhotoStep();

    // Pages below the shell (Publish Now!) have every page store through this window.
    GetUIDataManager().SetPageStore([this] { return StorePagesToProject(); });
    // Leaving the program ends an edit in progress in the template property window (not while
    // the pages wait to show a project just loaded: their edit belongs to the one before).
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive && !reloadPending_) {
                    EndPageEdits();
                }
            });
    SetStatusText(tr("Please click the add button to get started."));
}

COrbaliaDialog::~COrbaliaDialog() {
    GetUIDataManager().SetPageStore(nullptr);
}

void COrbaliaDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!splashShown_) {
        splashShown_ = true;
        ShowSplash(this);
        if (GetAlbumProject().bCheckNewVersion) {
            versionCheck_ = std::make_unique<webui::CStartupVersionCheck>(this);
            versionCheck_->Start();
        }
    }
}

void COrbaliaDialog::MarkStep(int id) {
    stepBar_->EnableAllButtons(false);
    stepBar_->DisableButton(id, true);
    currentStep_ = id;
}

int COrbaliaDialog::CurrentStepId() const {
    return currentStep_;
}

bool COrbaliaDialog::LeaveStep(int next) {
    if (!StorePagesToProject()) {
        return false;
    }
    // Leaving the theme step, the other style's music page takes the list just stored, so
    // both show the same music.
    if (!reloadPending_ && currentStep_ == kStepTheme && next != kStepTheme) {
        if (auto* container = GetUIDataManager().Lookup<steps::CDialogStepThemeContainer>(
                QStringLiteral("CDialogStepThemeContainer"))) {
            container->SyncMusicLists();
        }
    }
    return true;
}

bool COrbaliaDialog::ShowPhotoStep() {
    if (!LeaveStep(kStepPhoto)) {
        return false;
    }
    MarkStep(kStepPhoto);
    workspace_->ShowPhotoStep();
    return true;
}

void COrbaliaDialog::ShowThemeStep() {
    if (!LeaveStep(kStepTheme)) {
        return;
    }
    MarkStep(kStepTheme);
    workspace_->ShowThemeStep();
}

void COrbaliaDialog::ShowPublishStep() {
    if (!LeaveStep(kStepPublish)) {
        return;
    }
    auto* output =
        GetUIDataManager().Lookup<publishui::CDlgOutputOption>(QStringLiteral("CDlgOutputOption"));
    if (output == nullptr && IsRealStepPage(StepPage::Publish)) {
        ReportMissingPages({QStringLiteral("CDlgOutputOption")});
        return;
    }
    if (output != nullptr) {
        output->ShowOutputType();
    }
    MarkStep(kStepPublish);
    workspace_->ShowPublishStep();
}

void COrbaliaDialog::SetStatusText(const QString& text) {
    statusLabel_->SetText(text);
    // The shadowed text is drawn on the skin: repaint the skin around it.
    const QRect r = statusLabel_->geometry().adjusted(-10, -20, 10, 20);
    client_->update(r);
}

QString COrbaliaDialog::StatusText() const {
    return statusLabel_->GetText();
}

void COrbaliaDialog::ReportMissingPages(const QStringList& keys) {
    qWarning("pages missing from the window registry: %s", qPrintable(keys.join(u", ")));
    prompts_.Tell(this, QStringLiteral("Unexpected error with CUIDataManager!"),
                  QStringLiteral("Pictavo Professional"), QMessageBox::Warning);
}

bool COrbaliaDialog::StorePagesToProject() {
    // Pages that still show the project before the one just made or opened store nothing.
    if (reloadPending_) {
        return true;
    }
    const PagesStored stored = StorePages(GetAlbumProject().GetThemeStyle());
    if (!stored.missing.isEmpty()) {
        ReportMissingPages(stored.missing);
    } else if (!stored.refusedPage.isEmpty()) {
        ShowRefusal(stored.refusedPage, stored.reason);
    }
    return stored.Complete();
}

void COrbaliaDialog::ShowRefusal(const QString& page, const QString& reason) {
    // The page that holds the value comes into view, then its reason is told.
    if (page == QStringLiteral("CDlgPublish")) {
        if (currentStep_ != kStepPublish) {
            MarkStep(kStepPublish);
            workspace_->ShowPublishStep();
        }
    } else if (currentStep_ != kStepTheme) {
        MarkStep(kStepTheme);
        workspace_->ShowThemeStep();
    }
    if (auto* container = GetUIDataManager().Lookup<steps::CDialogStepThemeContainer>(
            QStringLiteral("CDialogStepThemeContainer"))) {
        container->ShowStylePage();
    }
    prompts_.Tell(this, reason, QStringLiteral("Pictavo Professional"), QMessageBox::Warning);
}

void COrbaliaDialog::PostReload() {
    // Posted after the template library's own notice, so the template pages have been rebuilt
    // for the new project when the other pages show it.
    reloadPending_ = true;
    QCoreApplication::postEvent(this, new WindowMessageEvent(WM_REFRESH_PAGES, 0, 0));
}

void COrbaliaDialog::ReloadPages() {
    reloadPending_ = false;
    if (auto* editor = GetUIDataManager().Lookup<steps::CDlgEditor>("CDlgEditor")) {
        editor->RebuildList();
    }
    QStringList missing = LoadPages();
    if (auto* container = GetUIDataManager().Lookup<steps::CDialogStepThemeContainer>(
            QStringLiteral("CDialogStepThemeContainer"))) {
        container->ShowStylePage();
    } else if (IsRealStepPage(StepPage::Theme)) {
        missing << QStringLiteral("CDialogStepThemeContainer");
    }
    if (!missing.isEmpty()) {
        ReportMissingPages(missing);
    }
}

void COrbaliaDialog::OnWindowMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t) {
    switch (msg) {
        case WM_STEPBAR_CLICK:
            if (wParam == kStepPhoto) {
                ShowPhotoStep();
            } else if (wParam == kStepTheme) {
                ShowThemeStep();
            } else if (wParam == kStepPublish) {
                ShowPublishStep();
            }
            break;
        case WM_REFRESH_PAGES:
            ReloadPages();
            break;
        case WM_EDIT_PHOTO:
            // The editing dialog reports its changes to the editor.
            if (auto* editor = GetUIDataManager().Lookup<steps::CDlgEditor>("CDlgEditor")) {
                steps::ShowProcessDialog(GetAlbumProject(), static_cast<int>(wParam), editor,
                                         steps::WM_PHOTO_EDITED);
            }
            break;
        case WM_BURN_START:
            if (auto* publish = GetUIDataManager().Lookup<publishui::CDlgPublish>(
                    QStringLiteral("CDlgPublish"))) {
                publish->PublishToDisc(reinterpret_cast<void*>(wParam));
            } else {
                ReportMissingPages({QStringLiteral("CDlgPublish")});
            }
            break;
        default:
            // The start-up version check shows nothing.
            if (versionCheck_) {
                versionCheck_->OnMessage(msg);
            }
            break;
    }
}

bool COrbaliaDialog::event(QEvent* e) {
    if (e->type() == WindowMessageEvent::EventType()) {
        auto* m = static_cast<WindowMessageEvent*>(e);
        OnWindowMessage(m->Msg(), m->WParam(), m->LParam());
        return true;
    }
    return QDialog::event(e);
}

void COrbaliaDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void COrbaliaDialog::accept() {}

void COrbaliaDialog::reject() {}

void COrbaliaDialog::closeEvent(QCloseEvent* event) {
    if (!ConfirmExit()) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::done(QDialog::Rejected);
}

}  // namespace app
