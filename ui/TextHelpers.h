#pragma once
// Text helpers shared by the whole program: paths, numbers and durations as text.
//
// Each helper returns a pointer into its own ring of ten static buffers, used in turn, so
// up to ten results of one helper stay valid at once and nobody frees anything. Copy a
// result before ten further calls of the same helper. Every buffer is cleared before it
// is written; results are cut to the buffer and always NUL-terminated. Null inputs read
// as empty texts. "Characters" are bytes (UTF-8 texts), except in reverseText, which keeps
// each UTF-8 sequence whole.
#include <cstdint>

// The concatenation of up to five texts (null pieces are skipped), cut to 1279 bytes.
const char* joinText(const char* a, const char* b = nullptr, const char* c = nullptr,
                     const char* d = nullptr, const char* e = nullptr);

// The path without everything after its last '/'; a path without '/' becomes "".
const char* folderOfPath(const char* path);

// Decimal text of an integer.
const char* intToText(long long value);

// The value printed with the given number of decimals ("%0.<decimals>f").
const char* fixedToText(double value, int decimals);

// The input's characters in reverse order; an empty input yields "ERROR".
const char* reverseText(const char* text);

// The input without its last n characters ("" when n covers it all).
const char* trimEndText(const char* text, int n);

// Up to n characters from index start; a negative start counts from the end
// (-3 = the third character from the end).
const char* subText(const char* text, int start, int n);

// The last n characters of the input (all of it when shorter).
const char* rightText(const char* text, int n);

// The integer with at least n digits, zero-padded ("%.<n>d").
const char* paddedIntText(long long value, int n);

// The value rounded to d decimals with its integer part zero-padded to at least n digits:
// (99.5, 3, 1) gives "099.5", (99.96, 3, 1) gives "100.0".
const char* paddedFixedText(double value, int n, int d);

// A duration in 100 ns units as "HH:MM:SS", each part two digits (capped at 99:59:59;
// negative durations read as 0).
const char* clockText(int64_t units);

// clockText without up to four leading '0' and ':' characters: 0:00, 3:25, 1:02:03.
const char* durationText(int64_t units);

// True when the text is not empty and holds only A-Z, a-z, 0-9, space, '_' and '-'.
bool isValidName(const char* text);
