#pragma once
// How the user learns that a file they keep could not be written: an " ERROR" message
// naming what failed, the file and the reason ("The disk is full"), and never a message
// of success. Main thread.
#include "engine/FileWrites.h"

#include <string>

class QWidget;

inline constexpr const char* WriteFailureTitle = " ERROR";

enum class WriteReport {
    // A save the user asked for: every failure is told.
    EveryTime,
    // A write that runs by itself (pool, undo steps, settings, search results, genres):
    // a failure is told once, and again only after the same file was written since. Silent
    // when the data folder was already reported unusable at start.
    OncePerFile,
};

// `what` + the path + the reason, each in a paragraph of its own.
std::string writeFailureText(const char* what, const std::string& path, WriteError error);

// Tells of the outcome of a write of `path`: nothing when error is 0 (a later failure of
// the file is told again), the message otherwise. Returns error == 0.
bool reportWrite(QWidget* owner, const char* what, const std::string& path, WriteError error,
                 WriteReport mode = WriteReport::EveryTime);
