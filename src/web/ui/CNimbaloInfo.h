#pragma once

#include <QWidget>

#include "widgets/core/UploadPages.h"

#include <string>

class CAlbumProject;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace webui {

// The album information page of the publish hosts: the title, description, tags and privacy
// that go with an upload.
class CNimbaloInfo : public QWidget, public app::IUploadInfoPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 245;

    explicit CNimbaloInfo(CAlbumProject& project, QWidget* parent = nullptr);

    // Moves the members into the controls, or (save) the controls into the members.
    void DoDataExchange(bool save);
    // The project's album information into the page.
    void OnInitDialog();
    // The page into the project.
    void OnApply();
    // Applies; always 1.
    int CheckAndApply() override;

    QLineEdit* TitleEdit() const { return title_; }
    QPlainTextEdit* DescriptionEdit() const { return description_; }
    QLineEdit* TagsEdit() const { return tags_; }
    QRadioButton* PublicRadio() const { return public_; }
    QRadioButton* PrivateRadio() const { return private_; }

    std::string m_strDescription;
    std::string m_strTitle;
    std::string m_strTags;
    int m_nPrivacy = -1;

private:
    CAlbumProject& project_;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QLineEdit* tags_ = nullptr;
    QRadioButton* public_ = nullptr;
    QRadioButton* private_ = nullptr;
};

}  // namespace webui
