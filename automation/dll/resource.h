#pragma once
// Resource identifiers of kelvaneauto.dll.
#define IDR_KELVANE_AUTOMATION 101
