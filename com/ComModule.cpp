#include "com/ComModule.h"

CComModule _Module;
