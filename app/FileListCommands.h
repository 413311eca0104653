#pragma once
// The commands of the two file lists beside the play list: play, delete, delete all,
// select all and none, rename, properties and maximise for the recordings; load, launch,
// delete, delete all, select all and none and properties for the saved play lists.
// Each does nothing unless its selection rule holds. Main thread.
class QWidget;

void playSelectedRecording();                  // button 5, double-click on a row
void deleteSelectedRecordings(QWidget* owner); // button 6, Delete key
void deleteAllRecordings(QWidget* owner);
void selectAllRecordings(bool on);             // Select All (true), Select None (false)
void renameSelectedRecording(QWidget* owner);
void showRecordingProperties(QWidget* owner);
void maximizeSelectedRecording(QWidget* owner);

void loadSelectedPlaylistFile(QWidget* owner);    // button 15, double-click, drag
void launchSelectedPlaylistFile(QWidget* owner);  // button 16
void deleteSelectedPlaylistFiles(QWidget* owner); // button 14, Delete key
void deleteAllPlaylistFiles(QWidget* owner);
void selectAllPlaylistFiles(bool on);             // Select All (true), Select None (false)
void showPlaylistFileProperties(QWidget* owner);

// Maximising a file and the saved list's properties dialog belong to other parts of the
// program; they install themselves here.
