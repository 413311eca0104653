#include "engine/AudioLog.h"

#include "engine/RealTime.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

namespace {

EngineLock logLock;
std::set<std::string> written;
std::atomic<int> quietScopes{0};

}  // namespace

void logAudioProblem(const std::string& text)
{
    guardNotRealTime(RealTimeOffence::Logging);
    if (text.empty())
        return;
    std::lock_guard<EngineLock> hold(logLock);
    if (!written.insert(text).second)
        return;
    std::fprintf(stderr, "mixora: %s\n", text.c_str());
}

QuietAudioLog::QuietAudioLog() { quietScopes.fetch_add(1); }

QuietAudioLog::~QuietAudioLog() { quietScopes.fetch_sub(1); }

bool audioLogQuiet() { return quietScopes.load() > 0; }
