/*
 * Runs an optional eject and then the table of contents read as one piece of work on a CDriveTask,
 * and returns all findings in a single TocResult.
 */
#include "disc/TocReader.h"

#include "disc/AudioCdTracks.h"

namespace disc {

bool CTocReader::Start(std::shared_ptr<CDriveManager> manager, bool ejectFirst,
                       platform::MessageSink* sink, std::uint32_t message) {
    // CDriveTask::Start would abandon a running read; refusing here keeps two reads off the same
    // manager.
    if (IsRunning()) return false;
    task_.Start(
        [manager = std::move(manager), ejectFirst] {
            TocResult result;
            result.manager = manager.get();
            if (manager) {
                if (ejectFirst) result.ejected = manager->Eject() != 0;
                result.read = manager->ReadToc(result.toc) != 0;
                const _DRIVE_INFO* drive = manager->GetSelectedDrive();
                if (!result.read && drive) result.why = ExplainUnreadableImage(drive->name);
            }
            return result;
        },
        sink, message);
    return true;
}

TocResult CTocReader::Take() {
    std::optional<TocResult> result = task_.Take();
    // With nothing to take, the default result has a null manager.
    return result ? std::move(*result) : TocResult{};
}

}  // namespace disc
