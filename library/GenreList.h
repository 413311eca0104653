#pragma once
// GenreList: the genre vocabulary. genres.txt in the program folder holds one genre a line
// (UTF-8, lines ended by CR LF); the list reads it into a names area (the genres one after
// another, each NUL-ended) and a count. At run time the area and the count are the Settings
// record's genre fields; start-up binds them with bindGenreList.
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t GenreAreaBytes = 16384;

struct GenreList {
    char* names = nullptr;
    std::size_t capacity = 0;  // bytes of the names area
    std::uint32_t* count = nullptr;
};

// The program's genre list. Until bindGenreList is called it uses an area of its own.
GenreList& genres();

// Points the program's genre list at an area of GenreAreaBytes bytes and a count.
void bindGenreList(char* area, std::uint32_t* count);

// The built-in list written on the first run, in its order; <None> first.
extern const char* const BuiltInGenres[];
extern const std::size_t BuiltInGenreCount;

// programFolder() + "genres.txt".
std::string genreFilePath();

// Writes genres.txt from the built-in list when it is missing. False when it cannot be
// written.
bool writeGenreFileIfMissing();

// Reads genres.txt into the program's genre list (empty when the file is missing), and
// from then on lets readMediaInfo spell genres by it. Returns the number of genres.
std::uint32_t readGenreList();

// The i-th genre of the list, nullptr past the end.
const char* genreAt(std::uint32_t index);

// The genre rule: a tag that matches a listed genre ignoring case takes the list's
// spelling; an empty tag becomes the first genre; any other tag is appended to genres.txt,
// the list is read again, and the tag is kept as it stands. The result goes to out (at
// most outBytes - 1 bytes, NUL-terminated).
void spellGenre(const char* tag, char* out, std::size_t outBytes);
