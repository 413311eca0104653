/*
 * Keeps the genre names of genres.txt packed one behind the other in one character area and finds
 * them by stepping from NUL to NUL, as many times as the count says. programList tells which area
 * and count are in use. Binding another area copies no names, so readGenreList has to run
 * afterwards to fill it. Looking up a spelling can change the list: an unlisted tag is added to
 * the file and everything is read again, which overwrites the area that pointers from genreAt
 * point into.
 */
#include "library/GenreList.h"

#include "engine/FileWrites.h"
#include "engine/MediaInfo.h"
#include "engine/ProgramFolder.h"
#include "engine/RegularFile.h"
#include "engine/ShellServices.h"
#include "ui/WriteFailures.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace {

// Static storage starts as zeros, so before any binding or reading the list is a valid empty one.
char ownArea[GenreAreaBytes];
std::uint32_t ownCount = 0;
GenreList programList{ownArea, GenreAreaBytes, &ownCount};

void copyOut(const char* text, char* out, std::size_t outBytes)
{
    // With no room at all, outBytes - 1 below would wrap around to a huge length.
    if (outBytes == 0)
        return;
    // The whole buffer is cleared, so the copy needs no NUL of its own and no old bytes remain
    // behind a shorter name.
    std::memset(out, 0, outBytes);
    std::size_t n = std::strlen(text);
    if (n > outBytes - 1) {
        // One byte stays free for the NUL, and the cut moves back to the start of a character.
        // With outBytes 5, "abc" plus a two-byte letter starts at n = 4, which is that letter's
        // second byte, so n drops to 3 and "abc" remains.
        n = outBytes - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(out, text, n);
}

// Going through QString also raises letters outside ASCII, which a bytewise comparison would treat
// as different.
QString upper(const char* text) { return QString::fromUtf8(text).toUpper(); }

}  // namespace

const char* const BuiltInGenres[] = {
    "<None>", "30's", "40's", "50's", "60's", "70's", "80's", "90's", "Acid Jazz", "Alt-Country", "Alternative",
    "Ambient", "Ancient Greek Music", "Andean", "Art Song", "Avantgarde", "Baroque", "Bhangra", "Black Metal",
    "Bluegrass", "Blues", "Boogie Woogie", "Bossa Nova", "Boyband", "Breakbeat", "Cajun and Zydeco", "Calypso",
    "Candombe", "Caribbean", "Celtic", "Children's", "Chill Out", "Chinese Opera", "Christian", "Christian Country",
    "Christian Punk", "Christian Rap and Hip Hop", "Christian Rock and Pop", "Christian Ska", "Christian Worship",
    "Classic Rock", "Classical", "Classical Modern", "Classical Romantic", "Club", "Country", "Dance",
    "Dancehall Reggae", "Death Metal", "Disco", "Dixieland", "Doo Wop", "Drum and Bass", "Dub", "Early Music",
    "Easy Listening", "Electro", "Electronic", "Electronica & Dance", "Enka", "Euro", "Eurodance", "Filk", "Flamenco",
    "Folk", "Folklore", "Folk and Traditional", "Free Jazz", "Freestyle", "Funk", "Futuristic", "Garage", "Go-Go",
    "Gospel", "Gothic", "Gregorian Chant", "Gypsy Hardcore", "Hip Hop", "House", "IDM", "Industrial",
    "Industrial Noise", "Instrumental", "Jazz", "Jewish", "Jungle", "Junkanoo", "Klezmer", "Kompa", "Latin",
    "Latin Freestyle", "Latin Jazz", "Latin Pop", "Lounge", "March", "Mariachi", "Medieval", "Merengue", "Metal",
    "Microtonal", "Minimalism", "Misc", "Musicals", "Musique Concr\xC3\xA8te", "New Age", "New Wave", "Novelty",
    "Oldies", "Opera", "Operetta", "Other", "Pagan", "Phonography", "Polka", "Pop", "Punk", "Progressive Rock",
    "Psychobilly", "Punk and Hardcore", "R&B", "R&B and Soul", "Ragtime", "Rap", "Rap and Hip-Hop", "Reggae",
    "Reggae Dancehall", "Religious and Devotional", "Renaissance", "Retro", "Rock", "Rock & Roll", "Rock and Pop",
    "Rockabilly", "Roots Reggae", "Russian Folk Songs", "Salsa", "Samba", "Ska", "Skiffle", "Slow Jam", "Soca",
    "Soul", "Soundtrack", "Southern Gospel", "Spirituals", "Surf Rock", "Synthpop", "Tango", "Techno", "Tejano",
    "Trance", "Vallenato", "Valsa", "Vocal", "Unbekannt", "Unknown", "Waltz", "Western", "World", "World Fusion",
    "Yodeling",
};
const std::size_t BuiltInGenreCount = sizeof BuiltInGenres / sizeof BuiltInGenres[0];

