#pragma once
// Resource identifiers of kelvaneauto.dll: the registry scripts of the
// class key (one per registry view) and of the ProgIDs (shared by both views).
#define IDR_KELVANE_AUTOMATION_CLASS 101
#define IDR_KELVANE_AUTOMATION_PROGID 102
