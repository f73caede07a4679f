#pragma once
// Paths of the build machine as a program under Wine names them: the host's
// root is the Z: drive, and the separators turn round.
#include <string>

// '/' turned into '\'.
std::wstring WindowsSeparators(std::wstring path);
// A host path (UTF-8, from the build or from Wine itself) on drive Z:.
std::wstring DriveZPath(const std::string& hostPath);
