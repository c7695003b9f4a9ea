#pragma once

#include <string>

namespace web {

// A place for secrets. The program uses the desktop keyring; tests may use another.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // False (with `error`) when the secret could not be stored: no keyring, locked, refused.
    virtual bool Store(const std::string& name, const std::string& secret, std::string* error) = 0;
    // False when there is no such secret or no keyring.
    virtual bool Lookup(const std::string& name, std::string& secret, std::string* error) = 0;
    virtual bool Remove(const std::string& name, std::string* error) = 0;
};

// The desktop keyring (the Secret Service on the session bus, through libsecret).
class DesktopKeyring : public SecretStore {
public:
    bool Store(const std::string& name, const std::string& secret, std::string* error) override;
    bool Lookup(const std::string& name, std::string& secret, std::string* error) override;
    bool Remove(const std::string& name, std::string* error) override;
};

}  // namespace web
