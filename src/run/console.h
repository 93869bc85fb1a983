#pragma once
// The run's only channel to its caller: whole lines, each ending in CR LF and flushed at
// once, so a caller reading a pipe sees every line as soon as it is printed. A line is
// always one line: whatever it quotes (SQL error texts, file names) cannot break it,
// so the caller's last line is never a forged path.

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace pt::run {

class LineWriter {
public:
    // `encode` turns a line's UTF-8 text into the bytes the stream's reader expects.
    using Encoder = std::function<std::string(std::string_view)>;
    explicit LineWriter(std::ostream& out, Encoder encode = {}) : out_(out), encode_(std::move(encode)) {}
    // Prints `text` with every line break, control character and invalid UTF-8 byte
    // replaced by U+FFFD.
    void line(std::string_view text);

private:
    std::ostream& out_;
    Encoder encode_;
};

}  // namespace pt::run
