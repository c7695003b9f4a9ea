#pragma once

#include <QMap>
#include <QString>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;
class QWebEngineView;

namespace app {

class SwfView;

// Serves the view's page, the player's files and the files of the view's folder; nothing else.
class SwfSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit SwfSchemeHandler(SwfView* view);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

    static QByteArray PageHtml();

private:
    SwfView* view_;
};

// Keeps the page off the network: only the view's own scheme and inline data load.
class SwfRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

// Hands the player's console lines to the view.
class SwfPage : public QWebEnginePage {
    Q_OBJECT
public:
    SwfPage(QWebEngineProfile* profile, SwfView* view);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;

private:
    SwfView* view_;
};

// The web parts of one view: its own private profile, the page and the web view.
class SwfWebParts {
public:
    explicit SwfWebParts(SwfView* view);
    ~SwfWebParts();
    SwfWebParts(const SwfWebParts&) = delete;
    SwfWebParts& operator=(const SwfWebParts&) = delete;

    QWidget* Widget() const;
    void Play(const QString& movie, const QMap<QString, QString>& variables);
    void Stop();

private:
    void RunWhenReady(const QString& script);

    SwfView* view_;
    QWebEngineProfile* profile_ = nullptr;
    SwfPage* page_ = nullptr;
    QWebEngineView* web_ = nullptr;
    bool ready_ = false;
    QString pending_;
};

}  // namespace app
