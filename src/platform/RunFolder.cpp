/*
 * Makes a fresh, uniquely named folder under a parent with mkdtemp and deletes its whole tree
 * once, on Remove or in the destructor, whichever comes first.
 */
#include "platform/RunFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {

std::unique_ptr<RunFolder> RunFolder::Create(const std::string& parent, std::string* error) {
    std::string base = parent;
    if (base.empty()) {
        if (error) *error = "no temporary folder is set";
        return nullptr;
    }
    if (base.back() != '/') base += '/';
    std::error_code ec;
    // The outcome in ec is not examined: when the parent is still missing, mkdtemp fails and its
    // errno supplies the message.
    std::filesystem::create_directories(base, ec);
    std::string pattern = base + "run-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        if (error)
            *error = "cannot create a working folder in " + base + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<RunFolder>(new RunFolder(pattern + "/"));
}

RunFolder::~RunFolder() {
    Remove();
}

void RunFolder::Remove() {
    if (removed_) return;
    removed_ = true;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace platform
