/*
 * Plays a movie folder inside an embedded web page and reports back to the owning view.
 * SwfWebParts builds a profile, a page and a web view, then loads the index page through the
 * view's own URL scheme. SwfSchemeHandler answers that scheme's requests, while SwfRequestGuard
 * blocks requests that would leave it. Play and Stop become JavaScript calls, held back until the
 * page has loaded. News travels the other way as console lines, which SwfPage turns into signals
 * of the view.
 */
#include "widgets/swfview/SwfWebParts.h"

#include "widgets/swfview/SwfFolderAccess.h"
#include "widgets/swfview/SwfView.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineView>

namespace app {

namespace {

// The start URL, the scheme handler and the request guard all use this host, so the page's own
// requests pass only while the three agree.
const char* const kHost = "view";

// The suffix is lower-cased first, so "RUFFLE.WASM" also gives application/wasm. The listed types
// do not depend on the system's MIME database; other files are looked up there by name alone,
// without reading their content.
QByteArray MimeOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("js")) return "text/javascript";
    if (suffix == QLatin1String("wasm")) return "application/wasm";
    if (suffix == QLatin1String("swf")) return "application/x-shockwave-flash";
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) return "text/html";
    if (suffix == QLatin1String("xml")) return "text/xml";
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

}  // namespace

// ---- Scheme handler

SwfSchemeHandler::SwfSchemeHandler(SwfView* view) : QWebEngineUrlSchemeHandler(view), view_(view) {}

// Play and Stop call startMovie and stopMovie by name, and SwfPage matches the text "PLAYER LOAD
// FAILED: ", so these must change together. The fetch replacement and the player's settings stand
// before the ruffle.js script tag because that script must find both in place when it runs. The
// raw string ends at the first closing parenthesis followed by a double quote, so the page text
// must not contain that pair.
QByteArray SwfSchemeHandler::PageHtml() {
    return QByteArrayLiteral(R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>movie</title>
<style>html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:#eef2f6}
#stage,#player{width:100%;height:100%;display:block}</style>
<script>
// This web view's fetch() does not take the view's own URL scheme; the player fetches its
// WebAssembly and the movie through it, so same-origin requests go through XMLHttpRequest.
(function() {
  const nativeFetch = window.fetch.bind(window);
  window.fetch = function(resource, init) {
    const url = new URL(resource instanceof Request ? resource.url : String(resource), location.href);
    const method = (init && init.method) || (resource instanceof Request ? resource.method : 'GET');
    if (url.origin !== location.origin || method.toUpperCase() !== 'GET') return nativeFetch(resource, init);
    return new Promise((resolve, reject) => {
      const xhr = new XMLHttpRequest();
      xhr.open('GET', url.href);
      xhr.responseType = 'arraybuffer';
      xhr.onload = () => {
        if (xhr.status !== 0 && xhr.status !== 200) { reject(new TypeError('Failed to fetch')); return; }
        const type = xhr.getResponseHeader('Content-Type') || 'application/octet-stream';
        const response = new Response(xhr.response, { status: 200, headers: { 'Content-Type': type } });
        Object.defineProperty(response, 'url', { value: url.href });
        resolve(response);
      };
      xhr.onerror = () => reject(new TypeError('Failed to fetch'));
      xhr.send();
    });
  };
})();
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  publicPath: '/player/', polyfills: false, autoplay: 'on', unmuteOverlay: 'hidden',
  splashScreen: false, letterbox: 'on', logLevel: 'info', warnOnUnsupportedContent: false,
  contextMenu: 'off', showSwfDownload: false, openUrlMode: 'deny', allowNetworking: 'all',
  backgroundColor: '#eef2f6',
};
</script>
<script src="/player/ruffle.js"></script>
</head><body><div id="stage"></div>
<script>
function stopMovie() {
  const player = document.getElementById('player');
  if (player) player.remove();
}
function startMovie(url, parameters) {
  stopMovie();
  const player = window.RufflePlayer.newest().createPlayer();
  player.id = 'player';
  document.getElementById('stage').appendChild(player);
  // Files the movie loads by a relative name lie beside it, as in a stand-alone player.
  const base = url.substring(0, url.lastIndexOf('/') + 1);
  player.load({ url, parameters, base }).catch((e) => console.error('PLAYER LOAD FAILED: ' + e));
}
</script></body></html>
)");
}

// Each path through here ends in one reply or one failure. Host and method are checked before the
// path is looked at.
void SwfSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (url.host() != QLatin1String(kHost) || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // Play percent-encodes the movie's name, so the path is decoded before it is matched with a
    // file: "/movie/a%20b.swf" becomes "/movie/a b.swf".
    const QString path = url.path(QUrl::FullyDecoded);
    if (path == QLatin1String("/") || path == QLatin1String("/index.html")) {
        // The job reads from the buffer after this function has returned; as the job's child, the
        // buffer lives as long as the job does.
        auto* buffer = new QBuffer(job);
        buffer->setData(PageHtml());
        job->reply("text/html", buffer);
        return;
    }
    std::optional<QString> file;
    // The prefix lengths are cut off, 8 for "/player/" and 7 for "/movie/", so "/player/ruffle.js"
    // is resolved as "ruffle.js" in the player's folder. An unknown prefix, or a movie request
    // while no folder is set, leaves the file unset and is denied below.
    if (path.startsWith(QLatin1String("/player/"))) {
        file = SwfFolderAccess::Resolve(SwfView::PlayerFolder(), path.mid(8));
    } else if (path.startsWith(QLatin1String("/movie/")) && !view_->Folder().isEmpty()) {
        file = SwfFolderAccess::Resolve(view_->Folder(), path.mid(7));
    }
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    auto* device = new QFile(*file, job);
    // A path that resolves but cannot be opened is reported as not found, which tells it apart
    // from a denied one.
    if (!device->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(MimeOf(*file), device);
}

// A request that is not blocked here goes on as usual. The scheme alone is not enough: the view's
// scheme with another host is blocked too. Data and blob URLs have no such host, so they are
// admitted by scheme.
void SwfRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QString scheme = info.requestUrl().scheme();
    const bool own = scheme == QLatin1String(SwfView::kScheme) &&
                     info.requestUrl().host() == QLatin1String(kHost);
    if (!own && scheme != QLatin1String("data") && scheme != QLatin1String("blob")) {
        info.block(true);
    }
}

