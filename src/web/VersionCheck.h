#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/MessageSink.h"

namespace web {

// Messages of the check to its target window; the numbers are part of the system's table.
inline constexpr std::uint32_t WM_NEWVERSION_AVAILABLE = 0x7F6;  // server version, build
inline constexpr std::uint32_t WM_NEWVERSION_CURRENT = 0x7F7;    // server version, build
// The error text waits in the target slot: CNewVersionTarget::TakeErrorText().
inline constexpr std::uint32_t WM_NEWVERSION_ERROR = 0x7F8;

inline constexpr int kRunningVersion = 402;  // 4.02
inline constexpr int kBuildThreshold = 1800;
inline constexpr const char* kProductTitle = "Pictavo Professional v4.02";

// Whether the server's version and build are newer than the running program.
inline bool IsNewerVersion(int version, int build) {
    return version > kRunningVersion || build >= kBuildThreshold;
}

std::string FormatCheckingText();  // the dialog while the check runs
std::string FormatCheckCaption();  // the dialog's caption
std::string FormatVersionError(const std::string& reason);
std::string FormatNewVersionText(int version, int build);
std::string CurrentVersionText();

struct DownloadOptions {
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds stallTimeout{30000};
    const std::atomic<bool>* stop = nullptr;  // set: the download ends as failed
};

// Fetches `url` into `path` (written atomically; at most 64 KiB). "YES" on success, else the
// reason it failed. Nothing fetched is ever run.
std::string DownloadToFile(const std::string& url, const std::string& path,
                           const DownloadOptions& options = {});

struct VersionFileValues {
    bool ok = false;  // false: the file is not a version file
    int version = 0;
    int build = 0;
};
// Reads "version" and "build" of section "Gerneral". A file without that section or without
// a numeric "version" is not a version file; a missing "build" reads as 0.
VersionFileValues ReadVersionFile(const std::string& path);

// Where the downloaded version file goes: the user's data folder, never the program folder.
std::string VersionFilePath();

// The single window the check reports to. Setting a new target redirects a running check's
// answer; clearing it drops later answers. Guarded, so a closing window never receives one.
class CNewVersionTarget {
public:
    static void Set(platform::MessageSink* target);
    static void Clear(platform::MessageSink* target);  // only when it is still the target
    static bool IsTarget(const platform::MessageSink* target);
    // Posts to the target, if any; with `error`, keeps the text for the receiver. Nothing is
    // posted once `stopped` is set: a check let go by its window must not answer the next one.
    static bool Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                     const std::string* error = nullptr,
                     const std::atomic<bool>* stopped = nullptr);
    // The text of the last WM_NEWVERSION_ERROR, once.
    static std::string TakeErrorText();

private:
    static std::mutex mutex_;
    static platform::MessageSink* target_;
    static std::string errorText_;
};

struct VersionCheckSettings {
    std::string url;       // the version file's address
    std::string savePath;  // where it is saved
    DownloadOptions download;
};

// Downloads the version file and posts the verdict to the target; returns 0.
int CheckNewVersionThreadProc(const VersionCheckSettings& settings);

// Owns one check thread. Destroying it stops the download and lets the thread end on its own
// (joined in the background), so a window that goes never waits for the network.
class CNewVersionCheck {
public:
    CNewVersionCheck() = default;
    ~CNewVersionCheck();
    CNewVersionCheck(const CNewVersionCheck&) = delete;
    CNewVersionCheck& operator=(const CNewVersionCheck&) = delete;

    // False when this object already ran a check that was not joined.
    bool Start(VersionCheckSettings settings);
    void Join();

private:
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::thread thread_;
};

}  // namespace web
