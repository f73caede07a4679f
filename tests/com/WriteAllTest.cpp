// The system-call helpers: a failure always reads as one, and a write hands
// over every byte, in pieces, or fails.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "com/LastError.h"
#include "com/ScopedHandle.h"
#include "com/WriteAll.h"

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
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 4096));
  ScopedHandle reader(readEnd);
  ScopedHandle writer(writeEnd);
  std::string sent(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 251);

  std::string received;
  std::thread drain([&] {
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(reader.Get(), chunk, sizeof(chunk), &got, nullptr) && got) received.append(chunk, got);
  });
  EXPECT_EQ(S_OK, WriteAll(writer.Get(), sent.data(), sent.size()));
  writer.Close();
  drain.join();
  EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
}

TEST(WriteAllTest, AWriteThatCannotGoThroughFails) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  ScopedHandle reader(readEnd);
  ScopedHandle writer(writeEnd);
  reader.Close();  // the reader is gone before anything is written
  const HRESULT hr = WriteAll(writer.Get(), "x", 1);
  EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
  EXPECT_EQ(S_OK, WriteAll(writer.Get(), "", 0)) << "nothing to write is no write";
}

}  // namespace
