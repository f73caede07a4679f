// The system-call helpers: a failure always reads as one, and a write hands
// over every byte, in pieces, or fails.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "com/LastError.h"
#include "com/WriteAll.h"
#include "tests/support/Pipe.h"

namespace {

TEST(LastErrorResultTest, AFailureWithoutACodeIsStillAFailure) {
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(E_ACCESSDENIED, LastErrorResult());
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(E_FAIL, LastErrorResult());
}

// More than one piece through a pipe whose buffer is far smaller: the writer
// waits for the reader, and the reader gets every byte in order.
TEST(WriteAllTest, WritesEveryByteThroughASmallPipe) {
  Pipe pipe;
  ASSERT_TRUE(pipe.Open(4096));
  std::string sent(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 251);

  std::string received;
  std::thread drain([&] {
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(pipe.read.Get(), chunk, sizeof(chunk), &got, nullptr) && got) received.append(chunk, got);
  });
  EXPECT_EQ(S_OK, WriteAll(pipe.write.Get(), sent.data(), sent.size()));
  pipe.write.Close();
  drain.join();
  EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
}

TEST(WriteAllTest, AWriteThatCannotGoThroughFails) {
  Pipe pipe;
  ASSERT_TRUE(pipe.Open());
  pipe.read.Close();  // the reader is gone before anything is written
  const HRESULT hr = WriteAll(pipe.write.Get(), "x", 1);
  EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
  EXPECT_EQ(S_OK, WriteAll(pipe.write.Get(), "", 0)) << "nothing to write is no write";
}

}  // namespace
