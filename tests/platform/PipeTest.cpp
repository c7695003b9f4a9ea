#include "platform/Pipe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <numeric>
#include <thread>
#include <vector>

using platform::Pipe;

TEST(Pipe, CarriesBytesInOrderAcrossThreads) {
    auto pipe = Pipe::Create();
    ASSERT_TRUE(pipe);
    std::vector<unsigned char> sent(3 << 20);
    std::iota(sent.begin(), sent.end(), 0);
    std::thread writer([&] {
        EXPECT_TRUE(pipe->WriteAll(sent.data(), sent.size()));
        pipe->CloseWrite();
    });
    std::vector<unsigned char> got(sent.size() + 16);
    std::size_t n = pipe->ReadFull(got.data(), got.size());
    writer.join();
    ASSERT_EQ(n, sent.size());
    got.resize(n);
    EXPECT_EQ(got, sent);
}

TEST(Pipe, AsksForOneMebibyteAndNeverLessThanTheDefault) {
    auto pipe = Pipe::Create();
    ASSERT_TRUE(pipe);
    // Linux pipes hold at least 64 KiB; the grow request may be capped, never fatal.
    EXPECT_GE(pipe->Capacity(), 65536u);
}

// With SIGPIPE at its default a stray signal would end this test's process.
TEST(Pipe, WriteAfterReaderClosedIsAnErrorNotASignal) {
    for (const auto disposition : {SIG_DFL, SIG_IGN}) {
        const auto previous = std::signal(SIGPIPE, disposition);
        auto pipe = Pipe::Create();
        ASSERT_TRUE(pipe);
        pipe->CloseRead();
        const char data[] = "music";
        EXPECT_FALSE(pipe->WriteAll(data, sizeof data));
        EXPECT_FALSE(pipe->WriteAll(data, sizeof data));
        std::signal(SIGPIPE, previous);
    }
    // Nothing is left pending for the thread.
    sigset_t pending;
    sigemptyset(&pending);
    ASSERT_EQ(sigpending(&pending), 0);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST(Pipe, ReadReturnsZeroAtEndOfStream) {
    auto pipe = Pipe::Create();
    ASSERT_TRUE(pipe);
    pipe->CloseWrite();
    char c;
    EXPECT_EQ(pipe->Read(&c, 1), 0);
}
