#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace web {

// A place for secrets. The program uses the desktop keyring; tests may use another. Calls
// block until the store answers (a locked keyring may first ask the user to unlock it), so
// the program makes them on a worker (AccountKeeper), never on the window thread.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // False (with `error`) when the secret could not be stored: no keyring, locked, refused.
    virtual bool Store(const std::string& name, const std::string& secret, std::string* error) = 0;
    // False when there is no such secret (`error` empty) or no keyring (`error` says why).
    virtual bool Lookup(const std::string& name, std::string& secret, std::string* error) = 0;
    virtual bool Remove(const std::string& name, std::string* error) = 0;
    // From now on every call gives up at once, and so does a call under way on another
    // thread: for the store's owner when it goes away while a worker still waits on it.
    virtual void Close() {}
};

// The desktop keyring (the Secret Service on the session bus), through libsecret's
// asynchronous calls, each run on a main context of the calling thread's own so that Close()
// can end it from any thread.
class DesktopKeyring : public SecretStore {
public:
    DesktopKeyring() = default;
    ~DesktopKeyring() override;
    DesktopKeyring(const DesktopKeyring&) = delete;
    DesktopKeyring& operator=(const DesktopKeyring&) = delete;

    bool Store(const std::string& name, const std::string& secret, std::string* error) override;
    bool Lookup(const std::string& name, std::string& secret, std::string* error) override;
    bool Remove(const std::string& name, std::string* error) override;
    void Close() override;

private:
    // Starts `begin` (which hands libsecret the cancellable) and runs the calling thread's own
    // main context until `done` holds; false without starting once the keyring is closed.
    template <typename Begin, typename Done>
    bool RunCall(Begin begin, Done done);

    std::mutex mutex_;
    bool closed_ = false;
    // The cancellables (GCancellable*) of the calls under way.
    std::vector<void*> pending_;
};

}  // namespace web
