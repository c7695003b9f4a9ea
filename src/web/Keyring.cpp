#include "web/Keyring.h"

#include <libsecret/secret.h>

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

bool Report(GError* gerror, std::string* error, const char* fallback) {
    if (error) *error = gerror && gerror->message ? gerror->message : fallback;
    if (gerror) g_error_free(gerror);
    return false;
}

}  // namespace

bool DesktopKeyring::Store(const std::string& name, const std::string& secret, std::string* error) {
    GError* gerror = nullptr;
    const std::string label = "Pictavo Professional: " + name;
    const gboolean stored =
        secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   secret.c_str(), nullptr, &gerror, "name", name.c_str(), nullptr);
    if (!stored || gerror) return Report(gerror, error, "The keyring did not store the secret.");
    return true;
}

bool DesktopKeyring::Lookup(const std::string& name, std::string& secret, std::string* error) {
    secret.clear();
    GError* gerror = nullptr;
    gchar* found =
        secret_password_lookup_sync(Schema(), nullptr, &gerror, "name", name.c_str(), nullptr);
    if (gerror) return Report(gerror, error, "The keyring could not be read.");
    if (found == nullptr) {
        if (error) error->clear();
        return false;
    }
    secret = found;
    secret_password_free(found);
    return true;
}

bool DesktopKeyring::Remove(const std::string& name, std::string* error) {
    GError* gerror = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &gerror, "name", name.c_str(), nullptr);
    if (gerror) return Report(gerror, error, "The keyring could not be changed.");
    return true;
}

}  // namespace web
