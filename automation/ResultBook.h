#pragma once
// The asynchronous requests of one KelvaneDomain, from the moment a Begin
// call hands one to Kelvane until its answer has gone to the handlers.
//
// The book is also the ITavCallback that Kelvane calls, on whatever thread
// the answer comes on; an answer only goes into the book, under its lock.
// For a Kelvane in process it is agile (it aggregates the free-threaded
// marshaler), so that Kelvane calls it directly from any thread and never
// waits for this apartment. Across processes it is marshaled the standard
// way (Wine marshals an agile object there wrongly), and its calls come
// into this apartment. The
// answers are handed to the handlers in the apartment that made the object:
// from its own message-only window in a single-threaded apartment (so they
// come while that thread pumps: in Wait, in a message loop, in a modal call),
// from a pool thread that joins the multithreaded apartment otherwise.
//
// Answers are delivered one at a time, in the order the requests were made;
// a handler that waits for another answer of the same object from a pool
// thread waits until its time runs out.
//
// A request is open while its Begin call runs: an answer that comes inside
// the call is kept, and dropped with the request if the call fails (Kelvane
// then told its callback of the failure, which the Begin call raises
// instead). Once accepted, each request is answered exactly once.
#include <windows.h>
#include <oaidl.h>

#include "com/ComObjectRoot.h"
#include "com/ComPtr.h"
#include "com/ScopedVariant.h"
#include "kelvane.h"

enum class RequestKind { Count, TypeNames, SaveAs, Reset };

// One request's answer, as taken for delivery.
struct Answer {
  LONG request = 0;
  RequestKind kind = RequestKind::Count;
  int sort = 0;
  int filter = 0;
  HRESULT status = S_OK;
  ScopedVariant data;
};

// The object whose answers the book delivers.
class AnswerTaker {
 public:
  // A reference for one delivery, unless the object is already going.
  virtual bool TryAddRef() = 0;
  virtual void ReleaseRef() = 0;
  // Takes every ready answer from the book and hands it to the handlers.
  virtual void DeliverReady() = 0;

 protected:
  ~AnswerTaker() = default;
};

class CResultBook : public CComObjectRootEx<CComMultiThreadModel>, public ITavCallback {
 public:
  CResultBook() = default;
  ~CResultBook();

  // A book for `owner`, made on the owner's thread: that thread's kind of
  // apartment chooses the way of delivery.
  static HRESULT Create(AnswerTaker* owner, CResultBook** book);
  // The module's shut-down: the window class goes.
  static void ModuleStopping();

  HRESULT InternalQueryInterface(REFIID iid, void** ppv);
  HRESULT FinalConstruct();
  void FinalRelease();

  // Whether the book is agile; set once, before it is first handed out.
  void SetAgile(bool agile) { m_agile = agile; }

  // ITavCallback: an answer, on any thread; S_OK whatever the book does with it.
  STDMETHOD(OnResult)(TavOutParams* result) override;

  // A new open request and its number; E_OUTOFMEMORY.
  HRESULT Open(RequestKind kind, int sort, int filter, LONG* request);
  // The Begin call failed: the request goes, with any answer it had.
  void Drop(LONG request);
  // The Begin call succeeded: the request now waits for its answer.
  void Accept(LONG request);

  // The first accepted request that has its answer, moved into `answer`.
  bool TakeReady(Answer* answer);
  // The handlers have been told of `request`.
  void Finished(LONG request);

  // Until no accepted request is left unanswered (those being delivered on
  // this thread aside): true, or false after `milliseconds` (INFINITE: no
  // limit). A single-threaded apartment's messages are pumped meanwhile.
  bool WaitAnswered(DWORD milliseconds);

  // The owner goes: no more deliveries, the answers still due are dropped.
  void Close();

 private:
  struct Entry;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static VOID CALLBACK PoolWork(PTP_CALLBACK_INSTANCE instance, PVOID context);

  Entry* FindLocked(LONG request) const;
  void RemoveLocked(Entry* entry);
  void ScheduleLocked();
  void RunDelivery();
  ULONG UnansweredLocked() const;
  bool AnyReadyLocked() const;
  bool PumpOnce(DWORD milliseconds);

  SRWLOCK m_lock = SRWLOCK_INIT;
  CONDITION_VARIABLE m_changed = CONDITION_VARIABLE_INIT;
  AnswerTaker* m_owner = nullptr;  // null once closed
  HWND m_window = nullptr;         // in a single-threaded apartment
  Entry* m_first = nullptr;        // in the order the requests were opened
  Entry* m_last = nullptr;
  LONG m_nextRequest = 0;
  ULONG m_unanswered = 0;          // accepted and not yet finished
  bool m_scheduled = false;        // a delivery is on its way
  DWORD m_deliverer = 0;           // the thread delivering now, 0 for none
  ULONG m_deliveryDepth = 0;       // its nested deliveries
  // Deliveries that hold a reference on the owner, up to its release. A
  // wait counts as answered only once the other threads' are given back, so
  // that the client's own last release is the owner's last, and the owner
  // lets go of the client's handlers before that release returns.
  ULONG m_ownerHolds = 0;
  ComPtr<IUnknown> m_marshaler;    // the free-threaded marshaler, aggregated
  bool m_agile = false;
};
