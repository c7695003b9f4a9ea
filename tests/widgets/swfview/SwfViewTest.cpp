/*
 * Exercises the movie view in three steps: plain checks of console line parsing and path
 * resolution, a view that finds no player, and fixture tests that compile a small clip and play it
 * in a real view. The playing tests connect to the signals, set the folder, load the movie, and
 * then run the event loop until traces arrive or the view reports why it is unavailable.
 * ExpectHonestReason judges that second outcome, which passes only in sanitizer builds.
 */
#include "widgets/swfview/SwfFolderAccess.h"
#include "widgets/swfview/SwfView.h"

#include "../../support/ScopedTemp.h"

#include <QLabel>
#include <QProcess>
#ifdef PICTAVO_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineView>
#endif
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#ifdef PICTAVO_SANITIZED
// The system's web engine library frees some of its own objects with a mismatched size; the
// sanitizer sees that inside the library, not in this code. Only that check is relaxed, for
// this binary only.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
// The web engine keeps objects of its own (and of the font library it loads) until the
// process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
#endif

namespace {

using app::SwfFolderAccess;
using app::SwfView;

// Creates the parent folders first, since an ofstream does not. The temporary stream is closed at
// the end of its statement, so the file is complete when the function returns.
void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(SwfViewTest, TraceLinesAreTakenFromThePlayersLogAdapterOnly) {
    // The styles for the three %c markers of a log line reach the view glued to the end of the
    // text, so the expected traces are the message without this tail.
    const QString css = QStringLiteral(
        " color: #4af; background: #444 color: gray; font-style: italic color: inherit");
    struct Case {
        QString message;
        QString trace;  // null: no trace
    };
    const Case cases[] = {
        {QStringLiteral("%cINFO%c web/src/log_adapter.rs:45%c hello view") + css,
         QStringLiteral("hello view")},
        {QStringLiteral("INFO web/src/log_adapter.rs:45 two words"), QStringLiteral("two words")},
        {QStringLiteral("%cINFO%c web/src/log_adapter.rs:45%c line one\nline two") + css,
         QStringLiteral("line one\nline two")},
        {QStringLiteral("%cWARN%c core/src/avm1/activation.rs:10%c oops") + css, QString()},
        {QStringLiteral("%cINFO%c core/src/player.rs:99%c Loaded SWF") + css, QString()},
        {QStringLiteral("plain console text"), QString()},
    };
    for (const Case& c : cases) {
        const QString got = SwfView::TraceFromConsole(c.message);
        // QString's == treats null and empty as equal, so "no trace" has to be compared through
        // isNull().
        EXPECT_EQ(got.isNull(), c.trace.isNull()) << c.message.toStdString();
        if (!c.trace.isNull()) {
            EXPECT_EQ(got, c.trace) << c.message.toStdString();
        }
    }
}

// Resolution must judge where a path really ends up, not how it is spelled: "sub/../a.swf" is
// served, while a link inside the folder that points outside is not. Folders, missing files and
// the empty path resolve to nothing.
TEST(SwfViewTest, OnlyFilesInsideTheFolderResolve) {
    testsupport::ScopedTempFolder temp("swfaccess");
    const std::string folder = temp / "movies";
    WriteFile(folder + "/a.swf", "x");
    WriteFile(folder + "/sub/b.swf", "x");
    WriteFile(temp / "outside.swf", "x");
    // "movies2" begins with "movies", so a prefix comparison without the closing slash would
    // wrongly accept this file.
    WriteFile(temp / "movies2/c.swf", "x");
    std::filesystem::create_symlink(temp / "outside.swf", folder + "/link.swf");
    std::filesystem::create_symlink(folder + "/a.swf", folder + "/inner-link.swf");
    const QString root = QString::fromStdString(folder);
    struct Case {
        std::string path;
        bool served;
    };
    const Case cases[] = {
        {"a.swf", true},
        {"sub/b.swf", true},
        {folder + "/sub/../a.swf", true},
        {"inner-link.swf", true},
        {"../outside.swf", false},
        {temp / "outside.swf", false},
        {"../movies2/c.swf", false},
        {"link.swf", false},
        {"missing.swf", false},
        {"sub", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const auto resolved = SwfFolderAccess::Resolve(root, QString::fromStdString(c.path));
        EXPECT_EQ(resolved.has_value(), c.served) << c.path;
        if (resolved) {
            // The root is made canonical because the resolved path is expected in that form, and a
            // temporary folder may itself lie behind a symbolic link.
            EXPECT_TRUE(
                resolved->startsWith(QFileInfo(root).canonicalFilePath() + QLatin1Char('/')));
        }
    }
}

TEST(SwfViewTest, WithoutThePlayerTheViewSaysWhyInOneLine) {
    testsupport::ScopedTempFolder empty("noplayer");
    testsupport::ScopedEnv env;
    // Has to be set before the view is constructed, as the test expects it to be unavailable from
    // the start.
    env.Set("PICTAVO_APP_FOLDER", empty.Path());
    SwfView view;
    view.resize(300, 200);
    view.show();
    EXPECT_FALSE(view.IsAvailable());
    const QString reason = view.UnavailableReason();
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(reason.contains(QLatin1Char('\n')));
    auto* label = view.findChild<QLabel*>(QStringLiteral("reason"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), reason);
    // Choosing a folder works without a player; only loading fails, and it repeats the same reason
    // as its error.
    ASSERT_TRUE(view.SetFolder(QString::fromStdString(empty.Path())));
    EXPECT_FALSE(view.LoadMovie(QStringLiteral("any.swf")));
    EXPECT_EQ(view.LastError(), reason);
}

// Waits until `done` holds or the view gave up with its reason.
bool WaitForPlayOrReason(SwfView& view, const std::function<bool()>& done) {
    // Returns true in both cases, and false only after 90 seconds, so callers must look at
    // UnavailableReason() before they rely on the traces.
    return QTest::qWaitFor([&] { return done() || !view.UnavailableReason().isEmpty(); }, 90000);
}

// The view could not start its browser: only allowed beside the sanitizer, and then the
// view must show its reason.
void ExpectHonestReason(SwfView& view) {
    const QString reason = view.UnavailableReason();
    auto* label = view.findChild<QLabel*>(QStringLiteral("reason"));
    // A fatal assertion leaves only this helper, so the callers return by themselves afterwards.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), reason);
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(reason.contains(QLatin1Char('\n')));
#ifndef PICTAVO_SANITIZED
    ADD_FAILURE() << "the movie view could not play: " << reason.toStdString();
#endif
}

// Compiles a fresh clip for each test. A skip or a failed assertion in SetUp keeps the test body
// from running, so the bodies can count on clip.swf being there.
class SwfViewPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef PICTAVO_CLIPC
        GTEST_SKIP() << "pictavo-clipc is not built";
#else
        folder_ = temp_ / "movies";
        std::filesystem::create_directories(folder_);
        // The first line shows that the movie runs at all, the second that a variable set on the
        // view arrives in _root.
        WriteFile(temp_ / "clip.as",
                  "trace(\"hello from the view\");\n"
                  "trace(\"greeting=\" + _root.greeting);\n");
        QProcess clipc;
        clipc.start(QStringLiteral(PICTAVO_CLIPC),
                    {QStringLiteral("-o"), QString::fromStdString(folder_ + "/clip.swf"),
                     QString::fromStdString(temp_ / "clip.as")});
        // False when the compiler could not be started as well as when it exceeds the 60 seconds;
        // the exit code means something only after this.
        ASSERT_TRUE(clipc.waitForFinished(60000));
        ASSERT_EQ(clipc.exitCode(), 0) << clipc.readAllStandardError().toStdString();
        // Lies beside the movie folder, not in it. It is only ever meant to be refused, so the
        // signature is content enough.
        WriteFile(temp_ / "outside.swf", "FWS");
#endif
    }

