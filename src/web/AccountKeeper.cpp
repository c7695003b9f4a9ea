/*
 * Moves slow keyring work off the calling thread through two queues guarded by one mutex. Callers
 * push requests, a single worker takes them from the front, runs them and pushes the answers, and
 * a posted message tells the receiver to collect one. The keyring and the sink are held by
 * reference and must outlive the keeper.
 */
#include "web/AccountKeeper.h"

#include <utility>

namespace web {

AccountKeeper::AccountKeeper(SecretStore& keyring, platform::MessageSink& sink)
    : keyring_(keyring), sink_(sink) {}

AccountKeeper::~AccountKeeper() {
    {
        // The flag changes under the mutex so that the worker cannot miss it between testing its
        // wait condition and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        requests_.clear();
    }
    wake_.notify_all();
    // Not joinable when no request was ever queued.
    if (worker_.joinable()) worker_.join();
}

void AccountKeeper::Read() {
    Queue({AccountAnswer::Kind::Read, {}, {}});
}

void AccountKeeper::Save(const std::string& id, const std::string& password) {
    Queue({AccountAnswer::Kind::Store, id, password});
}

void AccountKeeper::Queue(Request request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
        // The worker starts with the first request: a page that is never asked never
        // touches the keyring.
        if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
}

std::optional<AccountAnswer> AccountKeeper::TakeAnswer() {
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return std::nullopt;
    AccountAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

void AccountKeeper::Run() {
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
            if (stopping_) return;
            // The request is moved out so that the lock can be released before the keyring call;
            // Queue and TakeAnswer stay quick meanwhile.
            request = std::move(requests_.front());
            requests_.pop_front();
        }
        AccountAnswer answer;
        answer.kind = request.kind;
        if (request.kind == AccountAnswer::Kind::Read) {
            answer.account = LoadAccount(keyring_);
            answer.error = answer.account.keyringError;
        } else {
            answer.account.id = request.id;
            answer.account.password = request.password;
            answer.account.hasPassword = !request.password.empty();
            answer.stored = SaveAccount(keyring_, request.id, request.password, &answer.error);
        }
        // Copied before the answer is moved into the queue, as it must not be read after that.
        const bool read = answer.kind == AccountAnswer::Kind::Read;
        const bool stored = answer.stored;
        {
            std::lock_guard lock(mutex_);
            answers_.push_back(std::move(answer));
        }
        // Posted after the push, so a receiver reacting at once already finds its answer.
        sink_.Post(read ? WM_ACCOUNT_READ : WM_ACCOUNT_STORED, 0, stored ? 1 : 0);
    }
}

}  // namespace web
