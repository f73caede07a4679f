#pragma once
// Resource identifiers of tavsim.dll, shared by the resource script and the code.
#define IDR_TAVSIM_CONTROLLER_OBJECT 101
#define IDR_TAVSIM_URL_BINDER 102
