// Prints the component's class identifier and the ProgID it registers under.
#include <windows.h>

#include <cstdio>

#include "kelvane.h"

int main() {
  wchar_t text[40];
  if (!StringFromGUID2(CLSID_Kelvane, text, 40)) return 1;
  std::printf("Kelvane.Kelvane %ls\n", text);
  return 0;
}
