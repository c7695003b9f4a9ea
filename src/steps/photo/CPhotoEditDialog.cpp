/*
 * Edits one photo on a reduced image and leaves the project alone until OK. The constructor reads
 * the stored rotation and edits into the controls; from then on a change to any control leads to
 * UpdatePreview(), which builds the picture anew from source_ and the values of Edits(). accept()
 * compares the result with what the project holds, stores it if it differs and posts the reply to
 * the owner. Cancel simply closes the dialog.
 */
#include "steps/photo/CPhotoEditDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTransform>
#include <QVBoxLayout>

#include <cmath>

#include "widgets/core/WindowMessage.h"
#include "document/AlbumProject.h"
#include "steps/photo/QtImage.h"

namespace steps {

namespace {
constexpr int kPreviewSize = 640;  // decode size of the preview
constexpr int kViewWidth = 480;
constexpr int kViewHeight = 360;
}  // namespace

CPhotoEditDialog::CPhotoEditDialog(CAlbumProject& project, int index, QWidget* owner,
                                   std::uint32_t replyMessage)
    : QDialog(owner), project_(project), index_(index), owner_(owner), reply_(replyMessage) {
    setObjectName(QStringLiteral("CPhotoEditDialog"));
    setWindowTitle(tr("Edit Photo"));
    const _PHOTO_LIST_NODE* node = project_.GetPhoto(index_);
    if (node) {
        angle_ = node->nRotateAngle;
        // The size settings must be in place before Load(), which decodes the photo.
        source_.Info().nThumbnailMode = 1;
        source_.Info().nThumbnailSize = kPreviewSize;
        source_.Load(std::string(image::NodeText(node->szPath)));
    }

    view_ = new QLabel(this);
    view_->setObjectName(QStringLiteral("preview"));
    view_->setFixedSize(kViewWidth, kViewHeight);
    view_->setAlignment(Qt::AlignCenter);
    view_->setStyleSheet(QStringLiteral("QLabel { background: #2b2f36; color: #c8ccd4; }"));

    auto* form = new QFormLayout;
    const char* cropNames[4] = {"Crop left (%)", "Crop top (%)", "Crop right (%)",
                                "Crop bottom (%)"};
    for (int i = 0; i < 4; ++i) {
        crop_[i] = new QSpinBox(this);
        // Each box is limited on its own, so opposite sides can overlap: left 60 and right 60 give
        // cropLeft 0.6 and cropRight 0.4. Edits() passes the values through Normalize() before
        // anyone uses them.
        crop_[i]->setRange(0, 99);
        form->addRow(tr(cropNames[i]), crop_[i]);
        connect(crop_[i], &QSpinBox::valueChanged, this, &CPhotoEditDialog::UpdatePreview);
    }
    brightness_ = new QSlider(Qt::Horizontal, this);
    contrast_ = new QSlider(Qt::Horizontal, this);
    for (QSlider* s : {brightness_, contrast_}) {
        // The range is set before the signal is connected, so a value shifted by the new range
        // cannot start a preview while the dialog is half built.
        s->setRange(image::kMinEditLevel, image::kMaxEditLevel);
        s->setMinimumWidth(160);
        connect(s, &QSlider::valueChanged, this, &CPhotoEditDialog::UpdatePreview);
    }
    form->addRow(tr("Brightness"), brightness_);
    form->addRow(tr("Contrast"), contrast_);

    auto* rotateRow = new QHBoxLayout;
    auto* left = new QPushButton(tr("Rotate Left"), this);
    auto* right = new QPushButton(tr("Rotate Right"), this);
    auto* reset = new QPushButton(tr("Reset"), this);
    rotateRow->addWidget(left);
    rotateRow->addWidget(right);
    rotateRow->addWidget(reset);
    connect(left, &QPushButton::clicked, this, &CPhotoEditDialog::RotateCounterclockwise);
    connect(right, &QPushButton::clicked, this, &CPhotoEditDialog::RotateClockwise);
    connect(reset, &QPushButton::clicked, this, &CPhotoEditDialog::Reset);

    auto* side = new QVBoxLayout;
    side->addLayout(form);
    side->addLayout(rotateRow);
    side->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPhotoEditDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPhotoEditDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(view_, 0, 0);
    grid->addLayout(side, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);

    image::PhotoEdits edits;
    // Without an imaging list the controls start from the default edits.
    if (CImageObj* obj = project_.GetImageObj()) obj->GetPhotoEdits(index_, &edits);
    // This comes last because it sets every control and then draws into view_.
    LoadControls(edits);
}

void CPhotoEditDialog::LoadControls(const image::PhotoEdits& e) {
    // Each setter below may emit valueChanged. The flag makes UpdatePreview() ignore those, so the
    // preview is drawn once at the end and not from a mix of old and new values.
    loading_ = true;
    // Crop edges are stored as fractions measured from the left and top, while the boxes show the
    // percentage cut off each side: cropRight 0.85 shows as 15. Rounding is needed because 0.29 *
    // 100 falls just under 29 and would be cut to 28.
    crop_[0]->setValue(static_cast<int>(std::lround(e.cropLeft * 100)));
    crop_[1]->setValue(static_cast<int>(std::lround(e.cropTop * 100)));
    crop_[2]->setValue(static_cast<int>(std::lround((1.0 - e.cropRight) * 100)));
    crop_[3]->setValue(static_cast<int>(std::lround((1.0 - e.cropBottom) * 100)));
    brightness_->setValue(e.brightness);
    contrast_->setValue(e.contrast);
    loading_ = false;
    UpdatePreview();
}

image::PhotoEdits CPhotoEditDialog::Edits() const {
    image::PhotoEdits e;
    e.cropLeft = crop_[0]->value() / 100.0;
    e.cropTop = crop_[1]->value() / 100.0;
    // Reverses LoadControls(): 15 percent off the right puts the edge at 0.85.
    e.cropRight = 1.0 - crop_[2]->value() / 100.0;
    e.cropBottom = 1.0 - crop_[3]->value() / 100.0;
    e.brightness = brightness_->value();
    e.contrast = contrast_->value();
    e.Normalize();
    return e;
}

void CPhotoEditDialog::RotateClockwise() {
    // Wraps within 0 to 270: 180 becomes 270, and 270 becomes 0.
    angle_ = angle_ >= 270 ? 0 : angle_ + 90;
    UpdatePreview();
}

void CPhotoEditDialog::RotateCounterclockwise() {
    // The opposite turn wraps from 0 to 270.
    angle_ = angle_ <= 0 ? 270 : angle_ - 90;
    UpdatePreview();
}

void CPhotoEditDialog::Reset() {
    const _PHOTO_LIST_NODE* node = project_.GetPhoto(index_);
    // The rotation returns to the value stored in the project, whereas crop, brightness and
    // contrast return to their defaults and not to the stored edits. Nothing is written until OK.
    angle_ = node ? node->nRotateAngle : 0;
    LoadControls(image::PhotoEdits{});
}

void CPhotoEditDialog::UpdatePreview() {
    if (loading_) return;
    if (!source_.IsValid()) {
        preview_ = QImage();
        view_->setText(tr("This photo cannot be shown."));
        return;
    }
    // The same steps as the slide rendering: crop, brightness and contrast, then rotation.
    image::Image work = source_;
    // Each redraw begins from source_ and not from the last preview, so successive slider moves do
    // not add up.
    const image::PhotoEdits edits = Edits();
    image::ApplyCrop(work, edits);
    image::ApplyBrightnessContrast(work, edits.brightness, edits.contrast);
    work.Rotate(angle_);
    preview_ = ToQImage(work);
    // Only the label's picture is scaled, and preview_ keeps its size. A 480 by 640 portrait is
    // shown at 270 by 360 in the 480 by 360 view.
    view_->setPixmap(QPixmap::fromImage(
        preview_.scaled(view_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void CPhotoEditDialog::accept() {
    // The record is looked up again here, not kept from the constructor. If it or the imaging list
    // is missing, nothing is stored and the dialog still closes as accepted.
    _PHOTO_LIST_NODE* node = project_.GetPhoto(index_);
    CImageObj* obj = project_.GetImageObj();
    if (node && obj) {
        image::PhotoEdits before;
        obj->GetPhotoEdits(index_, &before);
        const image::PhotoEdits after = Edits();
        // An OK without a change neither marks the project modified nor sends the reply.
        if (!(before == after) || node->nRotateAngle != angle_) {
            obj->SetPhotoEdits(index_, after);
            node->nRotateAngle = angle_;
            node->bBackgroundChanged = 1;
            project_.SetModified(1);
            if (owner_) {
                // The event is queued, so the owner handles it after accept() has stored
                // everything. Qt's queue takes ownership, which is why it is allocated with new.
                QCoreApplication::postEvent(
                    owner_,
                    new app::WindowMessageEvent(reply_, static_cast<std::uintptr_t>(index_), 0));
            }
        }
    }
    QDialog::accept();
}

int ShowProcessDialog(CAlbumProject& project, int index, QWidget* owner,
                      std::uint32_t replyMessage) {
    // 0 equals QDialog::Rejected, so callers treat a bad index like a cancelled dialog.
    if (!project.GetPhoto(index)) return 0;
    CPhotoEditDialog dialog(project, index, owner, replyMessage);
    return dialog.exec();
}

}  // namespace steps
