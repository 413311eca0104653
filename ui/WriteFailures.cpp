/*
 * Turns a write's outcome into a message, remembering failed paths so a repeated automatic failure
 * stays quiet until a write succeeds.
 */
#include "ui/WriteFailures.h"

#include "engine/ProgramFolder.h"
#include "ui/UserDialogs.h"

#include <set>

namespace {

// The files whose last write failed and has been told.
std::set<std::string>& toldFailures()
{
    static std::set<std::string> files;
    return files;
}

}  // namespace

std::string writeFailureText(const char* what, const std::string& path, WriteError error)
{
    return std::string(what) + "\n\n" + path + "\n\n" + writeFailureReason(error);
}

bool reportWrite(QWidget* owner, const char* what, const std::string& path, WriteError error, WriteReport mode)
{
    if (error == 0) {
        toldFailures().erase(path);
        return true;
    }
    // The insert runs only for OncePerFile with a usable folder, so an EveryTime failure is not
    // remembered and a later automatic one still shows.
    if (mode == WriteReport::OncePerFile && (!ProgramFolderUsable || !toldFailures().insert(path).second))
        return false;
    showMessage(owner, writeFailureText(what, path, error).c_str(), WriteFailureTitle);
    return false;
}