// ---- Page

SwfPage::SwfPage(QWebEngineProfile* profile, SwfView* view)
    : QWebEnginePage(profile, view), view_(view) {}

void SwfPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel /*level*/,
                                       const QString& message, int /*line*/,
                                       const QString& /*source*/) {
    // Traces are tested first, so a movie that traces the words "Loaded SWF" does not count as
    // loaded. The test is for null, not for empty, so an empty trace is still passed on.
    const QString trace = SwfView::TraceFromConsole(message);
    if (!trace.isNull()) {
        emit view_->traced(trace);
        return;
    }
    if (message.contains(QLatin1String("Loaded SWF"))) {
        emit view_->movieLoaded();
    } else if (message.startsWith(QLatin1String("PLAYER LOAD FAILED: "))) {
        // The prefix is 20 characters long with its final space; only the reason behind it is
        // passed on.
        emit view_->movieFailed(message.mid(20));
    }
}

// ---- Web parts

SwfWebParts::SwfWebParts(SwfView* view) : view_(view) {
    profile_ = new QWebEngineProfile(view);  // off the record: nothing is kept on disk
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // The handler and the guard are installed before the page loads, since the very first request
    // already needs them.
    profile_->installUrlSchemeHandler(SwfView::kScheme, new SwfSchemeHandler(view));
    profile_->setUrlRequestInterceptor(new SwfRequestGuard(profile_));

    page_ = new SwfPage(profile_, view);
    QWebEngineSettings* settings = page_->settings();
    // Movies are started by a script, with no click in the page, so playback must not wait for
    // one.
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // The same colour as #eef2f6 in the page's style and player settings, so the background does
    // not change when the page appears.
    page_->setBackgroundColor(QColor(0xEE, 0xF2, 0xF6));

    web_ = new QWebEngineView(view);
    web_->setObjectName(QStringLiteral("web"));
    web_->setContextMenuPolicy(Qt::NoContextMenu);
    web_->setPage(page_);

    // A script that came in during loading runs once here and is then cleared, so a later load
    // does not repeat it.
    QObject::connect(page_, &QWebEnginePage::loadFinished, view, [this](bool ok) {
        if (!ok) {
            view_->ShowReason(QStringLiteral("The movie view could not start its page."));
            return;
        }
        ready_ = true;
        if (!pending_.isEmpty()) {
            page_->runJavaScript(pending_);
            pending_.clear();
        }
    });
    QObject::connect(
        page_, &QWebEnginePage::renderProcessTerminated, view,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
            if (status == QWebEnginePage::NormalTerminationStatus) return;
            // From now on scripts are kept in pending_ instead of being sent to a page whose
            // process has ended.
            ready_ = false;
            view_->ShowReason(QStringLiteral("The movie view stopped (exit code %1).").arg(code));
        });
    QUrl start;
    start.setScheme(QString::fromLatin1(SwfView::kScheme));
    start.setHost(QString::fromLatin1(kHost));
    start.setPath(QStringLiteral("/index.html"));
    // Loading starts after both signals are connected, so neither can be missed.
    page_->load(start);
}

SwfWebParts::~SwfWebParts() {
    // The page must go before its profile, as Qt WebEngine requires. All three are also children
    // of the view, so this has to run before the view deletes its children.
    delete web_;
    delete page_;
    delete profile_;
}

QWidget* SwfWebParts::Widget() const {
    return web_;
}

// Only the latest script is kept: Play followed by Stop before the page is ready leaves just the
// stop. That is enough, because startMovie itself removes the previous player.
void SwfWebParts::RunWhenReady(const QString& script) {
    if (ready_) {
        page_->runJavaScript(script);
    } else {
        pending_ = script;
    }
}

// The movie is a path relative to the view's folder. Setting it as a decoded URL path encodes
// characters such as '?' and '#', which would otherwise cut the name short. The arguments travel
// as JSON, so quotes and backslashes in the variables stay inside their strings.
void SwfWebParts::Play(const QString& movie, const QMap<QString, QString>& variables) {
    QJsonObject parameters;
    for (auto it = variables.begin(); it != variables.end(); ++it)
        parameters[it.key()] = it.value();
    QUrl url;
    url.setPath(QStringLiteral("/movie/") + movie);
    const QString args = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)},
                                  {QStringLiteral("parameters"), parameters}})
            .toJson(QJsonDocument::Compact));
    RunWhenReady(QStringLiteral("(function(a){startMovie(a.url, a.parameters);})(%1);").arg(args));
}

// Harmless when nothing plays, since stopMovie first looks for a player.
void SwfWebParts::Stop() {
    RunWhenReady(QStringLiteral("stopMovie();"));
}

}  // namespace app
