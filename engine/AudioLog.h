#pragma once
// The sound system's messages on stderr, each distinct text once per run: a device that
// fails keeps failing, and one line says it as well as a million.
#include <string>

// Writes "mixora: <text>" unless the same text was written before. Any thread but the
// audio callbacks.
void logAudioProblem(const std::string& text);

// While a quiet scope lives, logAudioProblem drops what the libraries say: scanning for
// devices makes them complain about every server and card that is not there.
class QuietAudioLog {
public:
    QuietAudioLog();
    ~QuietAudioLog();
    QuietAudioLog(const QuietAudioLog&) = delete;
    QuietAudioLog& operator=(const QuietAudioLog&) = delete;
};

// True while a quiet scope lives.
bool audioLogQuiet();
