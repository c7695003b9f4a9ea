#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace audio {

// A local file read sequentially by a codec module.
class FileReader {
public:
    FileReader() = default;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader() { Close(); }

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_.is_open(); }

    // Bytes read; 0 at the end of the file or on an error.
    std::size_t Read(void* buffer, std::size_t bytes);
    bool Seek(std::uint64_t offset);
    bool Skip(std::uint64_t bytes);
    std::uint64_t Tell();
    std::uint64_t Length() const { return length_; }
    // 1: a local file.
    int GetKind() const { return 1; }

private:
    std::filebuf file_;
    std::uint64_t length_ = 0;
};

inline unsigned ReadLe16(const unsigned char* p) {
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

inline std::uint32_t ReadLe32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads the first 10 bytes; for an ID3v2 tag returns the offset behind it (the synchsafe size
// plus the 10-byte header), otherwise 0. The file position is left undefined.
std::uint64_t SkipId3v2(FileReader& file);

}  // namespace audio
