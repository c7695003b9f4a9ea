/*
 * Waits for done events in slices of about 50 ms, running the message pump between them, and
 * remembers why a dialog began to close. CJobEventSet owns the stop and done events and lends them
 * by reference to its base CJobWait, which does the waiting. The closing paths act while the
 * reason is still kCloseNone; WaitOnJobEnd is the reverse and acts once a reason is set.
 */
#include "publish/JobEventSet.h"

#include <algorithm>
#include <chrono>

namespace publish {
namespace {

// The longest a wait goes without dispatching messages.
constexpr std::chrono::milliseconds kPumpInterval{50};

}  // namespace

bool CJobWait::WaitAll(const std::vector<platform::Event*>& events, const MessagePump& pump) {
    for (;;) {
        // The search starts again from the first event on each pass and steps over null entries;
        // an empty list ends the loop at once.
        auto unset = std::find_if(events.begin(), events.end(),
                                  [](const platform::Event* e) { return e && !e->IsSet(); });
        if (unset == events.end()) break;
        if (pump) pump();
        // Waiting on the first unset event returns as soon as the job ends; the interval keeps
        // the window's messages flowing meanwhile.
        (*unset)->WaitFor(kPumpInterval);
    }
    return !stop_.IsSet();
}

std::vector<platform::Event*> CJobWait::OwnDoneEvents() const {
    std::vector<platform::Event*> events;
    for (const auto& e : done_) events.push_back(e.get());
    return events;
}

bool CJobWait::Wait(const MessagePump& pump) {
    return WaitAll(OwnDoneEvents(), pump);
}

bool CJobWait::StopAndWaitAll(const std::vector<platform::Event*>& events,
                              const MessagePump& pump) {
    stop_.Set();
    if (!events.empty()) WaitAll(events, pump);
    return true;
}

bool CJobWait::Stop(const MessagePump& pump) {
    return StopAndWaitAll(OwnDoneEvents(), pump);
}

platform::ManualResetEvent& CJobWait::GetDoneEvent(int index) {
    if (index < 0 || index >= static_cast<int>(done_.size())) index = 0;
    return *done_[static_cast<std::size_t>(index)];
}

void CJobWait::ResetDoneEvents() {
    for (auto& e : done_) e->Reset();
}

// The base is constructed before stopEvent_ and doneEvents_ exist, so its constructor may bind the
// references but not use them.
CJobEventSet::CJobEventSet(int doneCount, MessagePump pump)
    : CJobWait(stopEvent_, doneEvents_), pump_(std::move(pump)) {
    const int count = std::max(doneCount, 1);
    for (int i = 0; i < count; ++i) {
        doneEvents_.push_back(std::make_unique<platform::ManualResetEvent>(true));
    }
}

CJobEventSet::~CJobEventSet() {
    if (reason_ == kCloseNone) {
        // Set before waiting, because the pump may dispatch a message that enters another closing
        // path, which then returns at once.
        reason_ = kCloseObjectDestroyed;
        Stop(pump_);
    }
}

int CJobEventSet::WaitOnOK() {
    if (reason_ != kCloseNone) return reason_;
    reason_ = kCloseOkOrCancel;
    return Wait(pump_) ? 1 : 0;
}

void CJobEventSet::StopOnCancel() {
    if (reason_ != kCloseNone) return;
    reason_ = kCloseOkOrCancel;
    Stop(pump_);
}

void CJobEventSet::WaitOnDestroy() {
    if (reason_ != kCloseNone) return;
    reason_ = kCloseWindowDestroyed;
    Wait(pump_);
}

void CJobEventSet::WaitOnJobEnd() {
    if (reason_ == kCloseNone) return;
    // The flag is added to the first reason: 8 becomes 0x18.
    reason_ |= kCloseJobEndedLate;
    Wait(pump_);
}

}  // namespace publish
