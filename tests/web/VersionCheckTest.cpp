/*
 * Drives the version check against servers run by the test itself and looks at what reaches the
 * message sink set as CNewVersionTarget. A check downloads the ini file, saves it, compares
 * version and build, and posts one message; an error's text waits in a slot beside it until
 * TakeErrorText fetches it. Some tests call the thread procedure directly and can look at the
 * result as soon as it returns. Others start a CNewVersionCheck and then stop or destroy it, so
 * they must wait for its thread with Join or WaitForBackgroundJoins before they judge that nothing
 * was posted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "FakeService.h"
#include "platform/AtomicFile.h"
#include "platform/BackgroundJoin.h"
#include "platform/RegistryStore.h"
#include "platform/SpecialFolders.h"
#include "tests/support/ScopedTemp.h"
#include "web/VersionCheck.h"
#include "web/WebSettings.h"

namespace {

// Members are destroyed in reverse order, so the sink and the service go before the environment
// and the temporary folder they were used with.
class VersionCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before Settings(), because VersionFilePath() is expected to lead into this
        // folder and not into the real user's data.
        env.Set("XDG_DATA_HOME", temp / "data");
        web::CNewVersionTarget::Set(&target);
    }
    // The slot holds a pointer to a member of this fixture, so it must be emptied before the
    // fixture goes.
    void TearDown() override { web::CNewVersionTarget::Clear(&target); }

    web::VersionCheckSettings Settings() {
        web::VersionCheckSettings settings;
        settings.url = web::VersionFileAddress(service.Url());
        settings.savePath = web::VersionFilePath();
        // One second is short enough for the delayed answer in ErrorsArePostedWithTheirReason to
        // count as a stall.
        settings.download.stallTimeout = std::chrono::seconds(1);
        return settings;
    }

    testsupport::ScopedTempFolder temp{"web-version"};
    testsupport::ScopedEnv env;
    webtest::FakeService service;
    platform::RecordingMessageSink target;
};

// Version decides first and build only breaks a tie: 402 with build 1799 is current and 1800 is
// newer, while 403 is newer even with build 0. The last case shows that a version in another
// section is ignored, that spaces around the equals sign are accepted and that a missing build
// reads as 0.
TEST_F(VersionCheckTest, VerdictFollowsVersionAndBuild) {
    struct Case {
        const char* file;
        std::uint32_t message;
        int version;
        int build;
    } cases[] = {
        {"[Gerneral]\nversion=402\nbuild=1799\n", web::WM_NEWVERSION_CURRENT, 402, 1799},
        {"[Gerneral]\nversion=402\nbuild=1800\n", web::WM_NEWVERSION_AVAILABLE, 402, 1800},
        {"[Gerneral]\r\nversion=403\r\nbuild=0\r\n", web::WM_NEWVERSION_AVAILABLE, 403, 0},
        {"; comment\n[Other]\nversion=999\n[Gerneral]\nversion = 401\n", web::WM_NEWVERSION_CURRENT,
         401, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        target.Clear();
        service.SetVersionFile(200, c.file);
        // Runs on the test's own thread, so the message is already recorded when the call returns.
        EXPECT_EQ(web::CheckNewVersionThreadProc(Settings()), 0);
        const auto messages = target.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].msg, c.message);
        // wParam carries the version and lParam the build, as read from the file and not as
        // compared.
        EXPECT_EQ(messages[0].wParam, static_cast<std::uintptr_t>(c.version));
        EXPECT_EQ(messages[0].lParam, c.build);
    }
    // The file went to the user's data folder.
    std::string saved;
    ASSERT_TRUE(platform::ReadWholeFile(temp / "data/Pictavo Professional/version.ini", saved));
    // The rounds save to the same path, so only the last case's text is left, byte for byte.
    EXPECT_EQ(saved, cases[3].file);
}

TEST_F(VersionCheckTest, TextsOfTheVerdicts) {
    // The version number is shown in hundredths, so 402 becomes 4.02, while the build is printed
    // as it is.
    EXPECT_EQ(web::FormatNewVersionText(402, 1800),
              "A new version is available.\nVersion:4.02\nBuild:1800\nPlease download it by "
              "clicking the following link and upgrade.");
    EXPECT_NE(web::FormatNewVersionText(403, 0).find("Version:4.03\nBuild:0\n"), std::string::npos);
    EXPECT_EQ(web::CurrentVersionText(),
              "\n\nCongratulations! You are currently running the latest version.");
    EXPECT_EQ(web::FormatCheckingText(),
              "\n\nChecking new version of Pictavo Professional v4.02 online, please waiting...");
}

// A bad status, a body that is not the expected ini file, a version that is not a number and a
// silent server end alike: one error message, with the reason in the text.
TEST_F(VersionCheckTest, ErrorsArePostedWithTheirReason) {
    struct Case {
        int status;
        const char* body;
        int delayMs;
        const char* reason;
    } cases[] = {
        {404, "not here", 0, "404"},
        {200, "<html><body>Welcome</body></html>", 0, "could not be read"},
        {200, "[Gerneral]\nversion=four\n", 0, "could not be read"},
        {200, "\x89PNG\r\n\x1a\n\0\0", 0, "could not be read"},
        {200, "[Gerneral]\nversion=402\n", 3000, "stopped answering"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        target.Clear();
        service.SetVersionFile(c.status, c.body, c.delayMs);
        const auto start = std::chrono::steady_clock::now();
        web::CheckNewVersionThreadProc(Settings());
        // The last case answers after 3000 ms and the stall timeout is 1 s, so staying under 2500
        // ms shows that the download gave up and did not sit out the delay.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
        const auto messages = target.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].msg, web::WM_NEWVERSION_ERROR);
        const std::string text = web::CNewVersionTarget::TakeErrorText();
        // rfind with position 0 can only match at the very start, so a result of 0 means that the
        // text begins with this prefix.
        EXPECT_EQ(text.rfind("Error while getting version information from Pictavo Professional "
                             "v4.02 due to the following reason:\n",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_NE(text.find("Please make sure your internet connection is working."),
                  std::string::npos);
        // Taking the text empties the slot, so a second call finds nothing.
        EXPECT_TRUE(web::CNewVersionTarget::TakeErrorText().empty());
    }
}

TEST_F(VersionCheckTest, NoServerIsAnError) {
    web::VersionCheckSettings settings = Settings();
    int port = 0;
    {
        // Lives just long enough to be given a port; once it is destroyed, nothing should be
        // listening there and the connect is refused.
        webtest::FakeService gone;
        port = gone.Port();
    }
    settings.url = "http://127.0.0.1:" + std::to_string(port) + "/pctv_version_pro_v3.ini";
    web::CheckNewVersionThreadProc(settings);
    ASSERT_EQ(target.Numbers(), std::vector<std::uint32_t>{web::WM_NEWVERSION_ERROR});
    EXPECT_NE(web::CNewVersionTarget::TakeErrorText().find("connect"), std::string::npos);
}

// The 300 ms delay leaves time to clear the target before the answer arrives.
TEST_F(VersionCheckTest, AClosedDialogGetsNothing) {
    service.SetVersionFile(200, "[Gerneral]\nversion=403\n", 300);
    platform::RecordingMessageSink dialog;
    web::CNewVersionTarget::Set(&dialog);
    {
        web::CNewVersionCheck check;
        ASSERT_TRUE(check.Start(Settings()));
        web::CNewVersionTarget::Clear(&dialog);  // the dialog closes before the answer
        // Waits for the thread to finish, so the empty lists below are final and not merely early.
        check.Join();
    }
    EXPECT_TRUE(dialog.Messages().empty());
    EXPECT_TRUE(target.Messages().empty());
    // Clearing on behalf of another window leaves the slot alone.
    web::CNewVersionTarget::Set(&target);
    web::CNewVersionTarget::Clear(&dialog);
    EXPECT_TRUE(web::CNewVersionTarget::IsTarget(&target));
    EXPECT_FALSE(web::CNewVersionTarget::IsTarget(&dialog));
    // A null window is not taken for the target, even though no such window was ever set.
    EXPECT_FALSE(web::CNewVersionTarget::IsTarget(nullptr));
    EXPECT_TRUE(web::CNewVersionTarget::Post(web::WM_NEWVERSION_CURRENT, 1, 2));
    EXPECT_EQ(target.Numbers(), std::vector<std::uint32_t>{web::WM_NEWVERSION_CURRENT});
}

// The server answers after 5 s and the stall timeout is 30 s, so neither can explain an end within
// one second; only the stop from the destructor can.
TEST_F(VersionCheckTest, DestroyingACheckStopsItsDownloadQuickly) {
    service.SetVersionFile(200, "[Gerneral]\nversion=403\n", 5000);
    web::VersionCheckSettings settings = Settings();
    settings.download.stallTimeout = std::chrono::seconds(30);
    const auto start = std::chrono::steady_clock::now();
    {
        web::CNewVersionCheck check;
        ASSERT_TRUE(check.Start(settings));
        // Gives the thread time to get into its download; these 200 ms count towards the one
        // second allowed below.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Its thread is let go, and ends long before the server's answer.
    EXPECT_TRUE(platform::WaitForBackgroundJoins(std::chrono::seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A window that takes its time over a message: Post waits until Release (or ten seconds).
class HeldWindow : public platform::MessageSink {
public:
    void Post(std::uint32_t, std::uintptr_t, std::intptr_t) override {
        // wait_for gives up the mutex while it waits, which lets the test thread call Left and
        // Release meanwhile. Both waits share one condition variable, so each checks its own flag
        // when woken.
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
        left_ = true;
    }
    bool WaitEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return entered_; });
    }
    bool Left() {
        std::lock_guard lock(mutex_);
        return left_;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    // Guards the three flags, which the check's thread and the test thread both use.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
    bool left_ = false;
};

// The 404 makes the thread post an error, and the window holds it inside Post. Had the destructor
// joined the thread, it could only have returned after Post ended, and Left() would be true.
TEST_F(VersionCheckTest, DestroyingACheckNeverWaitsForItsThread) {
    service.SetVersionFile(404, "");
    HeldWindow window;
    web::CNewVersionTarget::Set(&window);
    {
        web::CNewVersionCheck check;
        ASSERT_TRUE(check.Start(Settings()));
        ASSERT_TRUE(window.WaitEntered());  // the thread is busy with its answer
    }
    EXPECT_FALSE(window.Left()) << "destroying the check waited for its thread";
    // Must come before the wait below, or the thread would stay in Post until its ten seconds run
    // out.
    window.Release();
    EXPECT_TRUE(platform::WaitForBackgroundJoins(std::chrono::seconds(10)));
    EXPECT_TRUE(window.Left());
    web::CNewVersionTarget::Clear(&window);
    // Drops the error text the 404 may have left, so that it cannot show up in a later test that
    // expects an empty slot.
    web::CNewVersionTarget::TakeErrorText();
}

// Waits until `server` sees a connect waiting for it; false after ten seconds.
bool ConnectWaits(const webtest::NoConnectionServer& server) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.WaitingConnects() == 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The download blocks this thread, so a second one raises the stop flag once the connect is seen
// waiting.
TEST(VersionDownload, AStopEndsAConnectTheServerNeverTakes) {
    webtest::NoConnectionServer server;
    ASSERT_TRUE(server.Full());
    testsupport::ScopedTempFolder temp("web-version-connect");
    std::atomic<bool> stop{false};
    web::DownloadOptions options;  // the 15 s connect timeout
    options.stop = &stop;
    bool sawWait = false;
    std::thread stopper([&] {
        sawWait = ConnectWaits(server);
        // Set even if no connect was seen, so that the download ends either way and sawWait
        // reports the failure.
        stop = true;
    });
    const std::string result =
        web::DownloadToFile(server.Url() + "/pctv_version_pro_v3.ini", temp / "v.ini", options);
    // After the join sawWait can be read without a lock, as its only writer has ended.
    stopper.join();
    EXPECT_TRUE(sawWait) << "the download never waited for the connect";
    // Stopped, not given up on after the connect timeout.
    EXPECT_NE(result.find("canceled"), std::string::npos) << result;
    EXPECT_EQ(server.WaitingConnects(), 0);
}

// The target stays set throughout, so silence here comes from the stopped check itself and not
// from an empty slot.
TEST_F(VersionCheckTest, ACheckLetGoWhileItsConnectWaitsEndsAndTellsNobody) {
    webtest::NoConnectionServer server;
    ASSERT_TRUE(server.Full());
    web::VersionCheckSettings settings = Settings();
    settings.url = server.Url() + "/pctv_version_pro_v3.ini";
    // Far beyond the ten seconds waited below, so a stall cannot be what ends the check.
    settings.download.stallTimeout = std::chrono::seconds(60);
    {
        web::CNewVersionCheck check;
        ASSERT_TRUE(check.Start(settings));
        ASSERT_TRUE(ConnectWaits(server));
        // The window goes; the target slot is still set, as when another window takes it.
    }
    EXPECT_TRUE(platform::WaitForBackgroundJoins(std::chrono::seconds(10)))
        << "the check waited for its connect timeout";
    EXPECT_TRUE(target.Messages().empty()) << "a stopped check answered";
    EXPECT_TRUE(web::CNewVersionTarget::TakeErrorText().empty());
}

TEST(VersionSettings, AddressesHaveHttpsDefaults) {
    testsupport::ScopedTempFolder temp("web-settings");
    testsupport::ScopedEnv env;
    // Points the settings at an empty folder, so the first LoadUser gives the defaults.
    env.Set("XDG_CONFIG_HOME", temp.Path());
    web::CWebSettings settings = web::CWebSettings::LoadUser();
    EXPECT_EQ(settings.strServiceAddress.rfind("https://", 0), 0u);
    EXPECT_EQ(settings.strUpdateAddress.rfind("https://", 0), 0u);
    // The address joins correctly with a trailing slash on the server's address, and the account
    // address below without one.
    EXPECT_EQ(web::VersionFileAddress("https://u.example/"),
              "https://u.example/pctv_version_pro_v3.ini");
    EXPECT_EQ(web::CreateAccountAddress("https://s.example"),
              "https://s.example/member/reg.php?maker=yes");
    settings.strServiceAddress = "http://127.0.0.1:8080";
    CRegistryStore store(CAppSettings::kKeyPath);
    ASSERT_TRUE(settings.Save(store));
    EXPECT_EQ(web::CWebSettings::LoadUser().strServiceAddress, "http://127.0.0.1:8080");
    // Saving one changed address leaves the other at its default when read back.
    EXPECT_EQ(web::CWebSettings::LoadUser().strUpdateAddress,
              web::CWebSettings::kDefaultUpdateAddress);
}

}  // namespace
