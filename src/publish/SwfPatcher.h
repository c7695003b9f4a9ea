#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Makes a FileAttributes tag with the use-network bit the first tag of an SWF file, so that a
// movie opened from disk may follow its photo links. Uncompressed (FWS) and zlib-compressed
// (CWS) files are accepted; a compressed file is written back compressed. Diagnostics go to
// the standard streams and, for the caller, to Error().
class CSwfPatcher {
public:
    CSwfPatcher() = default;

    bool ReadFile(const std::string& path);
    // Takes the file's bytes directly; `name` is used in diagnostics.
    void SetData(std::vector<std::uint8_t> bytes, std::string name);
    bool CheckHeader();
    // True when the flag was added (or set in an existing FileAttributes tag).
    bool SetNetworkFlag();
    // Writes through a temporary file renamed over `path`; the old file stays on failure.
    bool WriteFile(const std::string& path);
    // The file as WriteFile would write it.
    bool Serialize(std::vector<std::uint8_t>& out);

    bool IsModified() const { return modified_; }
    bool IsCompressed() const { return compressed_; }
    bool AlreadyAllowed() const { return alreadyAllowed_; }
    const std::string& Error() const { return error_; }
    const std::vector<std::uint8_t>& Data() const { return buffer_; }

private:
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    void WriteU16(std::uint16_t value);
    void WriteU32(std::uint32_t value);
    bool ReadTagHeader(std::uint32_t& code, std::uint32_t& length);
    bool Fail(const std::string& what);

    std::string name_;
    std::vector<std::uint8_t> buffer_;
    bool compressed_ = false;
    std::uint32_t length_ = 0;
    std::uint32_t position_ = 0;
    bool modified_ = false;
    bool alreadyAllowed_ = false;
    std::string error_;
};

namespace publish {

enum class NetworkPatchResult { Patched, AlreadyAllowed, Failed };

// Gives the movie at `path` network access. On Failed the file is unchanged and `error` says
// why.
NetworkPatchResult AddNetworkPrivileges(const std::string& path, std::string* error = nullptr);

// The same for a movie file held in memory (`name` in diagnostics), before it is written:
// `movie` becomes the patched file. On Failed `movie` is taken (left empty) and `error` says
// why.
NetworkPatchResult AddNetworkPrivileges(std::vector<std::uint8_t>& movie, const std::string& name,
                                        std::string* error = nullptr);

}  // namespace publish
