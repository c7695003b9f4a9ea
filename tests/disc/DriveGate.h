#pragma once

// Stand-ins for a slow drive in the disc tests: a gate a drive call waits at, and a
// watchdog that lets it go after a while, so that code that waits for the drive where it
// must not (the fault these tests look for) makes a test fail instead of hang.
#include "platform/Event.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace disctest {

struct Gate {
    platform::ManualResetEvent reached;  // a drive call arrived at the gate
    platform::ManualResetEvent go;       // and may go on
    void Pass() {
        reached.Set();
        go.Wait();
    }
};

class Watchdog {
public:
    Watchdog(Gate& gate, std::chrono::seconds after)
        : thread_([this, &gate, after] {
              if (!stop_.WaitFor(after)) {
                  fired_ = true;
                  gate.go.Set();
              }
          }) {}
    ~Watchdog() {
        stop_.Set();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    // The gate was let go by the watchdog, not by the test.
    bool Fired() const { return fired_; }

private:
    platform::ManualResetEvent stop_;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace disctest
