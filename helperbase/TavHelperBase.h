#pragma once
// CTavHelperBase: the base every helper component of the family shares. It
// gives clients the last-error text through ITavHelperBase (and ITavBase, for
// in-process code holding a cast pointer), and gives the derived component
// the helpers that write the error trace and complete failed requests.
#include <windows.h>

#include "helperbase/TavObjectBase.h"
#include "kelvane.h"

class CTavHelperBase : public CTavObjectBase, public ITavHelperBase, public ITavBase {
 public:
  // One function fills the own table's, ITavHelperBase's and (through
  // GetBaseErrorInfo) ITavBase's entry, so the three always agree.
  STDMETHOD(GetLastErrorInfo)(BSTR* pErrorText) override;
  STDMETHOD(GetBaseErrorInfo)(BSTR* pErrorText) override { return GetLastErrorInfo(pErrorText); }
  // Only a VT_BSTR sets its string; anything else empties the text (a
  // zero-length string, not null) and answers E_FAIL.
  STDMETHOD(SetLastErrorInfo)(VARIANT* pData) override;

 protected:
  CTavHelperBase() = default;
  ~CTavHelperBase() = default;

  // The part of a source path after its last backslash.
  static const char* SourceFileName(const char* path);

  // Starts a new trace: the message as it stands (a "%" is text, never a
  // format), cut at 1023 characters, a colon and the location entry.
  // Returns hr unchanged.
  HRESULT RecordError(HRESULT hr, const char* file, int line, const wchar_t* message);
  // Adds the location of an enclosing level to the current trace.
  void AppendErrorLocation(const char* file, int line);
  // Starts a new trace from the controller's own error text, fetched from the
  // failed command's target, directly followed by the location entry.
  void RecordCommandError(IUnknown* target, const char* file, int line);
  // For a failure status, starts a new trace from the text the result
  // carries; returns the status either way.
  HRESULT RecordResultError(const TavOutParams& result, const char* file, int line);
  // Tells the caller's callback (if any) of an outcome the component produced
  // itself. Returns hr unchanged.
  HRESULT CompleteRequest(const TavInParams* rip, HRESULT hr);

 private:
  // Formats "<file>[<line>]; " with an optional leading colon.
  static void FormatLocation(wchar_t* buffer, const char* file, int line, bool afterMessage);
};
