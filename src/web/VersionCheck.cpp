/*
 * Downloads a small INI file, compares its version and build with the running program, and posts
 * the answer to the window registered at that moment. CNewVersionCheck::Start runs
 * CheckNewVersionThreadProc on its own thread, which saves the file through DownloadToFile, parses
 * it with ReadVersionFile and reports through CNewVersionTarget::Post. The target and the last
 * error text are static and share one mutex. A window has to be Set before the answer arrives,
 * otherwise the answer is dropped; after an error message it fetches the reason with
 * TakeErrorText.
 */
#include "web/VersionCheck.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/BackgroundJoin.h"
#include "platform/SpecialFolders.h"
#include "web/HttpClient.h"

namespace web {
namespace {

// Checked on the response and again on the file read back; exactly 65536 bytes still pass.
constexpr std::size_t kMaxVersionFileBytes = 64 * 1024;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // The carriage return is cut at the end only: std::getline leaves it there when lines end in
    // CR LF.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The whole trimmed text must be a decimal number. "12a" gives false although value already holds
// 12, so use value only after true; an overflow gives false and leaves value alone.
bool ParseInt(std::string_view text, int& value) {
    text = Trim(text);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

std::string FormatCheckingText() {
    return std::string("\n\nChecking new version of ") + kProductTitle +
           " online, please waiting...";
}

std::string FormatCheckCaption() {
    return "Check new version online...";
}

// The reason must end with its own line feed, because the closing sentence is appended directly
// behind it.
std::string FormatVersionError(const std::string& reason) {
    return std::string("Error while getting version information from ") + kProductTitle +
           " due to the following reason:\n" + reason +
           "Please make sure your internet connection is working.";
}

std::string FormatNewVersionText(int version, int build) {
    char text[200];
    // The version is one number with two decimal places folded in: 305 prints as "3.05".
    std::snprintf(text, sizeof text,
                  "A new version is available.\nVersion:%d.%02d\nBuild:%d\nPlease download it by "
                  "clicking the following link and upgrade.",
                  version / 100, version % 100, build);
    return text;
}

std::string CurrentVersionText() {
    return "\n\nCongratulations! You are currently running the latest version.";
}

// Returns "YES" on success, otherwise a reason ending in a line feed, as FormatVersionError needs.
// The file is written only after the status and size checks, so a refused answer leaves an earlier
// file untouched.
std::string DownloadToFile(const std::string& url, const std::string& path,
                           const DownloadOptions& options) {
    const UrlParts parts = ParseUrl(url);
    CHttpClient client;
    client.SetTimeouts(options.connectTimeout, options.stallTimeout);
    // Before Open: the connect itself can wait for its whole timeout on a server that takes
    // no connection, and a stop must end that wait too.
    if (options.stop) {
        // Returning false asks the client to give up. Only the pointer is copied, so the flag must
        // outlive this call.
        client.SetProgressCallback(
            [stop = options.stop](std::uint64_t, std::uint64_t) { return !stop->load(); });
    }
    const std::string none;
    if (!client.Open(url, &none, &none, "Pictavo Professional")) return client.LastError() + "\n";
    if (!client.Get(parts.path)) return client.LastError() + "\n";
    if (client.StatusCode() < 200 || client.StatusCode() >= 300) {
        return "The server answered with status " + std::to_string(client.StatusCode()) + ".\n";
    }
    if (client.Response().size() > kMaxVersionFileBytes) return "The version file is too large.\n";
    std::string error;
    if (!platform::WriteFileAtomically(path, client.Response(), &error)) return error + "\n";
    return "YES";
}

VersionFileValues ReadVersionFile(const std::string& path) {
    VersionFileValues values;
    std::string text;
    if (!platform::ReadWholeFile(path, text) || text.size() > kMaxVersionFileBytes) return values;
    std::istringstream lines(text);
    std::string line;
    bool inSection = false;
    bool sawSection = false;
    bool sawVersion = false;
    while (std::getline(lines, line)) {
        const std::string_view view = Trim(line);
        if (view.empty() || view.front() == ';' || view.front() == '#') continue;
        if (view.front() == '[') {
            // A lone "[" also leaves here, since its last character is not "]"; the size() - 2
            // below therefore cannot wrap around.
            if (view.back() != ']') return values;
            inSection = EqualsNoCase(Trim(view.substr(1, view.size() - 2)), "Gerneral");
            sawSection = sawSection || inSection;
            continue;
        }
        const std::size_t equals = view.find('=');
        if (equals == std::string_view::npos) return values;  // not INI text
        if (!inSection) continue;
        const std::string_view key = Trim(view.substr(0, equals));
        const std::string_view value = view.substr(equals + 1);
        if (EqualsNoCase(key, "version")) {
            // With repeated version lines the last one counts, but one that is not a number
            // rejects the file at once.
            sawVersion = ParseInt(value, values.version);
            if (!sawVersion) return values;
        } else if (EqualsNoCase(key, "build")) {
            if (!ParseInt(value, values.build)) return values;
        }
    }
    // Reached only when no line was malformed. The build line is optional; without it values.build
    // keeps its default.
    values.ok = sawSection && sawVersion;
    return values;
}

std::string VersionFilePath() {
    return platform::GetDataFolder() + "/Pictavo Professional/version.ini";
}

// ---- Target slot

std::mutex CNewVersionTarget::mutex_;
platform::MessageSink* CNewVersionTarget::target_ = nullptr;
// Holds the latest reason only; a newer error overwrites one that was not taken.
std::string CNewVersionTarget::errorText_;

void CNewVersionTarget::Set(platform::MessageSink* target) {
    std::lock_guard lock(mutex_);
    target_ = target;
}

// Clears only the caller's own registration, so a window that closes late does not remove the one
// that replaced it.
void CNewVersionTarget::Clear(platform::MessageSink* target) {
    std::lock_guard lock(mutex_);
    if (target_ == target) target_ = nullptr;
}

// Null gives false even while no target is set, when the plain comparison would match.
bool CNewVersionTarget::IsTarget(const platform::MessageSink* target) {
    std::lock_guard lock(mutex_);
    return target != nullptr && target_ == target;
}

// The lock is held across the sink's Post, so once Clear has returned, no message goes to the
// cleared window from here. The sink must not call back into this class from its Post, as the
// mutex is not recursive. The error text is stored first, so the receiver finds it when the
// message arrives.
bool CNewVersionTarget::Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                             const std::string* error, const std::atomic<bool>* stopped) {
    std::lock_guard lock(mutex_);
    if (target_ == nullptr || (stopped && stopped->load())) return false;
    if (error) errorText_ = *error;
    target_->Post(msg, wParam, lParam);
    return true;
}

std::string CNewVersionTarget::TakeErrorText() {
    std::lock_guard lock(mutex_);
    // Leaves an empty text behind, so a second call without a new error returns nothing.
    return std::exchange(errorText_, std::string());
}

// ---- The check

int CheckNewVersionThreadProc(const VersionCheckSettings& settings) {
    // An owner stops its check before another window can become the target, so a stopped
    // check's answer (its cancelled download, most often) never reaches a later window.
    const std::atomic<bool>* stop = settings.download.stop;
    std::string error;
    const std::size_t slash = settings.savePath.rfind('/');
    // A bare file name, or one directly under the root such as "/version.ini", has no folder to
    // create.
    if (slash != std::string::npos && slash > 0) {
        platform::CreateDirectories(settings.savePath.substr(0, slash), &error);
    }
    const std::string result = DownloadToFile(settings.url, settings.savePath, settings.download);
    if (result != "YES") {
        const std::string text = FormatVersionError(result);
        CNewVersionTarget::Post(WM_NEWVERSION_ERROR, 0, 0, &text, stop);
        return 0;
    }
    const VersionFileValues values = ReadVersionFile(settings.savePath);
    if (!values.ok) {
        const std::string text = FormatVersionError("The version file could not be read.\n");
        CNewVersionTarget::Post(WM_NEWVERSION_ERROR, 0, 0, &text, stop);
        return 0;
    }
    // Going through unsigned keeps a negative version from being sign-extended to a wider
    // uintptr_t: -1 travels as 0xFFFFFFFF.
    const auto version = static_cast<std::uintptr_t>(static_cast<unsigned>(values.version));
    CNewVersionTarget::Post(IsNewerVersion(values.version, values.build) ? WM_NEWVERSION_AVAILABLE
                                                                         : WM_NEWVERSION_CURRENT,
                            version, values.build, nullptr, stop);
    return 0;
}

CNewVersionCheck::~CNewVersionCheck() {
    *stop_ = true;
    // The download ends soon after the stop, but the owner is a window: it does not wait.
    // The thread owns its settings and shares the stop flag, so nothing it uses goes away.
    platform::JoinInBackground(std::move(thread_));
}

// Waits for the check to run to its end; it does not set the stop flag.
void CNewVersionCheck::Join() {
    if (thread_.joinable()) thread_.join();
}

bool CNewVersionCheck::Start(VersionCheckSettings settings) {
    // A finished thread stays joinable until Join, so a second check can start only after that
    // call.
    if (thread_.joinable()) return false;
    stop_ = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([settings = std::move(settings), stop = stop_]() mutable {
        // Replaces whatever stop pointer the caller had set. The lambda's shared_ptr keeps the
        // flag alive while the thread runs, even after the owner is gone.
        settings.download.stop = stop.get();
        CheckNewVersionThreadProc(settings);
    });
    return true;
}

}  // namespace web
