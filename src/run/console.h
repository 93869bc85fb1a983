#pragma once
// The run's only channel to its caller: whole lines, each ending in CR LF and flushed at
// once, so a caller reading a pipe sees every line as soon as it is printed.

#include <ostream>
#include <string_view>

namespace pt::run {

class LineWriter {
public:
    explicit LineWriter(std::ostream& out) : out_(out) {}
    void line(std::string_view text);

private:
    std::ostream& out_;
};

}  // namespace pt::run
