#pragma once
// The commands of the two file lists beside the play list: play, delete, delete all,
// select all and none, rename, properties and maximise for the recordings; load, launch,
// delete, delete all, select all and none and properties for the saved play lists.
// Each does nothing unless its selection rule holds. Main thread.
class QWidget;

void playSelectedRecording();                  // button 5, double-click on a row
void deleteSelectedRecordings(QWidget* owner); // 40081, button 6, Delete key
void deleteAllRecordings(QWidget* owner);      // 40082
void selectAllRecordings(bool on);             // 40083 (true), 40084 (false)
void renameSelectedRecording(QWidget* owner);  // 40104
void showRecordingProperties(QWidget* owner);  // 40192
void maximizeSelectedRecording(QWidget* owner);// 40269

void loadSelectedPlaylistFile(QWidget* owner);    // 40059, button 15, double-click, drag
void launchSelectedPlaylistFile(QWidget* owner);  // 40101, button 16
void deleteSelectedPlaylistFiles(QWidget* owner); // 40090, button 14, Delete key
void deleteAllPlaylistFiles(QWidget* owner);      // 40091
void selectAllPlaylistFiles(bool on);             // 40092 (true), 40093 (false)
void showPlaylistFileProperties(QWidget* owner);  // 40060

// Maximising a file and the saved list's properties dialog belong to other parts of the
// program; they install themselves here.
inline bool (*MaximizeAudioFile)(QWidget* owner, const char* path) = nullptr;
inline void (*ShowPlaylistProperties)(QWidget* owner, const char* path) = nullptr;
