#include "web/Keyring.h"

#include <libsecret/secret.h>

#include <algorithm>

namespace web {
namespace {

const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.qorvex.PictavoProfessional.Account",
        SECRET_SCHEMA_NONE,
        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

constexpr const char* kTextClosed = "The keyring is no longer asked.";

bool Report(GError* gerror, std::string* error, const char* fallback) {
    if (error) *error = gerror && gerror->message ? gerror->message : fallback;
    if (gerror) g_error_free(gerror);
    return false;
}

// One asynchronous call's answer, filled by its callback on the calling thread.
struct Answer {
    bool done = false;
    gboolean ok = FALSE;
    gchar* found = nullptr;
    GError* error = nullptr;
};

void OnStored(GObject*, GAsyncResult* result, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    answer->ok = secret_password_store_finish(result, &answer->error);
    answer->done = true;
}

void OnLookedUp(GObject*, GAsyncResult* result, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    answer->found = secret_password_lookup_finish(result, &answer->error);
    answer->done = true;
}

void OnCleared(GObject*, GAsyncResult* result, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    answer->ok = secret_password_clear_finish(result, &answer->error);
    answer->done = true;
}

}  // namespace

DesktopKeyring::~DesktopKeyring() {
    Close();
}

void DesktopKeyring::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (void* pending : pending_) g_cancellable_cancel(static_cast<GCancellable*>(pending));
}

template <typename Begin, typename Done>
bool DesktopKeyring::RunCall(Begin begin, Done done) {
    GCancellable* cancellable = g_cancellable_new();
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            g_object_unref(cancellable);
            return false;
        }
        pending_.push_back(cancellable);
    }
    // The answer is dispatched to the main context that is the thread's default when the call
    // starts: a private one, so that no other loop (the window's) is involved.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    begin(cancellable);
    while (!done()) g_main_context_iteration(context, TRUE);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    {
        std::lock_guard lock(mutex_);
        pending_.erase(std::find(pending_.begin(), pending_.end(), cancellable));
    }
    g_object_unref(cancellable);
    return true;
}

bool DesktopKeyring::Store(const std::string& name, const std::string& secret, std::string* error) {
    const std::string label = "Pictavo Professional: " + name;
    Answer answer;
    const bool ran = RunCall(
        [&](GCancellable* cancellable) {
            secret_password_store(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                  secret.c_str(), cancellable, OnStored, &answer, "name",
                                  name.c_str(), nullptr);
        },
        [&] { return answer.done; });
    if (!ran) return Report(nullptr, error, kTextClosed);
    if (!answer.ok || answer.error) {
        return Report(answer.error, error, "The keyring did not store the secret.");
    }
    return true;
}

bool DesktopKeyring::Lookup(const std::string& name, std::string& secret, std::string* error) {
    secret.clear();
    Answer answer;
    const bool ran = RunCall(
        [&](GCancellable* cancellable) {
            secret_password_lookup(Schema(), cancellable, OnLookedUp, &answer, "name", name.c_str(),
                                   nullptr);
        },
        [&] { return answer.done; });
    if (!ran) return Report(nullptr, error, kTextClosed);
    if (answer.error) {
        if (answer.found) secret_password_free(answer.found);
        return Report(answer.error, error, "The keyring could not be read.");
    }
    if (answer.found == nullptr) {
        if (error) error->clear();
        return false;
    }
    secret = answer.found;
    secret_password_free(answer.found);
    return true;
}

bool DesktopKeyring::Remove(const std::string& name, std::string* error) {
    Answer answer;
    const bool ran = RunCall(
        [&](GCancellable* cancellable) {
            secret_password_clear(Schema(), cancellable, OnCleared, &answer, "name", name.c_str(),
                                  nullptr);
        },
        [&] { return answer.done; });
    if (!ran) return Report(nullptr, error, kTextClosed);
    if (answer.error) return Report(answer.error, error, "The keyring could not be changed.");
    return true;
}

}  // namespace web
