#include "domain/DebuggerOutput.h"

#include <windows.h>

#include "domain/SourceLocation.h"

void WriteDebuggerError(const wchar_t* message) {
  // The path text is narrow, like every location; widened for the wide call.
  wchar_t path[sizeof(kKelvaneImplPath)];
  const int n = MultiByteToWideChar(CP_THREAD_ACP, 0, kKelvaneImplPath, -1, path,
                                    static_cast<int>(sizeof(kKelvaneImplPath)));
  if (n <= 0) path[0] = L'\0';
  OutputDebugStringW(L"ReleaseErrorTrace: \nFile: ");
  OutputDebugStringW(path);
  OutputDebugStringW(L"\nError: ");
  OutputDebugStringW(message);
  OutputDebugStringW(L"\n");
}
