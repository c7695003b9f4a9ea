/*
 * Reads one audio track from a CD drive and pushes its sectors into the job's pipe block by block,
 * posting progress to the job's dialog. CddaReader::Start runs CddaReaderThread on a thread of its
 * own, and Join waits for it and hands back its result. The job is shared with the pipe's other
 * end, so the closing steps run after failures and cancels too.
 */
#include "disc/CddaReader.h"

#include "disc/DiscMessages.h"
#include "disc/DriveManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace disc {

namespace {

void Post(const _RIP_JOB& job, std::uint32_t msg, std::intptr_t lParam) {
    if (job.dialog) job.dialog->Post(msg, static_cast<std::uintptr_t>(job.trackIndex), lParam);
}

}  // namespace

int CddaReaderThread(_RIP_JOB& job, CDriveManager* manager) {
    if (!manager) manager = g_pDriveManager.load();
    std::unique_ptr<AudioDevice> device;
    // The work sits in a lambda so that an early return still reaches the closing steps after it.
    const int result = [&]() -> int {
        if (!manager) return -1;
        device = manager->OpenSelectedDevice();
        if (!device) {
            Post(job, WM_RIP_READ_ERROR, 0);
            return -1;
        }
        std::vector<std::uint8_t> buffer(kSectorsPerRead * kCddaSectorSize);
        // A first read before the track lets the drive spin up and settle; its data is not used.
        _CDDA_READ_REQUEST request;
        // Clamped at sector 0: a track starting at 150 is warmed up from 140, one starting at 5
        // from 0.
        request.start = job.startSector > static_cast<std::int32_t>(kSectorsPerRead)
                            ? job.startSector - static_cast<std::int32_t>(kSectorsPerRead)
                            : 0;
        request.count = kSectorsPerRead;
        request.size = static_cast<std::uint32_t>(buffer.size());
        request.buffer = buffer.data();
        if (!manager->ReadAudioSectors(*device, request)) {
            Post(job, WM_RIP_READ_ERROR, 0);
            return -1;
        }
        const std::int64_t total = std::max<std::int64_t>(1, job.endSector - job.startSector);
        std::int64_t done = 0;
        for (std::int32_t p = job.startSector; p < job.endSector;) {
            if (job.cancel && job.cancel->IsSet()) {
                Post(job, WM_RIP_CANCELLED, 0);
                return -1;
            }
            const auto n = static_cast<std::uint32_t>(
                std::min<std::int64_t>(kSectorsPerRead, job.endSector - p));
            std::memset(buffer.data(), 0, buffer.size());
            request.start = p;
            request.count = n;
            request.size = n * kCddaSectorSize;
            if (!manager->ReadAudioSectors(*device, request)) {
                Post(job, WM_RIP_READ_ERROR, 0);
                return -1;
            }
            // A player that left does not stop the track being read; a WAV writer that left
            // has failed (and said why), so nothing more of the track can be kept.
            if (job.pipe && !job.pipe->WriteAll(buffer.data(), request.size) &&
                job.mode == _RIP_JOB::kRip) {
                return -1;
            }
            done += n;
            // Full blocks of 10 meet a multiple of 75 at 150, 300 and so on, every two seconds of
            // audio. A rip posts thousandths: 1500 of 20000 sectors gives 75.
            if (done % 75 == 0) {
                if (job.mode == _RIP_JOB::kRip) {
                    Post(job, WM_RIP_PROGRESS, static_cast<std::intptr_t>(done * 1000 / total));
                } else {
                    Post(job, WM_CDPLAY_POSITION, static_cast<std::intptr_t>(done));
                }
            }
            p += static_cast<std::int32_t>(n);
        }
        return 0;
    }();
    if (job.pipe) job.pipe->CloseWrite();
    // Set before the drive is released, so a waiter woken here may still find it open.
    if (job.readerDone) job.readerDone->Set();
    device.reset();
    return result;
}

void CddaReader::Start(_RIP_JOB& job, CDriveManager* manager) {
    // Assigning to a joinable std::thread would terminate the program. The job is captured by
    // reference and must outlive the run.
    Join();
    thread_ = std::thread([this, &job, manager] { result_ = CddaReaderThread(job, manager); });
}

int CddaReader::Join() {
    // The join also makes the thread's write to result_ visible here without a lock.
    if (thread_.joinable()) thread_.join();
    return result_;
}

}  // namespace disc