    testsupport::ScopedTempFolder temp_{"swfview"};
    std::string folder_;
};

TEST_F(SwfViewPlayTest, PlaysACompiledMovieAndDeliversItsTraceLinesWithFlashVars) {
    SwfView view;
    view.resize(320, 240);
    view.show();
    QStringList traces;
    // Connected before the movie is loaded, so that the first trace cannot be missed.
    QObject::connect(&view, &SwfView::traced, [&traces](const QString& line) { traces << line; });
    ASSERT_TRUE(view.SetFolder(QString::fromStdString(folder_)));
    view.SetVariable(QStringLiteral("greeting"), QStringLiteral("bonjour"));
    const bool started = view.LoadMovie(QStringLiteral("clip.swf"));
    if (!started) {
        ExpectHonestReason(view);
        return;
    }
    // The result is not needed: a timeout shows up in the count of traces below.
    WaitForPlayOrReason(view, [&] { return traces.size() >= 2; });
    if (!view.UnavailableReason().isEmpty()) {
        ExpectHonestReason(view);
        return;
    }
    ASSERT_GE(traces.size(), 2) << traces.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(traces[0], QStringLiteral("hello from the view"));
    EXPECT_EQ(traces[1], QStringLiteral("greeting=bonjour"));

    // A variable set while playing starts the movie again with it.
    traces.clear();
    // The old traces are cleared first, so two new lines can only come from a second run; the
    // second of them must carry the new value.
    view.SetVariable(QStringLiteral("greeting"), QStringLiteral("hallo"));
    WaitForPlayOrReason(view, [&] { return traces.size() >= 2; });
    ASSERT_GE(traces.size(), 2);
    EXPECT_EQ(traces[1], QStringLiteral("greeting=hallo"));

#ifdef PICTAVO_HAVE_WEBENGINE
    // The page itself reads nothing outside the folder, however the path is written.
    WriteFile(temp_ / "secret.txt", "secret");
    // The address of this link looks like one inside the folder, so only following it reveals the
    // file outside.
    std::filesystem::create_symlink(temp_ / "secret.txt", folder_ + "/escape.txt");
    auto* web = view.findChild<QWebEngineView*>(QStringLiteral("web"));
    ASSERT_NE(web, nullptr);
    struct Case {
        const char* url;
        const char* expected;
    };
    // Escapes hide the step upwards: "..%2fsecret.txt" becomes "../secret.txt" once decoded. The
    // first case must be readable, otherwise "denied" everywhere would prove nothing.
    for (const Case& c :
         {Case{"/movie/clip.swf", "read"}, Case{"/movie/%2e%2e/secret.txt", "denied"},
          Case{"/movie/..%2fsecret.txt", "denied"}, Case{"/movie/escape.txt", "denied"},
          Case{"/player/..%2f..%2f..%2fetc/passwd", "denied"},
          Case{"http://127.0.0.1:9/", "denied"}}) {
        QString answer;
        // The request is synchronous, so the script can return its verdict directly. Status 0
        // counts as success because schemes other than HTTP may report no status; an exception
        // counts as denied.
        web->page()->runJavaScript(
            QStringLiteral("(function(){try{const x=new XMLHttpRequest();x.open('GET','%1',false);"
                           "x.send();return (x.status===0||x.status===200)&&x.responseText.length>0"
                           "?'read':'denied';}catch(e){return 'denied';}})()")
                .arg(QString::fromUtf8(c.url)),
            [&answer](const QVariant& v) { answer = v.toString(); });
        // The script's result arrives later through the event loop. Both verdicts are non-empty,
        // so an empty answer means it is still pending.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answer.isEmpty(); }, 10000)) << c.url;
        EXPECT_EQ(answer, QString::fromUtf8(c.expected)) << c.url;
    }
#endif
}

