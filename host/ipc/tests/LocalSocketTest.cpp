// Tests of local streams: bytes both ways, silent and closed peers, a left-over socket, shutdown.
#include "host/ipc/LocalSocket.h"

#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using host::LocalListener;
using host::LocalStream;

TEST(LocalSocket, ConnectsAcceptsAndCarriesBytesBothWays) {
    orbtest::TempRoot root;
    LocalListener listener;
    ASSERT_TRUE(listener.Listen("pipe"));
    LocalStream client = LocalStream::Connect("pipe");
    ASSERT_TRUE(client.valid());
    // Connecting succeeds before anyone accepts, as the connection waits in the listener's
    // backlog; that makes the descriptor readable.
    ASSERT_EQ(host::WaitReadable({listener.fd()}, 1000).size(), 1u);
    LocalStream server = listener.Accept();
    ASSERT_TRUE(server.valid());

    ASSERT_TRUE(client.WriteAll("hello", 5, 1000));
    char in[5];
    EXPECT_EQ(server.ReadExact(in, 5, 1000), 1);
    EXPECT_EQ(std::string(in, 5), "hello");
    ASSERT_TRUE(server.WriteAll("ok", 2, 1000));
    EXPECT_EQ(client.ReadExact(in, 2, 1000), 1);
    EXPECT_EQ(std::string(in, 2), "ok");
}

TEST(LocalSocket, ReadsGiveUpWhenThePeerIsSilentAndReportAClosedPeer) {
    orbtest::TempRoot root;
    LocalListener listener;
    ASSERT_TRUE(listener.Listen("pipe"));
    LocalStream client = LocalStream::Connect("pipe");
    host::WaitReadable({listener.fd()}, 1000);
    LocalStream server = listener.Accept();
    char in[4];
    EXPECT_EQ(client.ReadExact(in, 4, 100), -2) << "the time ran out";
    // Half a message, then the peer goes: the read reports the close, not a wait.
    server.WriteAll("ab", 2, 100);
    server.Close();
    // Two of the four bytes do arrive, yet the result is 0, since the message can no longer be
    // completed.
    EXPECT_EQ(client.ReadExact(in, 4, 1000), 0);
}

TEST(LocalSocket, NoListenerMeansNoStreamAndALeftOverSocketIsReplaced) {
    orbtest::TempRoot root;
    EXPECT_FALSE(LocalStream::Connect("nobody").valid());
    {
        LocalListener first;
        ASSERT_TRUE(first.Listen("pipe"));
        // The scope ends with `second` destroyed first. It never listened, so it leaves the file
        // alone, and `first` then closes and removes it.
        LocalListener second;
        EXPECT_FALSE(second.Listen("pipe")) << "a live listener keeps its name";
    }
    LocalListener again;
    EXPECT_TRUE(again.Listen("pipe"));
}

TEST(LocalSocket, ShutdownWakesABlockedReader) {
    orbtest::TempRoot root;
    LocalListener listener;
    ASSERT_TRUE(listener.Listen("pipe"));
    LocalStream client = LocalStream::Connect("pipe");
    host::WaitReadable({listener.fd()}, 1000);
    LocalStream server = listener.Accept();
    // ReadExact never returns 99, so the 0 checked at the end must come from the thread.
    int result = 99;
    std::thread reader([&] {
        char in[1];
        // Without a time limit, only the shutdown can end this read.
        result = client.ReadExact(in, 1, -1);
    });
    // Gives the thread time to block. Should it start later, the read still finds the stream ended
    // and returns 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.Shutdown();
    reader.join();
    EXPECT_EQ(result, 0);
}

} // namespace
