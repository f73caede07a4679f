#pragma once
// A domain URL, /controller/CONFIG/domain, split into its three parts: a
// slash first, then three non-empty parts separated by slashes, none of
// them holding one. Whether the middle part is CONFIG, and how long the
// names may be, is each reader's own rule on top of the split.
#include <cstddef>

namespace rules {

// The middle part of every domain URL, in capitals.
constexpr wchar_t kConfigPart[] = L"CONFIG";
// The longest controller or domain name that Kelvane's Init takes.
constexpr size_t kLongestUrlName = 127;

struct UrlPart {
  const wchar_t* text;  // into the URL, not ended by a null
  size_t length;
};

struct UrlParts {
  UrlPart controller;
  UrlPart middle;
  UrlPart domain;
};

// Splits the URL, read up to its first null; false (and `parts` unspecified)
// when it is null or not of that form.
bool SplitDomainUrl(const wchar_t* url, UrlParts* parts);

// Whether `part` is exactly `text`.
bool PartIs(const UrlPart& part, const wchar_t* text);

}  // namespace rules
