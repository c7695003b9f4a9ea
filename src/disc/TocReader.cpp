#include "disc/TocReader.h"

#include "disc/AudioCdTracks.h"

namespace disc {

bool CTocReader::Start(std::shared_ptr<CDriveManager> manager, bool ejectFirst,
                       platform::MessageSink* sink, std::uint32_t message) {
    if (IsRunning()) return false;
    Join();
    finished_.Reset();
    result_ = TocResult{};
    thread_ = std::thread([this, manager = std::move(manager), ejectFirst, sink, message] {
        TocResult result;
        result.manager = manager.get();
        if (manager) {
            if (ejectFirst) result.ejected = manager->Eject() != 0;
            result.read = manager->ReadToc(result.toc) != 0;
            const _DRIVE_INFO* drive = manager->GetSelectedDrive();
            if (!result.read && drive) result.why = ExplainUnreadableImage(drive->name);
        }
        result_ = std::move(result);
        finished_.Set();
        if (sink) sink->Post(message, 0, 0);
    });
    return true;
}

void CTocReader::Join() {
    if (thread_.joinable()) thread_.join();
}

TocResult CTocReader::Take() {
    Join();
    return std::move(result_);
}

}  // namespace disc
