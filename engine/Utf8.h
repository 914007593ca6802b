#pragma once

#include <cstddef>
#include <cstdint>

namespace orvante
{
// The length of the valid UTF-8 sequence that starts at bytes (1 to 4), or 0 when there is none: a NUL byte,
// a stray continuation byte, a sequence cut off by the end, an overlong form, a surrogate or anything above
// U+10FFFF. The framework's strings read a lead byte's continuation bytes without looking, so text from
// outside is checked with this before it becomes one.
inline size_t utf8SequenceLength (const unsigned char* bytes, size_t available) noexcept
{
    if (available == 0 || bytes[0] == 0)
        return 0;

    const auto lead = bytes[0];

    if (lead < 0x80)
        return 1;

    size_t extra = 0;
    std::uint32_t code = 0;
    std::uint32_t minimum = 0;

    if ((lead & 0xe0) == 0xc0)
    {
        extra = 1;
        code = lead & 0x1fu;
        minimum = 0x80;
    }
    else if ((lead & 0xf0) == 0xe0)
    {
        extra = 2;
        code = lead & 0x0fu;
        minimum = 0x800;
    }
    else if ((lead & 0xf8) == 0xf0)
    {
        extra = 3;
        code = lead & 0x07u;
        minimum = 0x10000;
    }
    else
    {
        return 0;
    }

    if (available <= extra)
        return 0;

    for (size_t k = 1; k <= extra; ++k)
    {
        if ((bytes[k] & 0xc0) != 0x80)
            return 0;

        code = (code << 6) | (bytes[k] & 0x3fu);
    }

    if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;

    return extra + 1;
}
} // namespace orvante
