/*
 * Shows five playback settings of the album project as checkboxes and writes them back on request.
 * The constructor reads each setting once into its box; from then on the boxes alone hold the
 * user's choice, until Apply copies all five into the project. A page that is dropped without
 * Apply therefore changes nothing in the project.
 */
#include "widgets/options/DlgOptFlashControl.h"

#include "document/AlbumProject.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace app {

CDlgOptFlashControl::CDlgOptFlashControl(CAlbumProject& project_, QWidget* parent)
    : QWidget(parent), project(project_) {
    auto make = [this](const char* name, const char* text, int value) {
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(QString::fromUtf8(name));
        // Any non-zero setting shows as checked, while Apply writes only 1 or 0, so a stored 2
        // comes back as 1.
        box->setChecked(value != 0);
        return box;
    };
    checkAutoPlay = make("autoPlay", "Auto Play at Begin", project.GetAutoPlay());
    checkAutoRepeat = make("autoRepeat", "Auto Repeat at End", project.GetAutoRepeat());
    checkShowControl =
        make("showControlButton", "Show Control Button", project.GetShowControlButton());
    checkEnableUrl = make("enableUrl", "Enable URL on Photo", project.GetEnableURL());
    checkContinue = make("continueAfterClick", "Continue playing after clicking",
                         project.GetContinueAfterClick());

    auto* group = new QGroupBox(QStringLiteral("Movie player"), this);
    auto* inner = new QVBoxLayout(group);
    inner->setSpacing(10);
    for (QCheckBox* box :
         {checkAutoPlay, checkAutoRepeat, checkShowControl, checkEnableUrl, checkContinue}) {
        // The boxes were created as children of the page; the group takes them over, and deleting
        // the page deletes them through it.
        box->setParent(group);
        inner->addWidget(box);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    layout->addStretch(1);
}

void CDlgOptFlashControl::Apply() {
    project.SetAutoPlay(checkAutoPlay->isChecked() ? 1 : 0);
    project.SetAutoRepeat(checkAutoRepeat->isChecked() ? 1 : 0);
    project.SetShowControlButton(checkShowControl->isChecked() ? 1 : 0);
    project.SetEnableURL(checkEnableUrl->isChecked() ? 1 : 0);
    project.SetContinueAfterClick(checkContinue->isChecked() ? 1 : 0);
}

}  // namespace app
