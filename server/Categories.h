#pragma once
// The component categories that the Kelvane class implements. Fixed for
// good: clients and installers may look for them.
#include <windows.h>

// Helper components of the product family: they carry the last-error text
// and answer ITavHelperBase.
inline constexpr GUID CATID_TavHelperComponents = {
    0x659A9694, 0x159B, 0x46A7, {0x9B, 0x6A, 0xF0, 0x13, 0x6F, 0x7A, 0x8C, 0x6E}};
// Components that give access to one configuration domain of a controller.
inline constexpr GUID CATID_TavConfigDomainAccess = {
    0x02C8CA55, 0xBC46, 0x471C, {0x90, 0x55, 0x02, 0xE4, 0x34, 0xF9, 0xEB, 0x3A}};
