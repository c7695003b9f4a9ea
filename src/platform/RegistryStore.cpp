/*
 * Keeps named string and 32-bit values in text files, one file for each key path. Opening loads
 * the whole file into memory, reads and writes then work on that list, and Close writes it back
 * only if it was opened for writing and changed. The mode gates all access: reads need an open
 * store, changes need one opened for writing. The two functions at the end wrap one open, access
 * and close on a fixed key.
 */
#include "platform/RegistryStore.h"

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/AtomicFile.h"
#include "platform/SpecialFolders.h"

namespace {

constexpr const char* kAccountKey = "Software\\Qorvex\\Pictavo";
constexpr std::size_t kAccountValueLimit = 2047;

bool EqualsIgnoreCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

// Escaping line breaks keeps a value on one line, and escaping '=' lets the first bare one end the
// name. The name "a=b" with the value "c" is stored as "a\=b=c".
void AppendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            case '=':
                out += "\\=";
                break;
            default:
                out += c;
        }
    }
}

// Reads escaped text from `line` at `pos` up to an unescaped `stop` (or the end when stop is
// '\0'). False for an unknown escape or a missing stop character.
bool ReadEscaped(const std::string& line, std::size_t& pos, char stop, std::string& out) {
    while (pos < line.size()) {
        char c = line[pos++];
        // A stop of '\0' means none, so a NUL byte in the line is then ordinary text.
        if (stop != '\0' && c == stop) return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A lone backslash at the end of the line is an incomplete escape.
        if (pos >= line.size()) return false;
        switch (line[pos++]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '0':
                out += '\0';
                break;
            case '=':
                out += '=';
                break;
            default:
                return false;
        }
    }
    return stop == '\0';
}

}  // namespace

CRegistryStore::CRegistryStore(std::string keyPath) : keyPath_(std::move(keyPath)) {}

CRegistryStore::~CRegistryStore() {
    Close();
}

// Turns a key path into a file below the settings folder: "Software\A\B" and "A/B" both give
// "A/B.conf" there. An empty string means failure.
std::string CRegistryStore::FilePathForKey(const std::string& keyPath, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why + ": \"" + keyPath + "\"";
        return std::string();
    };
    if (keyPath.size() > kMaxKeyPathLength) return fail("registry key path too long");
    std::vector<std::string> parts;
    std::string part;
    // The added backslash ends the last part, so it needs no handling after the loop. Empty parts
    // from doubled or outer separators are dropped.
    for (char c : keyPath + '\\') {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!parts.empty() && EqualsIgnoreCase(parts.front(), "Software")) parts.erase(parts.begin());
    if (parts.empty()) return fail("empty registry key path");
    for (const auto& p : parts) {
        // Such a part would lead out of the settings folder or name the folder itself. Only whole
        // parts count, so "a..b" is accepted.
        if (p == "." || p == "..") return fail("invalid registry key path");
    }
    std::string path = platform::GetConfigFolder();
    for (const auto& p : parts) path += "/" + p;
    return path + ".conf";
}

std::string CRegistryStore::GetFilePath() const {
    return FilePathForKey(keyPath_);
}

bool CRegistryStore::Fail(std::string message) {
    error_ = std::move(message);
    return false;
}

// The old values go first, so a failed load leaves the list empty. Only OpenForWrite accepts a
// missing file, as a store yet to be created.
bool CRegistryStore::Load(const std::string& path, bool missingIsEmpty) {
    values_.clear();
    if (missingIsEmpty && ::access(path.c_str(), F_OK) != 0) return true;
    std::string text;
    if (!platform::ReadWholeFile(path, text, &error_)) return false;
    values_ = Parse(text);
    return true;
}

bool CRegistryStore::OpenForRead() {
    // Commits pending changes of an earlier write session before filePath_ and the values are
    // replaced.
    Close();
    filePath_ = FilePathForKey(keyPath_, &error_);
    if (filePath_.empty()) return false;
    if (!Load(filePath_, false)) return false;
    mode_ = Mode::Reading;
    dirty_ = false;
    return true;
}

bool CRegistryStore::OpenForWrite() {
    Close();
    filePath_ = FilePathForKey(keyPath_, &error_);
    if (filePath_.empty()) return false;
    const std::string folder = filePath_.substr(0, filePath_.find_last_of('/'));
    if (!platform::CreateDirectories(folder, &error_)) return false;
    // Tested at opening so that the caller learns of it before making changes, not from Close.
    if (::access(folder.c_str(), W_OK) != 0) return Fail("settings folder not writable: " + folder);
    // If an existing file cannot be read, the mode stays Closed, so a later Close does not
    // overwrite it with an empty list.
    if (!Load(filePath_, true)) return false;
    mode_ = Mode::Writing;
    dirty_ = false;
    return true;
}

bool CRegistryStore::Close() {
    // Taken before the mode and flag are reset. The reset comes ahead of the write, so a failed
    // commit is reported once and not tried again by the destructor.
    const bool commit = mode_ == Mode::Writing && dirty_;
    mode_ = Mode::Closed;
    dirty_ = false;
    if (!commit) return true;
    return platform::WriteFileAtomically(filePath_, Serialize(values_), &error_);
}

CRegistryStore::Value* CRegistryStore::Find(const std::string& name) {
    auto it = std::find_if(values_.begin(), values_.end(),
                           [&](const Value& v) { return v.name == name; });
    return it == values_.end() ? nullptr : &*it;
}

const CRegistryStore::Value* CRegistryStore::Find(const std::string& name) const {
    // The cast only lets both overloads share one search; the result is handed back as const.
    return const_cast<CRegistryStore*>(this)->Find(name);
}

