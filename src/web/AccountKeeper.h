#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/MessageSink.h"
#include "web/Account.h"

namespace web {

// Messages to the account page: an answer of the keeper is waiting (TakeAnswer).
inline constexpr std::uint32_t WM_ACCOUNT_READ = 0xCA1;
inline constexpr std::uint32_t WM_ACCOUNT_STORED = 0xCA2;  // lParam 1 when the keyring took it

struct AccountAnswer {
    enum class Kind { Read, Store };
    Kind kind = Kind::Read;
    // Read: the stored account. Store: the ID and password that were handed over.
    StoredAccount account;
    // Store: the keyring took the password (and no plain copy is left).
    bool stored = false;
    // Store: why it did not. Read: see account.keyringError.
    std::string error;
};

// Reads and stores the account (LoadAccount, SaveAccount) on a worker of its own, one request
// after the other in the order they were made, and posts WM_ACCOUNT_READ or WM_ACCOUNT_STORED
// after each. A keyring that first asks to be unlocked, or a session bus that is slow to
// answer, holds up only this worker.
class AccountKeeper {
public:
    AccountKeeper(SecretStore& keyring, platform::MessageSink& sink);
    // Drops the requests not yet started and waits for the one under way: whoever owns the
    // keyring closes it first (SecretStore::Close) so that this never waits on the user.
    ~AccountKeeper();
    AccountKeeper(const AccountKeeper&) = delete;
    AccountKeeper& operator=(const AccountKeeper&) = delete;

    void Read();
    void Save(const std::string& id, const std::string& password);
    // The oldest answer not taken yet; one per posted message, in the order of the requests.
    std::optional<AccountAnswer> TakeAnswer();

private:
    struct Request {
        AccountAnswer::Kind kind;
        std::string id;
        std::string password;
    };
    void Queue(Request request);
    void Run();

    SecretStore& keyring_;
    platform::MessageSink& sink_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> requests_;
    std::deque<AccountAnswer> answers_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace web
