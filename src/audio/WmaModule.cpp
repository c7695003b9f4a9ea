/*
 * Finds, loads and remembers the WMA decoder's shared object, and hands out codecs that put this
 * work off. InitWmaCodec returns a LazyWmaCodec, whose first Open goes through LoadModule, takes
 * the factory function found there and passes later calls to the codec it makes. The outcome of
 * the single load attempt, good or bad, sits in one static Module guarded by one mutex.
 */
#include "audio/WmaModule.h"

#include "audio/AudioCodec.h"
#include "platform/SpecialFolders.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include <mutex>
#include <vector>

#ifndef PICTAVO_WMA_MODULE_BUILD_PATH
#define PICTAVO_WMA_MODULE_BUILD_PATH ""
#endif
#ifndef PICTAVO_INSTALL_LIB_DIR
#define PICTAVO_INSTALL_LIB_DIR "/usr/local/lib/pictavo"
#endif

namespace audio {
namespace {

using CreateFn = _AUDIO_CODEC* (*)();

// "/opt/app/bin/x" gives "/opt/app/bin", "/x" gives "/", and a name without a slash gives ".".
std::string ParentFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

struct Module {
    CreateFn create = nullptr;
    std::string error;
    bool tried = false;
};

std::mutex& ModuleLock() {
    static std::mutex lock;
    return lock;
}

// To be called with ModuleLock held. LoadModule's result may be read after the lock is gone
// because nothing changes the record once the attempt is over.
Module& TheModule() {
    static Module module;
    return module;
}

// Loaded once and kept for the life of the process: codecs made by it may live until exit.
const Module& LoadModule() {
    std::lock_guard guard(ModuleLock());
    Module& module = TheModule();
    if (module.tried) return module;
    // Set before the search, so a failure is remembered too: later calls return the same error and
    // do not search again.
    module.tried = true;
    std::string why;
    const std::vector<std::string> candidates = WmaModuleCandidates();
    bool found = false;
    for (const std::string& path : candidates) {
        if (::access(path.c_str(), F_OK) != 0) continue;
        found = true;
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // The first dlopen error is kept, since candidates come in order of preference.
            if (const char* text = ::dlerror(); text && why.empty()) why = text;
            continue;
        }
        // The handle is not kept or closed on success, as the factory's code must stay mapped.
        if (auto* create = reinterpret_cast<CreateFn>(::dlsym(handle, "PictavoCreateWmaCodec"))) {
            module.create = create;
            return module;
        }
        why = path + " is not the WMA decoder module";
        ::dlclose(handle);
    }
    // Only when no candidate exists is the first one reported as missing; a file that exists but
    // fails has set its own reason.
    if (!found) {
        why = "the file " +
              (candidates.empty() ? std::string(kWmaModuleName) : candidates.front()) +
              " is missing";
    }
    module.error = "The WMA decoder module " + std::string(kWmaModuleName) + " cannot be loaded" +
                   (why.empty() ? std::string(".") : ": " + why + ".");
    return module;
}

// Stands for the module's codec until a file is opened, so making the codec list of a player
// or a music check costs nothing for those who never open WMA music.
class LazyWmaCodec final : public _AUDIO_CODEC {
public:
    int Open(const std::string& path) override {
        if (!inner_) {
            const Module& module = LoadModule();
            if (!module.create) return 0;
            inner_.reset(module.create());
            // With no inner codec the next Open asks the factory again, but a failed module load
            // is final.
            if (!inner_) return 0;
        }
        return inner_->Open(path);
    }
    void Close() override {
        if (inner_) inner_->Close();
    }
    int Seek(int numerator, int denominator) override {
        return inner_ ? inner_->Seek(numerator, denominator) : 0;
    }
    void GetFileInfo(_AUDIO_FILE_INFO* info) const override {
        if (inner_)
            inner_->GetFileInfo(info);
        else
            *info = {};
    }
    int GetPCMBlock(void* buffer, std::size_t* bytes) override {
        if (inner_) return inner_->GetPCMBlock(buffer, bytes);
        *bytes = 0;
        return 0;
    }
    int GetPosition() const override { return inner_ ? inner_->GetPosition() : 0; }

private:
    std::unique_ptr<_AUDIO_CODEC> inner_;
};

}  // namespace

std::vector<std::string> WmaModuleCandidates() {
    // An empty variable counts as unset.
    if (const char* named = std::getenv(kWmaModuleVariable); named && named[0] != '\0') {
        return {named};
    }
    std::vector<std::string> paths;
    // Beside the program: <prefix>/bin/program finds <prefix>/lib/pictavo/, in the build tree
    // (bin/, tests/) and installed alike.
    const std::string exe = platform::GetExecutablePath();
    if (!exe.empty()) {
        const std::string prefix = ParentFolder(ParentFolder(exe));
        // A program in /bin has the prefix "/", which is dropped here so the path does not start
        // with two slashes.
        paths.push_back((prefix == "/" ? "" : prefix) + "/lib/pictavo/" + kWmaModuleName);
    }
    paths.push_back(std::string(PICTAVO_INSTALL_LIB_DIR) + "/" + kWmaModuleName);
    if (PICTAVO_WMA_MODULE_BUILD_PATH[0] != '\0') paths.emplace_back(PICTAVO_WMA_MODULE_BUILD_PATH);
    return paths;
}

bool IsWmaModuleLoaded() {
    // Looks at the record without starting a load.
    std::lock_guard guard(ModuleLock());
    return TheModule().create != nullptr;
}

std::string WmaModuleError() {
    return LoadModule().error;
}

}  // namespace audio

std::unique_ptr<_AUDIO_CODEC> InitWmaCodec() {
    return std::make_unique<audio::LazyWmaCodec>();
}
