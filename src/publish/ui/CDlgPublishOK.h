#pragma once

#include <QWidget>

#include <functional>
#include <string>

class CAlbumProject;
class QLabel;
class QListWidget;
class QPushButton;

namespace app {
class CProblemList;
}

namespace publishui {

// The completion page of the publish hosts: view the show, open its folder, or go on to an
// upload. A show made with problems (a part left out) says so and lists them.
class CDlgPublishOK : public QWidget {
    Q_OBJECT
public:
    // Shows a movie (a file in a folder) in the movie view; tests record it.
    using MovieViewer =
        std::function<void(QWidget* owner, const QString& folder, const QString& file)>;
    // Hands a page or folder to the desktop; false with a reason when it could not.
    using Launcher = std::function<bool(const std::string& target, std::string* error)>;

    explicit CDlgPublishOK(CAlbumProject& project, QWidget* parent = nullptr);

    // The folder that holds the show: the output folder (classic) or the album folder.
    std::string ShowFolder() const;
    // The page of a template show inside its folder.
    std::string TemplatePagePath() const;
    // The show's page: the template show's, or the classic show's in the output folder.
    std::string ShowPagePath() const;

    // What the run left out or could not do; empty for a show made whole.
    void SetProblems(const QStringList& problems);
    QString HeadlineText() const;
    QListWidget* ProblemList() const;
    // The line that says the show plays in the program's own viewer; hidden until it does.
    QLabel* ViewerNote() const { return viewerNote_; }

    QPushButton* ViewButton() const { return view_; }
    QPushButton* OpenFolderButton() const { return openFolder_; }
    QPushButton* UploadButton() const { return upload_; }

    MovieViewer showMovie;
    Launcher launcher;

public slots:
    void OnOpenOutputFolder();
    void OnViewSlideShow();
    void OnUpload();

private:
    // False, with the reason in `error`, when the desktop could not open the target.
    bool Launch(const std::string& target, std::string* error);
    void LaunchOrWarn(const std::string& target);

    CAlbumProject& project_;
    app::CProblemList* problems_ = nullptr;
    QPushButton* view_ = nullptr;
    QPushButton* openFolder_ = nullptr;
    QPushButton* upload_ = nullptr;
    QLabel* viewerNote_ = nullptr;
};

}  // namespace publishui
