#pragma once

#include <cstdint>
#include <string>

// A store of named values that a settings record is read from and written to. A store is
// opened for reading or for writing, exchanges values one by one (the `saving` flag chooses
// the direction) and is closed; every operation reports success.
class CSettingsStore {
public:
    virtual ~CSettingsStore() = default;

    virtual bool OpenForRead() = 0;
    virtual bool OpenForWrite() = 0;
    // Closing a closed store succeeds. For a store opened for writing this is where the
    // values reach their medium, so a failed write shows here.
    virtual bool Close() = 0;
    // Whether a record should go on past a value that cannot be exchanged.
    virtual bool IsTolerant() const = 0;

    // Reads (saving false) or writes one value. Reading fails when the value is missing or
    // stored with another type.
    virtual bool ExchangeString(const std::string& name, std::string& value, bool saving) = 0;
    virtual bool ExchangeInt(const std::string& name, std::int32_t& value, bool saving) = 0;
};
