#pragma once

// The events that tie a worker job to the modal dialog that shows it: one stop event the
// dialog sets and the job polls, and done events the job sets when it ends. The dialog waits
// for the done events while it keeps dispatching its own messages, and remembers why it is
// closing so that it waits only once however many of its closing paths run.

#include "platform/Event.h"

#include <functional>
#include <memory>
#include <vector>

namespace publish {

// Dispatches the messages queued for the waiting thread (the dialog's window). Empty: the
// wait does not pump.
using MessagePump = std::function<void()>;

using DoneEvents = std::vector<std::unique_ptr<platform::ManualResetEvent>>;

class CJobWait {
public:
    CJobWait(platform::ManualResetEvent& stop, DoneEvents& done) : stop_(stop), done_(done) {}
    virtual ~CJobWait() = default;
    CJobWait(const CJobWait&) = delete;
    CJobWait& operator=(const CJobWait&) = delete;

    bool IsStopSignalled() const { return stop_.IsSet(); }
    // Waits until every given event is signalled, pumping messages meanwhile; true when the
    // stop event is not signalled afterwards.
    bool WaitAll(const std::vector<platform::Event*>& events, const MessagePump& pump);
    bool Wait(const MessagePump& pump);
    // Sets the stop event, then waits for the given events (none: no wait). True.
    bool StopAndWaitAll(const std::vector<platform::Event*>& events, const MessagePump& pump);
    bool Stop(const MessagePump& pump);
    // Done event `index`; an index out of range gives the first.
    platform::ManualResetEvent& GetDoneEvent(int index);
    void ResetDoneEvents();
    platform::ManualResetEvent& GetStopEvent() { return stop_; }
    int GetDoneEventCount() const { return static_cast<int>(done_.size()); }

private:
    std::vector<platform::Event*> OwnDoneEvents() const;

    platform::ManualResetEvent& stop_;
    DoneEvents& done_;
};

// Why the dialog is closing.
enum JobCloseReason : int {
    kCloseNone = 0,
    kCloseObjectDestroyed = 1,
    kCloseWindowDestroyed = 2,
    kCloseOkOrCancel = 8,
    kCloseJobEndedLate = 0x10,  // added when the job's end message came after a close began
};

class CJobEventSet : public CJobWait {
public:
    // `doneCount` done events (at least one), all signalled: an idle job counts as done. The
    // pump is used by every wait of the set.
    explicit CJobEventSet(int doneCount = 1, MessagePump pump = {});
    ~CJobEventSet() override;

    void SetPump(MessagePump pump) { pump_ = std::move(pump); }
    int GetCloseReason() const { return reason_; }

    // OK: the reason already set when there is one (no wait); else reason 8 and the result
    // of the wait (true when the job was not stopped).
    int WaitOnOK();
    // Cancel: when no reason is set, reason 8, then stop and wait.
    void StopOnCancel();
    // Window destruction: when no reason is set, reason 2, then wait without stopping.
    void WaitOnDestroy();
    // The job's end message reached a dialog that is already closing: flag it and wait.
    void WaitOnJobEnd();

private:
    platform::ManualResetEvent stopEvent_;
    DoneEvents doneEvents_;
    MessagePump pump_;
    int reason_ = kCloseNone;
};

}  // namespace publish
