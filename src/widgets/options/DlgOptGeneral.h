#pragma once

#include <QWidget>

#include <functional>
#include <string>

class CAlbumProject;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace app {

// The General page of the Options dialog: default photo link and its target, title and music
// options, the output and temporary folders, version check, service page, JPEG quality.
class CDlgOptGeneral : public QWidget {
    Q_OBJECT
public:
    static constexpr int kQualityMin = 50;
    static constexpr int kQualityMax = 100;
    static constexpr int kQualityFallback = 85;

    // Opens a typed link; by default the desktop's browser through the launcher.
    using LinkOpener = std::function<bool(const std::string&)>;

    CDlgOptGeneral(CAlbumProject& project, QWidget* parent = nullptr);

    void SetLinkOpener(LinkOpener opener) { openLink = std::move(opener); }
    // Brings the page into view before a refused value is told (the dialog shows its page).
    std::function<void()> onRefusing;

    // Whether the page's values can be stored: false, after telling the user why and putting
    // the cursor in the edit, for an output or temporary folder that is empty or relative.
    bool CheckValues();
    // Stores the page's values into the project (the dialog's OK).
    void Apply();

    void OnCheck();
    void OnBrowseOutput();
    void OnBrowseTemp();

private:
    // Reads the quality text; a non-integer keeps the value read at initialisation and a
    // value outside the range is kept here but told to the user.
    void ReadQuality();
    void BrowseInto(QLineEdit* edit, void (CAlbumProject::*store)(const std::string&));
    bool CheckFolder(QLineEdit* edit, const QString& what);

    CAlbumProject& project;
    LinkOpener openLink;
    int nJpegQuality = kQualityFallback;

    QLineEdit* editUrl;
    QPushButton* buttonCheck;
    QComboBox* comboTarget;
    QCheckBox* checkTitle;
    QCheckBox* checkTruncate;
    QLineEdit* editOutput;
    QPushButton* buttonBrowseOutput;
    QLineEdit* editTemp;
    QPushButton* buttonBrowseTemp;
    QCheckBox* checkNewVersion;
    QCheckBox* checkOpenService;
    QLineEdit* editQuality;
};

}  // namespace app
