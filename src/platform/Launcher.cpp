/*
 * Vets a target, then starts a detached program for it. A target is sorted by prefix into web
 * address, mail address or absolute path, and each kind has its own check that yields a decision
 * with a reason. An allowed target goes to xdg-open through StartProgram, which forks twice and
 * learns over a pipe whether exec worked. The volume control lookup shares the PATH search but
 * only returns a command; starting it is left to the caller.
 */
#include "platform/Launcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

extern char** environ;

namespace platform {
namespace {

LaunchDecision Refuse(std::string reason) {
    return {LaunchKind::Refused, std::move(reason)};
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// The characters RFC 3986 allows in an address, plus '%' for escapes.
bool IsAddressCharacter(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

LaunchDecision CheckAddress(const std::string& target, std::size_t schemeLength, LaunchKind kind) {
    if (!std::all_of(target.begin(), target.end(), IsAddressCharacter)) {
        return Refuse("address holds characters that must be percent-encoded: " + target);
    }
    const std::string_view rest = std::string_view(target).substr(schemeLength);
    if (kind == LaunchKind::WebAddress) {
        if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#' || rest[0] == ':') {
            return Refuse("web address without a host: " + target);
        }
    } else if (rest.empty()) {
        return Refuse("mail address without a recipient: " + target);
    }
    return {kind, {}};
}

bool HasOpenableExtension(const std::string& path) {
    static constexpr std::array<std::string_view, 13> kExtensions = {
        "html", "htm", "swf", "jpg", "jpeg", "png", "gif",
        "mp3",  "wav", "xml", "txt", "zip",  "pdf"};
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name: in "/a.b/readme" the dot is at 2 and
    // the slash at 4, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end();
}

LaunchDecision CheckPath(const std::string& target) {
    // stat follows symbolic links, so the type and mode bits judged below are those of the link's
    // destination, while the extension is taken from the path as given.
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return Refuse("no such file or folder: " + target);
    if (S_ISDIR(st.st_mode)) return {LaunchKind::Folder, {}};
    if (!S_ISREG(st.st_mode)) return Refuse("not a file or folder: " + target);
    // One execute bit, whether for owner, group or others, is enough to refuse, even if this user
    // could not run the file.
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return Refuse("executable file: " + target);
    if (!HasOpenableExtension(target)) return Refuse("not a document the program opens: " + target);
    return {LaunchKind::File, {}};
}

// Returns the first executable regular file named `program` in PATH order, or an empty string. An
// unset or empty PATH falls back to the usual system folders.
std::string FindInPath(const char* program) {
    const char* env = std::getenv("PATH");
    const std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // For the last entry `end` is path.size(), so `start` becomes one more than that and ends the
    // loop; `<=` still lets an empty last entry through to be skipped.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/') continue;  // never the current folder
        const std::string candidate = folder + "/" + program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

LaunchDecision CheckLaunchTarget(const std::string& target) {
    if (target.empty()) return Refuse("nothing to open");
    // Taken as unsigned char so that bytes from 0x80 up, as in UTF-8 file names, are not mistaken
    // for negative values below 0x20.
    if (std::any_of(target.begin(), target.end(),
                    [](unsigned char c) { return c < 0x20 || c == 0x7F; })) {
        return Refuse("control characters in the target");
    }
    if (StartsWithIgnoreCase(target, "http://")) {
        return CheckAddress(target, 7, LaunchKind::WebAddress);
    }
    if (StartsWithIgnoreCase(target, "https://")) {
        return CheckAddress(target, 8, LaunchKind::WebAddress);
    }
    if (StartsWithIgnoreCase(target, "mailto:")) {
        return CheckAddress(target, 7, LaunchKind::MailAddress);
    }
    if (target[0] == '/') return CheckPath(target);
    return Refuse("only http, https and mailto addresses and absolute paths are opened: " + target);
}

bool OpenWithDesktop(const std::string& target, std::string* error) {
    // An allowed target begins with a known scheme or '/', so xdg-open cannot take it for an
    // option beginning with '-'.
    const LaunchDecision decision = CheckLaunchTarget(target);
    if (!decision.Allowed()) {
        if (error) *error = decision.reason;
        return false;
    }
    const std::string opener = FindInPath("xdg-open");
    if (opener.empty()) {
        if (error) *error = "xdg-open not found in PATH";
        return false;
    }
    return StartProgram({opener, target}, error);
}

bool StartProgram(const std::vector<std::string>& command, std::string* error) {
    // execve does no PATH search, so a bare program name is refused here rather than resolved
    // against the current folder.
    if (command.empty() || command[0].empty() || command[0][0] != '/') {
        if (error) *error = "no program to start";
        return false;
    }
    const std::string& program = command[0];
    const std::string name = program.substr(program.find_last_of('/') + 1);
    // Everything the children use is prepared before fork: between fork and exec only
    // async-signal-safe calls are made.
    std::vector<std::string> arguments = command;
    // These pointers lead into the strings of `arguments`, which must not be changed or resized
    // until execve has used them; the closing null ends the list.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int report[2];
    // Close-on-exec makes the pipe the success signal: a working exec closes the last write end
    // and the parent reads 0 bytes, while a failed one sends its errno. The parent must close its
    // own write end first, or the read would never end.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        if (error) *error = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        // Saved first because the close calls may overwrite errno.
        const int saved = errno;
        ::close(report[0]);
        ::close(report[1]);
        if (error) *error = "cannot start " + name + ": " + std::strerror(saved);
        return false;
    }
    if (child == 0) {
        // The intermediate child leaves at once, so the program is nobody's zombie.
        const pid_t grandchild = ::fork();
        // Exit code 1 tells the parent that the second fork failed; 0 means the grandchild exists,
        // not that its exec worked.
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        ::setsid();
        ::signal(SIGPIPE, SIG_DFL);
        // The signal mask and ignored signals survive exec, so both are reset, or the program
        // would inherit this process's settings.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(argv[0], argv.data(), environ);
        const int failure = errno;
        ssize_t ignored = ::write(report[1], &failure, sizeof failure);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    // Reaps the intermediate child, which exits right after its fork, so this wait is short
    // however long the program runs.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int failure = 0;
    ssize_t n;
    // Blocks until the grandchild has either run exec or reported its failure.
    do {
        n = ::read(report[0], &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (error) *error = "cannot start " + name;
        return false;
    }
    // A full int arrives only when execve failed. End of file leaves n at 0 and counts as a start.
    if (n == static_cast<ssize_t>(sizeof failure)) {
        if (error) *error = "cannot run " + program + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

std::vector<std::string> FindVolumeControl() {
    struct Candidate {
        const char* desktop;  // a name of XDG_CURRENT_DESKTOP, or null for any desktop
        std::vector<const char*> command;
    };
    // Order is preference, both among rows for one desktop and among the null rows tried
    // afterwards.
    static const std::vector<Candidate> kCandidates = {
        {"GNOME", {"gnome-control-center", "sound"}},
        {"Unity", {"gnome-control-center", "sound"}},
        {"KDE", {"systemsettings", "kcm_pulseaudio"}},
        {"MATE", {"mate-volume-control"}},
        {"X-Cinnamon", {"cinnamon-settings", "sound"}},
        {"LXQt", {"pavucontrol-qt"}},
        {nullptr, {"pavucontrol"}},
        {nullptr, {"pavucontrol-qt"}},
        {nullptr, {"pwvucontrol"}},
        {nullptr, {"mate-volume-control"}},
    };
    // XDG_CURRENT_DESKTOP is a colon-separated list of names.
    const char* current = std::getenv("XDG_CURRENT_DESKTOP");
    std::vector<std::string> desktops;
    // "ubuntu:GNOME" gives "ubuntu" and then "GNOME"; the last name has no colon, so substr with
    // npos takes the whole rest.
    for (std::string_view rest = current ? current : ""; !rest.empty();) {
        const std::size_t colon = rest.find(':');
        desktops.emplace_back(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    // Replaces the bare program name with its full path, as StartProgram requires, and keeps the
    // remaining arguments. An empty result means the program is not installed in PATH.
    auto tryCandidate = [](const Candidate& candidate) -> std::vector<std::string> {
        std::string path = FindInPath(candidate.command.front());
        if (path.empty()) return {};
        std::vector<std::string> argv = {path};
        argv.insert(argv.end(), candidate.command.begin() + 1, candidate.command.end());
        return argv;
    };
    // The desktop's own order outranks the table's. Names are compared with exact case, and one
    // without a row, such as "ubuntu", simply matches nothing.
    for (const std::string& desktop : desktops) {
        for (const Candidate& candidate : kCandidates) {
            if (candidate.desktop == nullptr || desktop != candidate.desktop) continue;
            if (auto argv = tryCandidate(candidate); !argv.empty()) return argv;
        }
    }
    for (const Candidate& candidate : kCandidates) {
        if (candidate.desktop != nullptr) continue;
        if (auto argv = tryCandidate(candidate); !argv.empty()) return argv;
    }
    return {};
}

}  // namespace platform
