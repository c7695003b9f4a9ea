/*
 * Forwards thread joining to the platform layer, which keeps that header out of DriveTask.h.
 */
#include "disc/DriveTask.h"

#include "platform/BackgroundJoin.h"

namespace disc {

void JoinInBackground(std::thread thread) {
    platform::JoinInBackground(std::move(thread));
}

void WaitForBackgroundJoins() {
    platform::WaitForBackgroundJoins();
}

}  // namespace disc