TEST_F(SwfViewPlayTest, RefusesAMovieOutsideItsFolder) {
    SwfView view;
    ASSERT_TRUE(view.SetFolder(QString::fromStdString(folder_)));
    std::filesystem::create_symlink(temp_ / "outside.swf", folder_ + "/escape.swf");
    bool anyPlayed = false;
    QObject::connect(&view, &SwfView::movieLoaded, [&anyPlayed] { anyPlayed = true; });
    for (const std::string& path : {temp_ / "outside.swf", std::string("../outside.swf"),
                                    std::string("escape.swf"), std::string("nothing.swf")}) {
        EXPECT_FALSE(view.LoadMovie(QString::fromStdString(path))) << path;
        EXPECT_FALSE(view.LastError().isEmpty());
        // A view without a working browser reports that as its error instead, so the wording is
        // checked only when it is available.
        if (view.IsAvailable()) {
            EXPECT_TRUE(view.LastError().contains(QStringLiteral("not a file inside"))) << path;
        }
    }
    EXPECT_FALSE(view.SetFolder(QString::fromStdString(temp_ / "no such folder")));
    // A refused folder leaves the earlier one in force.
    EXPECT_EQ(view.Folder(), QFileInfo(QString::fromStdString(folder_)).canonicalFilePath());
    // Runs the event loop briefly, so that a late movieLoaded would still be noticed.
    QTest::qWait(200);
    EXPECT_FALSE(anyPlayed);
}

#ifdef PICTAVO_HAVE_WEBENGINE
TEST_F(SwfViewPlayTest, AViewWhoseBrowserStopsSaysWhyInItsPlaceAndTheProgramGoesOn) {
    SwfView view;
    view.resize(320, 240);
    view.show();
    QStringList traces;
    QObject::connect(&view, &SwfView::traced, [&traces](const QString& line) { traces << line; });
    ASSERT_TRUE(view.SetFolder(QString::fromStdString(folder_)));
    if (!view.LoadMovie(QStringLiteral("clip.swf"))) {
        ExpectHonestReason(view);
        return;
    }
    WaitForPlayOrReason(view, [&] { return !traces.isEmpty(); });
    if (!view.UnavailableReason().isEmpty()) {
        ExpectHonestReason(view);
        return;
    }
    auto* web = view.findChild<QWebEngineView*>(QStringLiteral("web"));
    ASSERT_NE(web, nullptr);
    const qint64 renderer = web->page()->renderProcessPid();
    // Must hold before the kill: a pid of 0 would send the signal to the test's own process group.
    ASSERT_GT(renderer, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(renderer), SIGKILL), 0);

    // The view learns of the lost process only through the event loop, so the reason has to be
    // waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.UnavailableReason().isEmpty(); }, 30000));
    const QString reason = view.UnavailableReason();
    EXPECT_FALSE(reason.contains(QLatin1Char('\n')));
    auto* label = view.findChild<QLabel*>(QStringLiteral("reason"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), reason);
    // The view plays nothing more and says why; this process, the program, goes on.
    EXPECT_FALSE(view.LoadMovie(QStringLiteral("clip.swf")));
    EXPECT_EQ(view.LastError(), reason);
}
#endif

}  // namespace
