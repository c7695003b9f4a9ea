#pragma once

#include <memory>
#include <string>

namespace platform {

// A folder that belongs to one run alone: made fresh (mode 0700, a name nobody else can have)
// inside a shared parent such as the temporary folder, and removed with everything in it when
// the run is over. Other runs and the user's own files in the parent are never touched.
class RunFolder {
public:
    // Creates the parent when missing, then the run's folder in it; null with `error`.
    static std::unique_ptr<RunFolder> Create(const std::string& parent,
                                             std::string* error = nullptr);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // The folder, with a trailing '/'.
    const std::string& Path() const { return path_; }
    // Removes the folder now; later calls do nothing.
    void Remove();

private:
    explicit RunFolder(std::string path) : path_(std::move(path)) {}
    std::string path_;
    bool removed_ = false;
};

}  // namespace platform
