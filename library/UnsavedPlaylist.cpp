/*
 * Saves a modified play list without asking while the program closes, and leaves word of it for
 * later. A list with a known file goes back to that file; one without gets a dated name, and its
 * path is written to a note. takeUnsavedPlaylistNote hands that path out once, and
 * unsavedPlaylistText makes the message from it.
 */
#include "library/UnsavedPlaylist.h"

#include "engine/FileWrites.h"
#include "engine/ProgramFolder.h"
#include "engine/RegularFile.h"
#include "library/Playlist.h"
#include "library/PlaylistCommands.h"
#include "library/PlaylistFile.h"
#include "ui/FileLists.h"
#include "ui/WriteFailures.h"

#include <cstdio>
#include <filesystem>

namespace {

std::string notePath() { return programFolder() + "unsaved-playlist.txt"; }

}  // namespace

std::string unsavedPlaylistName(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char name[64];
    // The fields run from year to second, so the names sort by time. With a four-digit year the
    // text has 27 characters, well within the buffer.
    std::strftime(name, sizeof name, "Unsaved %Y-%m-%d %H-%M-%S", &local);
    return name;
}

std::optional<std::string> saveUnsavedPlaylistAtExit(std::time_t when)
{
    if (!PlaylistModified)
        return std::nullopt;
    const bool named = PlaylistFileKnown;
    std::string target = PlaylistFilePath;
    if (!named) {
        if (ThePlaylist.count == 0)
            return std::nullopt;  // an empty list holds nothing the user made
        const std::string stem = playlistFolder() + unsavedPlaylistName(when);
        target = stem + ".mxp";
        // The name is exact only to the second. If it is taken, numbers from 2 are tried until one
        // is free, so an existing file is not overwritten.
        for (int n = 2; std::filesystem::exists(target); ++n)
            target = stem + " " + std::to_string(n) + ".mxp";
    }
    // On failure the list stays marked as modified and no note is written.
    if (!reportWrite(nullptr, PlaylistSaveFailure, target, writePlaylistFile(target, ThePlaylist)))
        return std::nullopt;
    PlaylistModified = false;
    if (!named) {
        setCurrentPlaylistFile(target);
        const std::string note = target + "\n";
        // The result is not used: the list itself is already saved, so its path is returned even
        // without a note.
        reportWrite(nullptr, "The Note of the Saved Playlist could not be Saved to", notePath(),
                    replaceFile(notePath(), note.data(), note.size()), WriteReport::OncePerFile);
    }
    return target;
}

std::optional<std::string> takeUnsavedPlaylistNote()
{
    std::FILE* in = openRegularFile(notePath().c_str());
    if (!in)
        return std::nullopt;
    char line[2048] = {};
    const bool read = std::fgets(line, sizeof line, in) != nullptr;
    std::fclose(in);
    // The note is removed before its text is looked at, so an empty one does not come back either.
    std::remove(notePath().c_str());
    std::string path = read ? line : "";
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
    if (path.empty())
        return std::nullopt;
    return path;
}

std::string unsavedPlaylistText(const std::string& path)
{
    return "Mixora was closed by the system while the Playlist had unsaved changes.\n\nThe Playlist was saved as\n\n" +
           path;
}
