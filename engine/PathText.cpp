#include "engine/PathText.h"

#include <cstring>

namespace {

template <typename Char>
Char* nextBuffer()
{
    thread_local Char buffers[10][TextBufferChars];
    thread_local int next = 0;
    Char* b = buffers[next];
    next = (next + 1) % 10;
    return b;
}

// Decodes one UTF-8 sequence at s; returns its length, 0 when it is not valid UTF-8.
int decodeUtf8(const unsigned char* s, char32_t& c)
{
    int length;
    if (s[0] < 0x80) {
        c = s[0];
        return 1;
    } else if ((s[0] & 0xE0) == 0xC0) {
        c = s[0] & 0x1F;
        length = 2;
    } else if ((s[0] & 0xF0) == 0xE0) {
        c = s[0] & 0x0F;
        length = 3;
    } else if ((s[0] & 0xF8) == 0xF0) {
        c = s[0] & 0x07;
        length = 4;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (s[i] & 0x3F);
    }
    static constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

int encodeUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c >= 0xD800 && c <= 0xDFFF)
        c = 0xFFFD;
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c > 0x10FFFF)
        c = 0xFFFD;
    if (c > 0xFFFF) {
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        return 4;
    }
    return encodeUtf8(c, out);
}

}  // namespace

const wchar_t* toWide(const char* text)
{
    wchar_t* out = nextBuffer<wchar_t>();
    std::size_t n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*s && n + 1 < TextBufferChars) {
        char32_t c;
        int length = decodeUtf8(s, c);
        if (length == 0) {
            c = *s;
            length = 1;
        }
        out[n++] = static_cast<wchar_t>(c);
        s += length;
    }
    out[n] = 0;
    return out;
}

const char* toNarrow(const wchar_t* wideText)
{
    char* out = nextBuffer<char>();
    std::size_t n = 0;
    for (const wchar_t* w = wideText ? wideText : L""; *w; ++w) {
        char bytes[4];
        int length = encodeUtf8(static_cast<char32_t>(*w), bytes);
        if (n + length + 1 > TextBufferChars)
            break;
        std::memcpy(out + n, bytes, length);
        n += length;
    }
    out[n] = 0;
    return out;
}

const char* fileNameOf(const char* path)
{
    char* out = nextBuffer<char>();
    const char* text = path ? path : "";
    const char* slash = std::strrchr(text, '/');
    const char* name = slash ? slash + 1 : text;
    std::strncpy(out, name, TextBufferChars - 1);
    out[TextBufferChars - 1] = 0;
    return out;
}

double percentOf(double part, double whole) { return 100.0 / (whole / part); }
