#pragma once

#include <string>
#include <vector>

namespace platform {

// What the desktop may be asked to open. Only web and mail addresses and existing folders
// or document files are handed over; everything else (other schemes, relative paths,
// programs, desktop entries, missing files) is refused before anything runs.
enum class LaunchKind { Refused, WebAddress, MailAddress, Folder, File };

struct LaunchDecision {
    LaunchKind kind = LaunchKind::Refused;
    std::string reason;  // why it was refused
    bool Allowed() const { return kind != LaunchKind::Refused; }
};

// http:// and https:// addresses with a host, and mailto: addresses, written with the
// characters an address may hold (others must be percent-encoded); absolute paths of an
// existing folder, or of an existing, non-executable file of a kind the system writes
// (pages, movies, pictures, music, XML, text, zip).
LaunchDecision CheckLaunchTarget(const std::string& target);

// Has xdg-open (found through PATH) open an allowed target. xdg-open is started with an
// argument vector, no shell, in its own session and is not waited for. False with `error`
// when the target is refused or xdg-open cannot be started.
bool OpenWithDesktop(const std::string& target, std::string* error = nullptr);

// Starts the program `argv[0]` (an absolute path) with the arguments that follow, with an
// argument vector, no shell, in its own session, and does not wait for it. False with
// `error` when it cannot be started.
bool StartProgram(const std::vector<std::string>& argv, std::string* error = nullptr);

// The desktop's volume control, found through PATH when asked: the sound settings of the
// desktop named by XDG_CURRENT_DESKTOP first, then the common mixers. The argument vector to
// start it (its full path first); empty when the machine has none.
std::vector<std::string> FindVolumeControl();

}  // namespace platform
