/*
 * Posts two messages from a worker thread and checks that the sink keeps their order and contents,
 * and that WaitFor tells an arrived number from a timeout.
 */
#include "platform/MessageSink.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

TEST(RecordingMessageSink, KeepsMessagesInPostOrderAndWaits) {
    platform::RecordingMessageSink sink;
    std::thread worker([&] {
        sink.Post(2027, 1, 0);
        sink.Post(2030, 0, -1);
    });
    EXPECT_TRUE(sink.WaitFor(2030, 2s));
    worker.join();
    EXPECT_EQ(sink.Numbers(), (std::vector<std::uint32_t>{2027, 2030}));
    EXPECT_EQ(sink.Messages()[1], (platform::PostedMessage{2030, 0, -1}));
    EXPECT_FALSE(sink.WaitFor(2028, 1ms));
}
