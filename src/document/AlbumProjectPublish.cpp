/*
 * Runs one publish procedure at a time on the project's thread; even a finished run blocks the
 * next until it is joined.
 */
#include "document/AlbumProject.h"

bool CAlbumProject::StartPublishThread(void* movie, platform::MessageSink* progress,
                                       PublishProcedure procedure) {
    if (!procedure || publishThread.joinable()) return false;
    // Set before the thread starts, so the procedure sees both.
    pMovie = movie;
    hProgressWnd = progress;
    publishThread = std::thread([this, run = std::move(procedure)] { run(*this); });
    return true;
}

void CAlbumProject::JoinPublishThread() {
    if (publishThread.joinable()) publishThread.join();
}
