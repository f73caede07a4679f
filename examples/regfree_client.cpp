// regfree_client: Kelvane with nothing registered, in process and from
// another apartment.
//
// The program's application manifest (regfree_client.exe.manifest beside
// it, or the same text embedded as its resource 1: regfree_embedded.exe)
// names the Kelvane assembly, whose manifest Kelvane.Kelvane.manifest lies
// beside kelvane.dll, kelvaneps.dll and tavsim.dll in the SDK's bin/. COM
// then finds the classes, the ProgID and the interfaces' proxies there
// instead of in the registry. Copy bin/ and this program with its manifest
// into one folder and run it there:
//
//   regfree_client.exe /demo/CONFIG/Axes
//
// It creates Kelvane in this single-threaded apartment and counts the
// domain's types, then hands the object to a thread in the multithreaded
// apartment, which counts them again through the proxy that the assembly
// names.
#include <windows.h>
#include <objbase.h>

#include <cstdio>

#include "client_support.hpp"
#include "kelvane.h"

namespace {

// The count of the domain, through `kelvane`; false after reporting a failure.
bool Count(IKelvane* kelvane, long* count) {
  const HRESULT hr = kelvane->GetNoOfTypes(nullptr, count);
  if (FAILED(hr)) client::ReportFailure("GetNoOfTypes", hr, kelvane);
  return SUCCEEDED(hr);
}

struct Crossing {
  IStream* stream;  // the marshaled IKelvane; the thread takes it over
  long count;
  bool counted;
};

// The other apartment: unmarshals the object (which needs its proxy) and
// counts through it.
DWORD WINAPI CountElsewhere(void* parameter) {
  Crossing* crossing = static_cast<Crossing*>(parameter);
  client::Apartment apartment(COINIT_MULTITHREADED);
  client::Ptr<IKelvane> kelvane;
  // CoGetInterfaceAndReleaseStream releases the stream, whatever it answers.
  HRESULT hr = CoGetInterfaceAndReleaseStream(crossing->stream, IID_IKelvane, kelvane.ReceiveVoid());
  crossing->stream = nullptr;
  if (FAILED(hr)) {
    client::ReportFailure("CoGetInterfaceAndReleaseStream", hr, nullptr);
    return 1;
  }
  crossing->counted = Count(kelvane.Get(), &crossing->count);
  return 0;
}

}  // namespace

int main() {
  client::Arguments arguments;
  const wchar_t* url = arguments.Count() > 1 ? arguments[1] : L"/demo/CONFIG/Axes";
  client::Apartment apartment(COINIT_APARTMENTTHREADED);
  if (FAILED(apartment.Result())) return 1;

  client::Ptr<IKelvane> kelvane;
  if (FAILED(client::OpenDomain(url, &kelvane))) return 1;
  long count = 0;
  if (!Count(kelvane.Get(), &count)) return 1;
  client::Print(stdout, url);
  std::printf(" holds %ld configuration types, in process.\n", count);

  Crossing crossing = {nullptr, 0, false};
  HRESULT hr = CoMarshalInterThreadInterfaceInStream(IID_IKelvane, kelvane.Get(), &crossing.stream);
  if (FAILED(hr)) {
    client::ReportFailure("CoMarshalInterThreadInterfaceInStream", hr, nullptr);
    return 1;
  }
  HANDLE thread = CreateThread(nullptr, 0, CountElsewhere, &crossing, 0, nullptr);
  if (!thread) {
    crossing.stream->Release();
    client::ReportFailure("CreateThread", HRESULT_FROM_WIN32(GetLastError()), nullptr);
    return 1;
  }
  // The other thread's calls come into this apartment as messages: wait
  // while they are dispatched.
  DWORD which;
  CoWaitForMultipleHandles(0, INFINITE, 1, &thread, &which);
  CloseHandle(thread);
  if (!crossing.counted) return 1;
  client::Print(stdout, url);
  std::printf(" holds %ld configuration types, from another apartment.\n", crossing.count);
  return 0;
}