constexpr const char* GenreWriteFailure = "The Genre List could not be Saved to";

GenreList& genres() { return programList; }

void bindGenreList(char* area, std::uint32_t* count) { programList = GenreList{area, GenreAreaBytes, count}; }

std::string genreFilePath() { return programFolder() + "genres.txt"; }

bool writeGenreFileIfMissing()
{
    const std::string path = genreFilePath();
    // Whatever already stands at the name is kept; the reader takes only a regular file.
    struct stat st;
    // lstat does not follow links, so even a link whose target is gone counts as present and is
    // not replaced.
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    std::string text;
    for (std::size_t i = 0; i < BuiltInGenreCount; ++i)
        text += std::string(BuiltInGenres[i]) + "\r\n";
    return reportWrite(nullptr, GenreWriteFailure, path, replaceFile(path, text.data(), text.size()),
                       WriteReport::OncePerFile);
}

std::uint32_t readGenreList()
{
    GenreList& list = programList;
    // Clearing comes before the file is opened, so a missing file leaves an empty list instead of
    // the previous names.
    std::memset(list.names, 0, list.capacity);
    *list.count = 0;
    // Set before the early return below, so the hook is in place even when there is no file to
    // read.
    shellServices.spellGenre = &spellGenre;
    std::FILE* f = openRegularFile(genreFilePath().c_str());
    if (!f)
        return 0;
    constexpr int LineLimit = 65536;  // lines of at most 65535 characters
    auto line = std::make_unique<char[]>(LineLimit);
    std::size_t used = 0;
    while (std::fgets(line.get(), LineLimit, f)) {
        std::size_t n = std::strlen(line.get());
        // Strips CR LF as well as a lone LF. A blank line becomes an empty name and still counts
        // as a genre, keeping the index in step with the line.
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
            line[--n] = 0;
        // The 1 is for the NUL. A name that does not fit whole ends the reading, so the area holds
        // no cut name: with 16380 bytes used, a name of 3 bytes still fits and one of 4 does not.
        if (used + n + 1 > list.capacity)
            break;
        std::memcpy(list.names + used, line.get(), n + 1);
        used += n + 1;
        ++*list.count;
    }
    std::fclose(f);
    return *list.count;
}

const char* genreAt(std::uint32_t index)
{
    const GenreList& list = programList;
    if (index >= *list.count)
        return nullptr;
    // Each call walks from the first name. The pointer returned lies in the shared area and holds
    // its name only until the next read of the list.
    const char* name = list.names;
    for (std::uint32_t i = 0; i < index; ++i)
        name += std::strlen(name) + 1;
    return name;
}

void spellGenre(const char* tag, char* out, std::size_t outBytes)
{
    const char* text = tag ? tag : "";
    // A null tag is treated like an empty one. If the list is empty too, the result is an empty
    // string.
    if (!*text) {
        const char* first = genreAt(0);
        copyOut(first ? first : "", out, outBytes);
        return;
    }
    const QString wanted = upper(text);
    const char* name = programList.names;
    // Steps the pointer along with i instead of calling genreAt(i), which would start from the
    // first name on every round.
    for (std::uint32_t i = 0; i < *programList.count; ++i, name += std::strlen(name) + 1) {
        if (upper(name) == wanted) {
            copyOut(name, out, outBytes);
            return;
        }
    }
    // Copied first: the list is read again below and tag may point into it.
    copyOut(text, out, outBytes);
    const std::string path = genreFilePath();
    const std::string line = std::string(text) + "\r\n";
    reportWrite(nullptr, GenreWriteFailure, path, appendToFile(path, line.data(), line.size()),
                WriteReport::OncePerFile);
    // Once the append has worked, reading again lists the new tag if the area has room, so the
    // next file that carries it finds a match and adds no second line.
    readGenreList();
}
