#pragma once
// Opening a file that came from outside (a media file, a play list, a bank, a stored record)
// only when it is a regular file or a symbolic link to one. A named pipe would block the
// opening thread until a writer appears, a device file (/dev/zero) never ends, and a socket
// or folder cannot be read at all: each of them reads here as "cannot be opened", at once.
//
// The name is looked at first, so a device is never opened (opening some devices has an
// effect of its own); the descriptor is then opened without blocking and looked at again,
// so a name swapped in between changes nothing. The descriptor is close-on-exec and back in
// blocking mode when it is handed out.
#include <cstdio>

enum class FileAccess { Read, ReadWrite };

// A descriptor of the regular file at path, or -1 (errno set) for anything else.
int openRegularFileDescriptor(const char* path, FileAccess access = FileAccess::Read);

// The same as a stdio stream ("rb" or "rb+"), or nullptr.
std::FILE* openRegularFile(const char* path, FileAccess access = FileAccess::Read);

// True when path names a regular file (following symbolic links).
bool isRegularFile(const char* path);
