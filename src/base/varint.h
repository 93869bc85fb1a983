#pragma once
// Unsigned numbers as variable-length bytes: seven bits a byte, low bits first, the top
// bit set on every byte but the last. Small numbers, the common case, take one byte.

#include <cstdint>
#include <string>

namespace pt {

inline void appendVarint(std::string& out, std::uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

}  // namespace pt
