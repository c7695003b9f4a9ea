/*
 * Hosts the two theme style pages in one area and switches between them, with the project as the
 * go-between for values they share. A strip click arrives as a window message in event(), which
 * calls SwitchStyle; that stores the side being left, loads the other, changes the visible page
 * and records the new style. The project's style tells the sync methods which side is being left,
 * so it has to change last. Other pages are found by name in the registry and may be absent, in
 * which case their sync is skipped.
 */
#include "steps/theme/CDialogStepThemeContainer.h"

#include <QLabel>
#include <QPushButton>

#include "document/AlbumProject.h"
#include "steps/theme/CDialogStepTheme.h"
#include "steps/theme/CDialogThemeOption.h"
#include "steps/theme/ThemeMessages.h"
#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/core/MessageBoxHook.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/StringTable.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

namespace steps {

namespace {

constexpr int kTiledBitmap = 346;
const app::_STRIP_BITMAP_IDS kStripBitmaps{24516, 24515, 24513, 24514};
// The entries stand in style order, 0 classic and 1 template, the same numbers MarkStrip and
// SwitchStyle use. Ids 24001 and 24002 match the strings the constructor adds.
const app::_STRIP_BUTTON_INFO kStripButtons[2] = {
    {1, 0, 0, 0, 156, 38, 24001},
    {1, 1, 158, 0, 169, 38, 24002},
};

// The pages of the two styles that hold the same values.
app::IProjectPage* Page(const char* key) {
    return app::GetUIDataManager().LookupProjectPage(QString::fromLatin1(key));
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
    // A label takes the page's place so that template_ is never null after construction; hiding,
    // showing and resizing rely on that.
    if (!template_) {
        auto* placeholder = new QLabel(tr("The advanced theme page is not available."), this);
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setStyleSheet(QStringLiteral("color: #5b6b7c;"));
        template_ = placeholder;
    }
    template_->setObjectName(QStringLiteral("CDialogStepThemeNew"));
    registry.RegisterWindow(QStringLiteral("CDialogStepTheme"), classic_);
    registry.RegisterWindow(QStringLiteral("CDialogStepThemeNew"), template_);
    // Both pages start hidden because ShowStyle ignores a project style other than 0 or 1; neither
    // page would then show.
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

// Marks the current style on the strip. The call for all buttons comes first, as it would
// otherwise undo the one for the single button.
void CDialogStepThemeContainer::MarkStrip(int style) {
    strip_->EnableAllButtons(false);
    strip_->DisableButton(style == 1 ? 1 : 0, true);
}

// Changes only the view; nothing is stored, and an unknown style leaves the strip and pages as
// they are.
void CDialogStepThemeContainer::ShowStyle(int style) {
    if (style != 0 && style != 1) return;
    MarkStrip(style);
    classic_->setVisible(style == 0);
    template_->setVisible(style == 1);
}

// Follows the project's style without the store and load that SwitchStyle does, so unsaved fields
// stay unsaved.
void CDialogStepThemeContainer::ShowStylePage() {
    ShowStyle(project_.GetThemeStyle());
}

// With a partner missing (the template page is not there) the other style keeps nothing to
// bring in step.
void CDialogStepThemeContainer::SyncMusicLists() {
    app::IProjectPage* modern = Page("CDialogStepThemeNewBkMusic");
    app::IProjectPage* classic = Page("CDialogThemeMusic");
    if (!modern || !classic) return;
    // The direction comes from the project's style, not from a parameter: 1 stores the template
    // side and reloads the classic one, 0 does the reverse.
    const int style = project_.GetThemeStyle();
    // A music list refuses nothing.
    if (style == 1) {
        (void)modern->StorePageToProject();
        classic->LoadPageFromProject();
    } else if (style == 0) {
        (void)classic->StorePageToProject();
        modern->LoadPageFromProject();
    }
}

app::PageStore CDialogStepThemeContainer::SyncOptions() {
    auto* options =
        app::GetUIDataManager().Lookup<CDialogThemeOption>(QStringLiteral("CDialogThemeOption"));
    app::IProjectPage* values = Page("CThemeTemplateManagerUIWnd");
    // A missing partner counts as stored, so it does not block the switch.
    if (!options || !values) return app::PageStore::Stored();
    const int style = project_.GetThemeStyle();
    if (style == 1) {
        const app::PageStore stored = values->StorePageToProject();
        // Returning before the load keeps the other side from being filled after a refusal.
        if (stored.refused) return stored;
        options->LoadFromProject();
    } else if (style == 0) {
        const app::PageStore stored = options->SaveToProject();
        if (stored.refused) return stored;
        values->LoadPageFromProject();
    }
    return app::PageStore::Stored();
}

void CDialogStepThemeContainer::SwitchStyle(int style) {
    if (style != 0 && style != 1) return;
    // A value the page left behind refuses stays in view with its reason: the other style
    // would show the project's old one.
    if (const app::PageStore stored = SyncOptions(); stored.refused) {
        app::ShowMessageBox(this, QMessageBox::Warning, QStringLiteral("Pictavo Professional"),
                            stored.reason);
        return;
    }
    SyncMusicLists();
    ShowStyle(style);
    // Both syncs read the style from the project, so it is written after them. In a switch from 0
    // to 1, writing 1 earlier would make SyncOptions store the template page's old values and
    // reload them over the user's classic edits.
    project_.SetThemeStyle(style);
}

bool CDialogStepThemeContainer::event(QEvent* e) {
    if (e->type() == app::WindowMessageEvent::EventType()) {
        const auto* m = static_cast<app::WindowMessageEvent*>(e);
        if (m->Msg() == WM_THEMESTYLE_CLICK) {
            // The full value is tested before the cast to int. A click with another value does
            // nothing but still counts as handled.
            if (m->WParam() == 0 || m->WParam() == 1) SwitchStyle(static_cast<int>(m->WParam()));
            return true;
        }
    }
    return app::CPropertyPageBackground::event(e);
}

void CDialogStepThemeContainer::resizeEvent(QResizeEvent*) {
    // The hidden page is sized too, so a switch needs no new layout. At 800 x 600 both get 800 x
    // 560 from y = 40; a height below 40 gives 0, not a negative number.
    const QRect frame(0, kStripTop, width(), std::max(0, height() - kStripTop));
    classic_->setGeometry(frame);
    template_->setGeometry(frame);
}

// The label used when the template page is absent does not implement the interface, so the cast
// gives null and the call is skipped.
void CDialogStepThemeContainer::MarkPhotosPending() {
    // The photos may have changed meanwhile: the next template preview writes its slides anew.
    if (auto* copies = dynamic_cast<app::IPhotoCopies*>(template_)) copies->SetPhotosPending(1);
}

void CDialogStepThemeContainer::showEvent(QShowEvent* event) {
    app::CPropertyPageBackground::showEvent(event);
    // The photos are marked before the message goes out, so its receivers already find the mark
    // set. The message also reaches the windows of the style page that is not visible.
    MarkPhotosPending();
    SendStepShowWindow(this, true);
}

void CDialogStepThemeContainer::hideEvent(QHideEvent* event) {
    app::CPropertyPageBackground::hideEvent(event);
    MarkPhotosPending();
    SendStepShowWindow(this, false);
}

}  // namespace steps
