#pragma once
// Resource identifiers of kelvane.dll, shared by the resource script and the code.
#define IDS_PROJNAME 100
#define IDR_KELVANE 101
