/*
 * Checks a sink that turns posted messages into Qt events for a window. Post only queues, from any
 * thread; the events reach the receiver in the order posted once its own thread handles posted
 * events. A sink may outlive its window, and messages for a deleted one are dropped.
 */
#include "widgets/core/WindowMessage.h"

#include <QCoreApplication>
#include <QObject>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

class Receiver : public QObject {
public:
    std::vector<platform::PostedMessage> received;
    bool event(QEvent* e) override {
        if (e->type() == app::WindowMessageEvent::EventType()) {
            auto* m = static_cast<app::WindowMessageEvent*>(e);
            received.push_back({m->Msg(), m->WParam(), m->LParam()});
            return true;
        }
        // Events of other types still go to the base class, which needs them for its own work.
        return QObject::event(e);
    }
};

TEST(QtMessageSinkTest, MessagesFromAWorkerArriveInOrderOnTheWindowThread) {
    Receiver receiver;
    app::QtMessageSink sink(&receiver);
    std::thread worker([&sink] {
        for (std::uint32_t i = 0; i < 100; ++i) {
            // The negative last value checks that the sign survives the trip.
            sink.Post(2027, i, -static_cast<std::intptr_t>(i));
        }
    });
    worker.join();
    EXPECT_TRUE(receiver.received.empty()) << "posting must not deliver synchronously";
    // Delivers the queue on the calling thread, which must be the one the receiver lives in.
    QCoreApplication::sendPostedEvents(&receiver);
    ASSERT_EQ(receiver.received.size(), 100U);
    for (std::uint32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(receiver.received[i],
                  (platform::PostedMessage{2027, i, -static_cast<std::intptr_t>(i)}));
    }
}

TEST(QtMessageSinkTest, MessagesToAWindowThatHasGoneAreDropped) {
    auto* gone = new Receiver;
    Receiver alive;
    app::QtMessageSink toGone(gone);
    app::QtMessageSink toAlive(&alive);
    // One message is queued before the window is deleted and another posted after, which covers
    // both ways of missing it.
    toGone.Post(2028, 1, 2);
    toAlive.Post(2030, 5, 6);
    delete gone;
    toGone.Post(2028, 3, 4);
    // Must neither touch the deleted receiver (the sanitizer build checks) nor lose the
    // message of the live one.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(alive.received.size(), 1U);
    EXPECT_EQ(alive.received[0], (platform::PostedMessage{2030, 5, 6}));
}

}  // namespace
