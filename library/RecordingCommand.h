#pragma once
// The "Record" command (and the record button "Record a New Performance"): starts a
// recording after asking for its name, or stops the running one after asking (unless the
// program itself stops it). The recording itself is engine/Recorder.h. Main thread.
class QWidget;

void toggleRecording(QWidget* owner);

