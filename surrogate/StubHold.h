#pragma once
// StubHold: one more table-strong marshal of an object, held for a while.
// The run time hands a registered class object to a client as marshaled
// data; a client that got it just before the registration was revoked still
// has to reach the object's stub afterwards. The stub lives as long as some
// marshal of the object does, so holding one across the revoke keeps that
// client's connection good.
#include <windows.h>
#include <objbase.h>

#include "com/ComPtr.h"

class StubHold {
 public:
  StubHold(REFIID iid, IUnknown* object) {
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, m_stream.Receive()))) return;
    if (FAILED(CoMarshalInterface(m_stream.Get(), iid, object, MSHCTX_LOCAL, nullptr,
                                  MSHLFLAGS_TABLESTRONG))) {
      m_stream.Reset();
    }
  }
  ~StubHold() {
    if (!m_stream) return;
    const LARGE_INTEGER start = {};
    m_stream->Seek(start, STREAM_SEEK_SET, nullptr);
    CoReleaseMarshalData(m_stream.Get());
  }
  StubHold(const StubHold&) = delete;
  StubHold& operator=(const StubHold&) = delete;

 private:
  ComPtr<IStream> m_stream;
};
