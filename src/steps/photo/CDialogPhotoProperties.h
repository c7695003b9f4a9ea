#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "image/PhotoListNode.h"

class CAlbumProject;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace steps {

class CDlgEditor;

// Title, description and link of the photo selected in the timeline; copies the link to the
// selected photos or to all of them. Each change of an edit stores all three texts into the
// bound photo and marks the project modified.
class CDialogPhotoProperties : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTitleLimit = 100;
    static constexpr int kDescriptionLimit = 1000;
    static constexpr int kUrlLimit = 255;

    // Opens a checked link; by default the desktop's browser through the launcher.
    using LinkOpener = std::function<bool(const std::string&)>;

    explicit CDialogPhotoProperties(CAlbumProject& project, QWidget* parent = nullptr);

    void SetLinkOpener(LinkOpener opener) { openLink_ = std::move(opener); }

    // Binds the page to a photo, or to none (title and description then stay as they were,
    // disabled).
    void SetPhoto(_PHOTO_LIST_NODE* node);
    _PHOTO_LIST_NODE* Photo() const { return node_; }
    void SetEditor(CDlgEditor* editor);

    QLineEdit* TitleEdit() const { return title_; }
    QPlainTextEdit* DescriptionEdit() const { return description_; }
    QLineEdit* LinkEdit() const { return link_; }
    QPushButton* CheckButton() const { return check_; }
    QPushButton* ApplySelectedButton() const { return applySelected_; }
    QPushButton* ApplyAllButton() const { return applyAll_; }

private:
    void StoreEdits();
    void CheckValid();

    CAlbumProject& project_;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QLineEdit* link_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* applySelected_ = nullptr;
    QPushButton* applyAll_ = nullptr;
    _PHOTO_LIST_NODE* node_ = nullptr;
    QPointer<CDlgEditor> editor_;
    LinkOpener openLink_;
    bool loading_ = false;
};

}  // namespace steps
