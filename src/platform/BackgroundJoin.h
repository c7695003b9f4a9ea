#pragma once

#include <chrono>
#include <thread>

namespace platform {

// Joins `thread` on a thread of its own, so that an owner that goes away (a window closing)
// never waits for work that is still running: a drive or a server that takes seconds to
// answer. The work must own or share whatever it uses. The last threads are joined when the
// program ends.
void JoinInBackground(std::thread thread);
// Waits until every thread handed to JoinInBackground has ended and been joined.
void WaitForBackgroundJoins();
// The same with a limit; false when threads were still running when it passed.
bool WaitForBackgroundJoins(std::chrono::milliseconds timeout);

}  // namespace platform
