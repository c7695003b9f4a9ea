/*
 * Plays one movie at a time from a chosen folder, in a stack that shows either the web view or a
 * label with the reason why nothing can play. The host calls SetFolder before LoadMovie, which has
 * SwfFolderAccess resolve the file and keeps it in movie_. Start then hands movie_ and the
 * variables to web_, and SetVariable uses the same state to start a running movie again. Built
 * without the web engine, the class keeps its interface, but IsAvailable is false.
 */
#include "widgets/swfview/SwfView.h"

#include "platform/AppFolder.h"
#include "widgets/swfview/SwfFolderAccess.h"
#include "widgets/swfview/WebEngineSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QStackedLayout>

#ifdef PICTAVO_HAVE_WEBENGINE
#include "widgets/swfview/SwfWebParts.h"

#include <QWebEngineUrlScheme>
#else
namespace app {
// The unique_ptr to this class can only be destroyed where the type is complete, so a build
// without the web engine needs this empty one.
class SwfWebParts {};
}  // namespace app
#endif

namespace app {

namespace {

// The scheme must be known before the application object exists; programs and tests that
// link the view get it registered while they load.
const bool schemeRegistered = [] {
    SwfView::RegisterUrlScheme();
    return true;
}();

}  // namespace

void SwfView::RegisterUrlScheme() {
#ifdef PICTAVO_HAVE_WEBENGINE
    // The function runs while the program loads and may be called again by hand; the flag makes
    // later calls do nothing.
    static bool done = false;
    if (done) return;
    done = true;
    PrepareWebEngineSandbox();
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
    // The web view shares its drawing context with the windows; Qt asks for this before the
    // application object exists.
    if (!QCoreApplication::instance()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
}

QString SwfView::PlayerFolder() {
    return QString::fromStdString(GetAppFolder()) + QStringLiteral("/ruffle");
}

QString SwfView::TraceFromConsole(const QString& message) {
    // The player's log lines: "%cINFO%c web/src/log_adapter.rs:NN%c text" and three CSS
    // strings, or the same already formatted; trace() output is INFO from the log adapter.
    static const QRegularExpression line(
        QStringLiteral("^(?:%c)?INFO(?:%c)?\\s+web/src/log_adapter\\.rs\\S*?(?:%c)?\\s(.*?)"
                       "(?: color: [^;]*; background: #444 color: gray; font-style: italic "
                       "color: inherit)?$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = line.match(message);
    if (!match.hasMatch()) return {};
    // From "%cINFO%c web/src/log_adapter.rs:12%c score 5" this returns "score 5"; the style text
    // at the end, if present, is left out.
    return match.captured(1);
}

SwfView::SwfView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(120, 90);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    reasonLabel_ = new QLabel(this);
    reasonLabel_->setObjectName(QStringLiteral("reason"));
    reasonLabel_->setAlignment(Qt::AlignCenter);
    reasonLabel_->setWordWrap(false);
    reasonLabel_->setStyleSheet(QStringLiteral("color: #5b6b7c; background: #eef2f6;"));
    stack_->addWidget(reasonLabel_);

    const QString player = PlayerFolder() + QStringLiteral("/ruffle.js");
#ifdef PICTAVO_HAVE_WEBENGINE
    if (!QFileInfo(player).isFile()) {
        ShowReason(
            QStringLiteral("The movie player is not installed (%1 is missing).").arg(player));
        return;
    }
    web_ = std::make_unique<SwfWebParts>(this);
    stack_->addWidget(web_->Widget());
    stack_->setCurrentWidget(web_->Widget());
#else
    ShowReason(QStringLiteral("This build has no web view to play movies in."));
#endif
}

SwfView::~SwfView() {
    web_.reset();  // the page goes before its profile
}

void SwfView::ShowReason(const QString& reason) {
    reason_ = reason;
    reasonLabel_->setText(reason);
    stack_->setCurrentWidget(reasonLabel_);
}

bool SwfView::IsAvailable() const {
    // Both tests count: a reason makes the view unavailable even when web_ exists.
    return reason_.isEmpty() && web_ != nullptr;
}

// A failed call keeps the previous folder. A successful one does not touch a playing movie; the
// new folder counts from the next LoadMovie.
bool SwfView::SetFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir()) {
        error_ = QStringLiteral("No such folder: %1").arg(folder);
        return false;
    }
    folder_ = info.canonicalFilePath();
    return true;
}

bool SwfView::LoadMovie(const QString& file) {
    if (!IsAvailable()) {
        error_ = reason_;
        return false;
    }
    if (folder_.isEmpty()) {
        error_ = QStringLiteral("The movie view has no folder.");
        return false;
    }
    const std::optional<QString> resolved = SwfFolderAccess::Resolve(folder_, file);
    if (!resolved) {
        error_ = QStringLiteral("The movie is not a file inside %1: %2").arg(folder_, file);
        return false;
    }
    // Both paths are canonical, so the result never climbs out with "..": "/data/album/swf/a.swf"
    // in "/data/album" becomes "swf/a.swf". A refused file returns earlier and leaves the current
    // movie as it was.
    movie_ = QDir(folder_).relativeFilePath(*resolved);
    error_.clear();
    Start();
    return true;
}

// Variables set before LoadMovie go along with its first start, which avoids a restart for each
// one. They stay set for later movies too.
void SwfView::SetVariable(const QString& name, const QString& value) {
    variables_[name] = value;
    if (!movie_.isEmpty() && IsAvailable()) Start();
}

void SwfView::Stop() {
    // With movie_ empty, a later SetVariable only stores its value and does not start the stopped
    // movie again.
    movie_.clear();
#ifdef PICTAVO_HAVE_WEBENGINE
    if (web_) web_->Stop();
#endif
}

void SwfView::Start() {
#ifdef PICTAVO_HAVE_WEBENGINE
    if (web_) web_->Play(movie_, variables_);
#endif
}

}  // namespace app
