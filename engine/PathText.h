#pragma once
// The audio-file layer's text helpers. Texts are UTF-8 bytes; "wide" texts are wchar_t
// (UTF-32 on Linux), the form the media runtime takes names in. Each helper returns one of
// ten rotating buffers of the calling thread, so a result stays valid for the next nine
// calls of the same helper on that thread.
#include <cstddef>

inline constexpr std::size_t TextBufferChars = 1024;

// UTF-8 to wide. A byte that is not part of valid UTF-8 is taken as a Latin-1 character
// (old 8-bit tags). Cut to 1023 characters.
const wchar_t* toWide(const char* text);

// Wide to UTF-8, cut to 1023 bytes without splitting a character.
const char* toNarrow(const wchar_t* wideText);

// The part after the last '/', or the whole text when there is none.
const char* fileNameOf(const char* path);

// 100 / (whole / part): part as a percentage of whole.
double percentOf(double part, double whole);
