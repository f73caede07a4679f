#pragma once
// Counts every allocation the program makes through the string allocator
// and operator new: how many, and how many bytes are live, with their peak.
// It takes the place of the import slots of SysAllocString, SysAllocStringLen,
// SysFreeString and VariantClear, and replaces operator new and delete, so
// the product's code in the same program is counted as it runs. Bytes are
// what was asked for: a BSTR counts its length prefix, text and terminator.
namespace counting {

long long LiveBytes();
long long PeakBytes();
long long Allocations();
// Starts a new peak from what is live now.
void ResetPeak();

}  // namespace counting
