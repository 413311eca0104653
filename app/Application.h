#pragma once
// Start-up and shutdown of a run: StartApplication builds the folders, loads the settings,
// writes the first-run content once, binds the tempo library, creates the skin, the
// windows and the timers, starts the display refresh and opens the audio; the main loop
// then runs until the quit message; StopApplication frees everything in a fixed order and
// stores the settings. Main thread.
#include <string>

class TimerWindow;
class BackgroundWindow;
class LogoWindow;

// The windows and timers of the run (nullptr when not there).
struct ApplicationWindows {
    TimerWindow* timerWindow = nullptr;
    BackgroundWindow* background = nullptr;
};
inline ApplicationWindows AppWindows;

// The tempo library's file name, kept reversed; ReverseText restores it at run time.
inline constexpr const char* TempoLibraryNameReversed = "os.eborpopmetbil";

// Where the tempo library is looked for; empty means the executable's folder.
inline std::string TempoLibraryFolder;

// The number of sound output devices found at start-up.
inline int OutputDeviceCount = 0;

// The texts of the start-up messages.
inline constexpr const char* TempoLibraryMissingText = "DLL Library Missing, Contact Software Vendor";
inline constexpr const char* TempoLibraryMissingTitle = "ERROR";
inline constexpr const char* NoSoundDeviceTitle = " WARNING - NO SOUND DEVICES DETECTED";
extern const char* const NoSoundDeviceText;

// Creates one folder (an existing folder is no error; a failure is ignored).
void CreateFolder(const std::string& path);

// Creates the program's folder tree in its order: the music folder, then PCM, PLAYLIST,
// POOL, RECORDINGS, COMPRESSED, SAMPLES and UNDO in ProgramFolder.
void CreateProgramFolders();

// Binds the tempo library from TempoLibraryFolder unless it is bound; tells the user when
// it cannot be loaded. True when bound.
bool BindTempoLibraryAtStart();

void StartApplication();
void StopApplication();

// The program entry after the single-instance check: start, loop until quit, stop.
void RunApplication();
