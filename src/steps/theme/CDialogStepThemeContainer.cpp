#include "steps/theme/CDialogStepThemeContainer.h"

#include <QLabel>
#include <QPushButton>

#include "document/AlbumProject.h"
#include "steps/theme/CDialogStepTheme.h"
#include "steps/theme/ThemeMessages.h"
#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/StringTable.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

namespace steps {

namespace {

constexpr int kTiledBitmap = 346;
const app::_STRIP_BITMAP_IDS kStripBitmaps{24516, 24515, 24513, 24514};
const app::_STRIP_BUTTON_INFO kStripButtons[2] = {
    {1, 0, 0, 0, 156, 38, 24001},
    {1, 1, 158, 0, 169, 38, 24002},
};

// Calls `method` of the page registered as `key` when both exist; false otherwise.
bool CallPage(const char* key, const char* method) {
    QWidget* page = app::GetUIDataManager().LookupWindow(QString::fromLatin1(key));
    if (!page || page->metaObject()->indexOfMethod(QByteArray(method).append("()").constData()) < 0)
        return false;
    return QMetaObject::invokeMethod(page, method);
}

bool HasPage(const char* key) {
    return app::GetUIDataManager().LookupWindow(QString::fromLatin1(key)) != nullptr;
}

}  // namespace

CDialogStepThemeContainer::CDialogStepThemeContainer(CAlbumProject& project, QWidget* parent)
    : app::CPropertyPageBackground(parent), project_(project) {
    setObjectName(QStringLiteral("CDialogStepThemeContainer"));
    setAccessibleName(tr("Select slideshow theme and flash settings"));
    SetBackgroundColor(0xFAFAFA, false);
    SetBackgroundBitmap(kTiledBitmap, false);
    app::CUIDataManager& registry = app::GetUIDataManager();
    registry.RegisterWindow(QStringLiteral("CDialogStepThemeContainer"), this);
    app::AddResStrings({{24001, "Basic Theme [ Photos embedded into Flash ]"},
                        {24002, "Advanced Theme [ XML driven, external photos ]"}});

    classic_ = new CDialogStepTheme(project, this);
    template_ = app::CreateRegisteredPage(QStringLiteral("CDialogStepThemeNew"), this);
    if (!template_) {
        auto* placeholder = new QLabel(tr("The advanced theme page is not available."), this);
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setStyleSheet(QStringLiteral("color: #5b6b7c;"));
        template_ = placeholder;
    }
    template_->setObjectName(QStringLiteral("CDialogStepThemeNew"));
    registry.RegisterWindow(QStringLiteral("CDialogStepTheme"), classic_);
    registry.RegisterWindow(QStringLiteral("CDialogStepThemeNew"), template_);
    classic_->hide();
    template_->hide();

    strip_ = new app::CImageButtonStrip(this);
    strip_->setObjectName(QStringLiteral("themeStyleStrip"));
    strip_->setAccessibleName(tr("Theme style"));
    strip_->SetButtons(2, kStripButtons, kStripBitmaps);
    strip_->SetNotify(this, WM_THEMESTYLE_CLICK);
    strip_->CreateToolTips();
    strip_->setGeometry(kStripRect);

    // The same two choices as buttons, kept out of sight as the strip stands for them.
    oldStyle_ = new QPushButton(tr("Old Style Theme"), this);
    newStyle_ = new QPushButton(tr("New Style Theme"), this);
    oldStyle_->hide();
    newStyle_->hide();
    connect(oldStyle_, &QPushButton::clicked, this, [this] { SwitchStyle(0); });
    connect(newStyle_, &QPushButton::clicked, this, [this] { SwitchStyle(1); });

    ShowStyle(project_.GetThemeStyle());
}

void CDialogStepThemeContainer::MarkStrip(int style) {
    strip_->EnableAllButtons(false);
    strip_->DisableButton(style == 1 ? 1 : 0, true);
}

void CDialogStepThemeContainer::ShowStyle(int style) {
    if (style != 0 && style != 1) return;
    MarkStrip(style);
    classic_->setVisible(style == 0);
    template_->setVisible(style == 1);
}

void CDialogStepThemeContainer::ShowStylePage() {
    ShowStyle(project_.GetThemeStyle());
    // Both music pages show the loaded project's list.
    CallPage("CDialogStepThemeNewBkMusic", "LoadFromProject");
}

void CDialogStepThemeContainer::SyncMusicLists() {
    if (!HasPage("CDialogStepThemeNewBkMusic") || !HasPage("CDialogThemeMusic")) return;
    const int style = project_.GetThemeStyle();
    if (style == 1) {
        CallPage("CDialogStepThemeNewBkMusic", "SaveToProject");
        CallPage("CDialogThemeMusic", "LoadFromProject");
    } else if (style == 0) {
        CallPage("CDialogThemeMusic", "SaveToProject");
        CallPage("CDialogStepThemeNewBkMusic", "LoadFromProject");
    }
}

void CDialogStepThemeContainer::SyncOptions() {
    if (!HasPage("CDialogThemeOption") || !HasPage("CThemeTemplateManagerUIWnd")) return;
    const int style = project_.GetThemeStyle();
    if (style == 1) {
        CallPage("CThemeTemplateManagerUIWnd", "StoreProjectValues");
        CallPage("CDialogThemeOption", "LoadFromProject");
    } else if (style == 0) {
        CallPage("CDialogThemeOption", "SaveToProject");
        CallPage("CThemeTemplateManagerUIWnd", "LoadProjectValues");
    }
}

void CDialogStepThemeContainer::SwitchStyle(int style) {
    if (style != 0 && style != 1) return;
    SyncMusicLists();
    SyncOptions();
    ShowStyle(style);
    project_.SetThemeStyle(style);
}

bool CDialogStepThemeContainer::event(QEvent* e) {
    if (e->type() == app::WindowMessageEvent::EventType()) {
        const auto* m = static_cast<app::WindowMessageEvent*>(e);
        if (m->Msg() == WM_THEMESTYLE_CLICK) {
            if (m->WParam() == 0 || m->WParam() == 1) SwitchStyle(static_cast<int>(m->WParam()));
            return true;
        }
    }
    return app::CPropertyPageBackground::event(e);
}

void CDialogStepThemeContainer::resizeEvent(QResizeEvent*) {
    const QRect frame(0, kStripTop, width(), std::max(0, height() - kStripTop));
    classic_->setGeometry(frame);
    template_->setGeometry(frame);
}

void CDialogStepThemeContainer::showEvent(QShowEvent* event) {
    app::CPropertyPageBackground::showEvent(event);
    SendStepShowWindow(this, true);
}

void CDialogStepThemeContainer::hideEvent(QHideEvent* event) {
    app::CPropertyPageBackground::hideEvent(event);
    SendStepShowWindow(this, false);
}

}  // namespace steps
