#pragma once

#include "disc/DriveManager.h"
#include "disc/DriveTask.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"

#include <cstdint>
#include <memory>
#include <string>

namespace disc {

// What one look at a drive's table of contents found.
struct TocResult {
    const CDriveManager* manager = nullptr;  // the drives it was read from
    bool ejected = false;                    // an eject was asked for and worked
    bool read = false;                       // the TOC was read
    CdToc toc;
    std::string why;  // when not read: what the image's files tell, if anything
};

// Reads the TOC of the manager's selected drive, ejecting the disc first when asked, on a
// thread of its own: a drive may take seconds to answer and the window keeps working. One
// read at a time; when it has ended, the sink gets the message and Take() gives the result.
// A reader destroyed while its read runs lets the read end on its own (it shares the manager).
class CTocReader {
public:
    CTocReader() = default;
    CTocReader(const CTocReader&) = delete;
    CTocReader& operator=(const CTocReader&) = delete;

    // False while a read still runs.
    bool Start(std::shared_ptr<CDriveManager> manager, bool ejectFirst, platform::MessageSink* sink,
               std::uint32_t message);
    bool IsRunning() const { return task_.IsRunning(); }
    platform::ManualResetEvent& Finished() { return task_.Finished(); }
    // Waits for the read in progress, if any.
    void Join() { task_.Join(); }
    // After the message: the result of the last read (joins its thread).
    TocResult Take();

private:
    CDriveTask<TocResult> task_;
};

}  // namespace disc
