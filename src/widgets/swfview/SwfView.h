#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QStackedLayout;

namespace app {

class SwfWebParts;

// Plays a Flash movie of one folder: the web build of the player in a web view that can read
// nothing but that folder and the player's own files. trace() lines of the movie arrive as
// traced(); variables set by the host reach the movie as its flashVars. When the web view is
// missing or cannot start, the view is an empty area with one line saying why.
class SwfView : public QWidget {
    Q_OBJECT
public:
    // The URL scheme the view serves its files on; registered before the application starts.
    static constexpr const char* kScheme = "pictavo-swf";
    // Registers the scheme; call before the QApplication exists (done at load time as well).
    static void RegisterUrlScheme();

    explicit SwfView(QWidget* parent = nullptr);
    ~SwfView() override;

    // The folder whose files the view may read; false when it is no folder.
    bool SetFolder(const QString& folder);
    const QString& Folder() const { return folder_; }
    // Plays a movie of the folder (a path relative to it, or absolute inside it). False, with
    // LastError(), when the view cannot play or the file is not inside the folder.
    bool LoadMovie(const QString& file);
    // A variable for the movie; a playing movie starts again with it.
    void SetVariable(const QString& name, const QString& value);
    void Stop();

    bool IsAvailable() const;
    // Why the view cannot play (empty while it can); also the line it shows.
    QString UnavailableReason() const { return reason_; }
    const QString& LastError() const { return error_; }
    // The player's folder in the program's data folder.
    static QString PlayerFolder();

    // The text of a trace line in one of the player's console messages, or a null string.
    static QString TraceFromConsole(const QString& message);

signals:
    void traced(const QString& line);
    void movieLoaded();
    void movieFailed(const QString& reason);

private:
    friend class SwfWebParts;
    void ShowReason(const QString& reason);
    void Start();

    QString folder_;
    QString movie_;  // relative to the folder
    QMap<QString, QString> variables_;
    QString reason_;
    QString error_;
    QStackedLayout* stack_ = nullptr;
    QLabel* reasonLabel_ = nullptr;
    std::unique_ptr<SwfWebParts> web_;
};

}  // namespace app
