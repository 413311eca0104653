#include "ui/TextHelpers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// Ten buffers of one helper, handed out in turn. The counter is atomic because the
// refresh thread formats texts too; two callers never get the same buffer at once.
template <size_t Size>
class TextRing {
public:
    char* next()
    {
        char* buffer = buffers_[counter_.fetch_add(1, std::memory_order_relaxed) % 10];
        std::memset(buffer, 0, Size);
        return buffer;
    }
    static constexpr size_t size = Size;

private:
    char buffers_[10][Size];
    std::atomic<unsigned> counter_{0};
};

TextRing<1280> joinRing;
TextRing<1024> folderRing;
TextRing<256> intRing;
TextRing<256> fixedRing;
TextRing<1024> reverseRing;
TextRing<1024> trimRing;
TextRing<1024> subRing;
TextRing<1024> rightRing;
TextRing<256> paddedIntRing;
TextRing<256> paddedFixedRing;
TextRing<9> clockRing;
TextRing<9> durationRing;

const char* orEmpty(const char* text) { return text ? text : ""; }

// Copies len bytes of text into buffer, cut to the buffer's size - 1.
template <size_t Size>
const char* copyCut(char* buffer, const char* text, size_t len)
{
    std::memcpy(buffer, text, std::min(len, Size - 1));
    return buffer;
}

void formatClock(char* buffer, int64_t units)
{
    int64_t seconds = units > 0 ? units / 10000000 : 0;
    seconds = std::min<int64_t>(seconds, 99 * 3600 + 59 * 60 + 59);
    std::snprintf(buffer, 9, "%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

}  // namespace

const char* joinText(const char* a, const char* b, const char* c, const char* d, const char* e)
{
    char* buffer = joinRing.next();
    size_t used = 0;
    for (const char* piece : {a, b, c, d, e}) {
        if (!piece)
            continue;
        size_t len = std::min(std::strlen(piece), joinRing.size - 1 - used);
        std::memcpy(buffer + used, piece, len);
        used += len;
    }
    return buffer;
}

const char* folderOfPath(const char* path)
{
    char* buffer = folderRing.next();
    const char* slash = std::strrchr(orEmpty(path), '/');
    if (!slash)
        return buffer;
    return copyCut<1024>(buffer, path, size_t(slash - path));
}

const char* intToText(long long value)
{
    char* buffer = intRing.next();
    std::snprintf(buffer, intRing.size, "%lld", value);
    return buffer;
}

const char* fixedToText(double value, int decimals)
{
    char* buffer = fixedRing.next();
    std::snprintf(buffer, fixedRing.size, "%0.*f", std::clamp(decimals, 0, 100), value);
    return buffer;
}

const char* reverseText(const char* text)
{
    char* buffer = reverseRing.next();
    text = orEmpty(text);
    size_t len = std::min(std::strlen(text), reverseRing.size - 1);
    if (len == 0)
        return std::strcpy(buffer, "ERROR");
    // Walk the input sequence by sequence and put each one, whole, at the mirrored place.
    size_t i = 0;
    while (i < len) {
        size_t seq = 1;
        while (i + seq < len && (static_cast<unsigned char>(text[i + seq]) & 0xC0) == 0x80)
            ++seq;
        std::memcpy(buffer + len - i - seq, text + i, seq);
        i += seq;
    }
    return buffer;
}

const char* trimEndText(const char* text, int n)
{
    char* buffer = trimRing.next();
    text = orEmpty(text);
    size_t len = std::strlen(text);
    size_t cut = n > 0 ? std::min(len, size_t(n)) : 0;
    return copyCut<1024>(buffer, text, len - cut);
}

const char* subText(const char* text, int start, int n)
{
    char* buffer = subRing.next();
    text = orEmpty(text);
    long long len = static_cast<long long>(std::strlen(text));
    long long from = start < 0 ? std::max(0LL, len + start) : std::min<long long>(start, len);
    long long count = std::clamp<long long>(n, 0, len - from);
    return copyCut<1024>(buffer, text + from, size_t(count));
}

const char* rightText(const char* text, int n)
{
    char* buffer = rightRing.next();
    text = orEmpty(text);
    size_t len = std::strlen(text);
    size_t count = n > 0 ? std::min(len, size_t(n)) : 0;
    return copyCut<1024>(buffer, text + len - count, count);
}

const char* paddedIntText(long long value, int n)
{
    char* buffer = paddedIntRing.next();
    std::snprintf(buffer, paddedIntRing.size, "%.*lld", std::clamp(n, 0, 200), value);
    return buffer;
}

const char* paddedFixedText(double value, int n, int d)
{
    char* buffer = paddedFixedRing.next();
    n = std::clamp(n, 0, 100);
    d = std::clamp(d, 0, 100);
    // The field width covers the integer digits, the point and the decimals, so "%0*.*f"
    // pads the integer part alone; printf's rounding carries 99.96 over to 100.0.
    int width = d > 0 ? n + 1 + d : n;
    std::snprintf(buffer, paddedFixedRing.size, "%0*.*f", width, d, value);
    return buffer;
}

const char* clockText(int64_t units)
{
    char* buffer = clockRing.next();
    formatClock(buffer, units);
    return buffer;
}

const char* durationText(int64_t units)
{
    char* buffer = durationRing.next();
    char clock[9] = {};
    formatClock(clock, units);
    int skip = 0;
    while (skip < 4 && (clock[skip] == '0' || clock[skip] == ':'))
        ++skip;
    std::strcpy(buffer, clock + skip);
    return buffer;
}

bool isValidName(const char* text)
{
    if (!text || !*text)
        return false;
    for (const char* p = text; *p; ++p) {
        char ch = *p;
        bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == ' ' ||
                  ch == '_' || ch == '-';
        if (!ok)
            return false;
    }
    return true;
}
