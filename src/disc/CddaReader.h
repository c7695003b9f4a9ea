#pragma once

#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "platform/Pipe.h"

#include <cstdint>
#include <string>
#include <thread>

class CDriveManager;

// The job of one audio track, shared by the CD reader and whoever reads the pipe.
struct _RIP_JOB {
    enum Mode { kRip = 0, kPlay = 1 };
    int mode = kRip;
    int trackIndex = 0;  // 0-based
    std::int32_t startSector = 0;
    std::int32_t endSector = 0;  // one past the last sector
    std::string title;
    platform::MessageSink* dialog = nullptr;  // progress and error messages
    platform::Pipe* pipe = nullptr;           // the reader writes and closes the write end
    platform::Event* cancel = nullptr;
    std::uint32_t discId = 0;
    platform::ManualResetEvent* readerDone = nullptr;
    platform::ManualResetEvent* writerDone = nullptr;
    platform::MessageSink* notify = nullptr;
    std::uint32_t notifyMessage = 0;
};

namespace disc {

inline constexpr std::uint32_t kSectorsPerRead = 10;

// Reads the job's track from the selected drive of `manager` (the published manager when
// null) into the job's pipe in blocks of 10 sectors. 0 when the whole track was read, -1
// otherwise. The pipe's write end is closed and the reader-done event set on every path.
int CddaReaderThread(_RIP_JOB& job, CDriveManager* manager = nullptr);

// The reader on its own thread; joined when destroyed.
class CddaReader {
public:
    CddaReader() = default;
    ~CddaReader() { Join(); }
    CddaReader(const CddaReader&) = delete;
    CddaReader& operator=(const CddaReader&) = delete;

    void Start(_RIP_JOB& job, CDriveManager* manager = nullptr);
    // Waits for the thread; its exit code (-1 when none ran).
    int Join();

private:
    std::thread thread_;
    int result_ = -1;
};

}  // namespace disc
