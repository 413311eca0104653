#pragma once
// Start-up and shutdown of a run: startApplication builds the folders, loads the settings,
// writes the first-run content once, binds the tempo library, creates the skin, the
// windows and the timers, starts the display refresh and opens the audio; the main loop
// then runs until the quit message; stopApplication frees everything in a fixed order and
// stores the settings. Main thread.
#include <string>
#include <vector>

class TimerWindow;
class BackgroundWindow;
class LogoWindow;

// The windows and timers of the run (nullptr when not there).
struct ApplicationWindows {
    TimerWindow* timerWindow = nullptr;
    BackgroundWindow* background = nullptr;
};
inline ApplicationWindows AppWindows;

// The tempo library's file name, kept reversed; reverseText restores it at run time.
inline constexpr const char* TempoLibraryNameReversed = "os.eborpopmetbil";

// Where the tempo library is looked for; empty means the usual search (tempoLibraryFolders).
inline std::string TempoLibraryFolder;

// The folders the tempo library is looked for in, in order: TempoLibraryFolder alone when
// set; otherwise the executable's folder (a build tree, a copy unpacked in one folder) and
// then ../lib/mixora/ beside it (an installed copy: bin/mixora2, lib/mixora/).
std::vector<std::string> tempoLibraryFolders();

// Binds the first library of tempoLibraryFolders that loads, without telling anybody.
// Returns its path, empty when none did.
std::string findTempoLibrary();

// The number of sound output devices found at start-up.
inline int OutputDeviceCount = 0;

// The texts of the start-up messages.
inline constexpr const char* TempoLibraryMissingText = "DLL Library Missing, Contact Software Vendor";
inline constexpr const char* TempoLibraryMissingTitle = "ERROR";
inline constexpr const char* NoSoundDeviceTitle = " WARNING - NO SOUND DEVICES DETECTED";
extern const char* const NoSoundDeviceText;
inline constexpr const char* DataFolderUnusableTitle = " ERROR - DATA FOLDER";
// The message of a data folder that cannot be created or written: the folder and why.
std::string dataFolderUnusableText(const std::string& folder, int error);

// Creates one folder (an existing folder is no error; a failure is ignored).
void createFolder(const std::string& path);

// Creates the program's folder tree in its order: the music folder, then PCM, PLAYLIST,
// POOL, RECORDINGS, COMPRESSED, SAMPLES and UNDO in programFolder.
void createProgramFolders();

// Binds the tempo library (findTempoLibrary) unless it is bound; tells the user when it
// cannot be loaded. True when bound.
bool bindTempoLibraryAtStart();

void startApplication();
void stopApplication();

// The program entry after the single-instance check: start, add the files of the command
// line to the play list and take those a second copy hands over, loop until quit, stop.
void runApplication(const std::vector<std::string>& files);
