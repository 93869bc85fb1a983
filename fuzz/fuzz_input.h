#pragma once
// Splits one fuzz input into the few choices a target makes (a mode, a width, flags)
// and the payload. Reading past the end gives zeros, so every input is usable.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pt::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(reinterpret_cast<const char*>(data), size)
    {
    }

    std::uint8_t byte()
    {
        if (bytes_.empty())
            return 0;
        const auto b = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return b;
    }

    std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | byte() << 8); }

    // The next `n` bytes (fewer at the end).
    std::string_view take(std::size_t n)
    {
        const std::string_view part = bytes_.substr(0, n);
        bytes_.remove_prefix(part.size());
        return part;
    }

    std::string_view rest() const { return bytes_; }
    bool empty() const { return bytes_.empty(); }

private:
    std::string_view bytes_;
};

}  // namespace pt::fuzz
