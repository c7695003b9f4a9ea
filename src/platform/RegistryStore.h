#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/SettingsStore.h"

// The settings store that stands in for a registry key of the current user. Each key is one
// text file of typed values under the user's configuration folder: the key
// "Software\Qorvex\Pictavo Professional" is $XDG_CONFIG_HOME/Qorvex/Pictavo Professional.conf
// and a subkey lives in the folder of its parent's name. A store opened for writing keeps the
// values it did not touch and replaces the file atomically when it is closed.
class CRegistryStore : public CSettingsStore {
public:
    enum class ValueType { String, Dword };

    static constexpr std::size_t kMaxKeyPathLength = 260;

    // `keyPath` uses '\' or '/' between its parts; a leading "Software" part is implied.
    explicit CRegistryStore(std::string keyPath);
    ~CRegistryStore() override;
    CRegistryStore(const CRegistryStore&) = delete;
    CRegistryStore& operator=(const CRegistryStore&) = delete;

    // False when the key file does not exist or cannot be read.
    bool OpenForRead() override;
    // Creates the key's folder when missing; false when that fails, the existing file cannot
    // be read, or the folder is not writable.
    bool OpenForWrite() override;
    bool Close() override;
    bool IsTolerant() const override { return true; }

    bool ExchangeString(const std::string& name, std::string& value, bool saving) override;
    // Integers are stored as 32-bit DWORD values.
    bool ExchangeInt(const std::string& name, std::int32_t& value, bool saving) override;

    // Typed access while open. Reads fail for a missing value or one of another type.
    bool ReadString(const std::string& name, std::string& value) const;
    bool ReadDword(const std::string& name, std::uint32_t& value) const;
    bool WriteString(const std::string& name, const std::string& value);
    bool WriteDword(const std::string& name, std::uint32_t value);
    bool DeleteValue(const std::string& name);
    std::vector<std::string> GetValueNames() const;

    bool IsOpen() const { return mode_ != Mode::Closed; }
    // The file behind the key (empty when the key path is invalid).
    std::string GetFilePath() const;
    const std::string& LastError() const { return error_; }

    // The file that stands for `keyPath`; empty (with `error`) for an empty path, one longer
    // than kMaxKeyPathLength, or one with "." or ".." parts.
    static std::string FilePathForKey(const std::string& keyPath, std::string* error = nullptr);

    // The text form of a set of values, and back. Lines that cannot be read are skipped.
    struct Value {
        std::string name;
        std::variant<std::string, std::uint32_t> data;
    };
    static std::string Serialize(const std::vector<Value>& values);
    static std::vector<Value> Parse(const std::string& text);

private:
    enum class Mode { Closed, Reading, Writing };

    bool Load(const std::string& path, bool missingIsEmpty);
    Value* Find(const std::string& name);
    const Value* Find(const std::string& name) const;
    // The value `name` when it holds a T (strings and numbers are not converted).
    template <typename T>
    bool Get(const std::string& name, T& value) const;
    // Sets or adds `name`; only while writing.
    bool Put(const std::string& name, decltype(Value::data) data);
    bool Fail(std::string message);

    std::string keyPath_;
    std::string filePath_;
    Mode mode_ = Mode::Closed;
    bool dirty_ = false;
    std::vector<Value> values_;
    std::string error_;
};

// Single string values of the key "Software\Qorvex\Pictavo" (the web-service account).
// Reading empties `value` first and leaves it empty when the key or value is missing, is not
// a string, or is longer than 2047 bytes.
bool ReadRegistryString(const std::string& name, std::string& value);
// Creates the key when missing. False when the value could not be stored.
bool WriteRegistryString(const std::string& name, const std::string& value);
