#pragma once
// The two character classes that names are filtered by and that the natural
// orders find numbers with. Below 256 they are fixed tables, so that every
// host classifies the Latin-1 range alike; from 256 up the platform's
// Unicode character data decides.

// '0'..'9' and the superscripts U+00B2, U+00B3, U+00B9; from 256 up the
// platform's decimal digits. U+FFFF is never a digit.
bool IsDigitUnit(wchar_t unit);

// 'A'..'Z', 'a'..'z' and U+00C0..U+00FF except U+00D7 and U+00F7; from 256 up
// the platform's letters. U+FFFF is never a letter.
bool IsAlphaUnit(wchar_t unit);