template <typename T>
bool CRegistryStore::Get(const std::string& name, T& value) const {
    if (mode_ == Mode::Closed) return false;
    const Value* v = Find(name);
    // The stored type must match exactly: asking for a number under a name that holds a string
    // fails and leaves `value` as it was.
    const T* data = v ? std::get_if<T>(&v->data) : nullptr;
    if (!data) return false;
    value = *data;
    return true;
}

bool CRegistryStore::ReadString(const std::string& name, std::string& value) const {
    return Get(name, value);
}

bool CRegistryStore::ReadDword(const std::string& name, std::uint32_t& value) const {
    return Get(name, value);
}

// Replaces a value in place, even one of the other type, so the file keeps its order; new names go
// to the end. An empty name is refused because Parse would skip its line.
bool CRegistryStore::Put(const std::string& name, decltype(Value::data) data) {
    if (mode_ != Mode::Writing || name.empty()) return false;
    if (Value* v = Find(name)) {
        v->data = std::move(data);
    } else {
        values_.push_back({name, std::move(data)});
    }
    // Set even when the new value equals the old, so Close then rewrites the file.
    dirty_ = true;
    return true;
}

bool CRegistryStore::WriteString(const std::string& name, const std::string& value) {
    return Put(name, value);
}

bool CRegistryStore::WriteDword(const std::string& name, std::uint32_t value) {
    return Put(name, value);
}

bool CRegistryStore::DeleteValue(const std::string& name) {
    if (mode_ != Mode::Writing) return false;
    auto it = std::find_if(values_.begin(), values_.end(),
                           [&](const Value& v) { return v.name == name; });
    // A missing name is reported as false and does not mark the store as changed.
    if (it == values_.end()) return false;
    values_.erase(it);
    dirty_ = true;
    return true;
}

std::vector<std::string> CRegistryStore::GetValueNames() const {
    std::vector<std::string> names;
    if (mode_ == Mode::Closed) return names;
    for (const auto& v : values_) names.push_back(v.name);
    return names;
}

// One call serves both directions, so a caller can list its settings once for loading and saving.
// When loading fails, `value` keeps what it held, which may be a default.
bool CRegistryStore::ExchangeString(const std::string& name, std::string& value, bool saving) {
    return saving ? WriteString(name, value) : ReadString(name, value);
}

bool CRegistryStore::ExchangeInt(const std::string& name, std::int32_t& value, bool saving) {
    // Negative numbers travel as their unsigned bit pattern: -1 is stored as 4294967295 and reads
    // back as -1.
    if (saving) return WriteDword(name, static_cast<std::uint32_t>(value));
    std::uint32_t stored = 0;
    if (!ReadDword(name, stored)) return false;
    value = static_cast<std::int32_t>(stored);
    return true;
}

std::string CRegistryStore::Serialize(const std::vector<Value>& values) {
    std::string out = "# Settings, one value a line: type name=value\n";
    for (const auto& v : values) {
        if (const auto* s = std::get_if<std::string>(&v.data)) {
            out += "sz ";
            AppendEscaped(out, v.name);
            out += '=';
            AppendEscaped(out, *s);
        } else {
            out += "dword ";
            AppendEscaped(out, v.name);
            out += '=';
            out += std::to_string(std::get<std::uint32_t>(v.data));
        }
        out += '\n';
    }
    return out;
}

// Reads what Serialize writes. A line that cannot be understood is skipped rather than failing the
// load, and is gone from the file after the next commit.
std::vector<CRegistryStore::Value> CRegistryStore::Parse(const std::string& text) {
    std::vector<Value> values;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string type = line.substr(0, space);
        std::size_t pos = space + 1;
        std::string name;
        std::string raw;
        // The name stops at the first unescaped '=' and leaves `pos` just after it, where the
        // value begins.
        if (!ReadEscaped(line, pos, '=', name) || name.empty()) continue;
        if (!ReadEscaped(line, pos, '\0', raw)) continue;
        Value value{name, std::string()};
        if (type == "sz") {
            value.data = raw;
        } else if (type == "dword") {
            std::uint32_t n = 0;
            auto [ptr, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), n);
            // The whole text must be a number that fits 32 bits: "12x" stops early at 'x', and
            // 4294967296 is out of range.
            if (ec != std::errc() || ptr != raw.data() + raw.size() || raw.empty()) continue;
            value.data = n;
        } else {
            continue;
        }
        // A name that appears twice keeps its last value, in the place of the first.
        auto it = std::find_if(values.begin(), values.end(),
                               [&](const Value& v) { return v.name == name; });
        if (it != values.end()) {
            it->data = value.data;
        } else {
            values.push_back(std::move(value));
        }
    }
    return values;
}

// The output is cleared first, so it is empty after every failure. An empty stored value counts as
// a failure too.
bool ReadRegistryString(const std::string& name, std::string& value) {
    value.clear();
    CRegistryStore store(kAccountKey);
    if (!store.OpenForRead()) return false;
    std::string stored;
    const bool read = store.ReadString(name, stored);
    store.Close();
    // The limit is in bytes and inclusive: 2047 is accepted, 2048 is not.
    if (!read || stored.empty() || stored.size() > kAccountValueLimit) return false;
    value = std::move(stored);
    return true;
}

bool WriteRegistryString(const std::string& name, const std::string& value) {
    CRegistryStore store(kAccountKey);
    if (!store.OpenForWrite()) return false;
    const bool written = store.WriteString(name, value);
    // Close comes first so that it runs even when the value was refused. The file is written here,
    // so success needs both results.
    return store.Close() && written;
}
