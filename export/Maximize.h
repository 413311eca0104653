#pragma once
// Maximize: raises the level of one recording (44100 Hz 16-bit stereo WAV) so that its
// loudest sample, positive or negative, reaches full scale and none clips. Two passes over
// the data chunk in 64 KiB blocks: a scan for the peak, then every sample times one gain,
// written to a new version of the file that replaces the recording once complete. The
// progress shows in the shared progress window when it is open.
class QWidget;

// Maximizes the file at path. False, with the file untouched, when it cannot be opened for
// writing, is another format, is silent (its gain would not be finite), or the new version
// cannot be written whole (a full disk).
bool maximizeAudioFile(QWidget* owner, const char* path);
