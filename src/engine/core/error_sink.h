#pragma once
// Load and preparation errors of a template are not errors of the run: the engine
// collects them here as lines and the report stage shows them.

#include <string>
#include <vector>

namespace pt::engine {

class ErrorSink {
public:
    void add(std::string line) { lines_.push_back(std::move(line)); }
    const std::vector<std::string>& lines() const { return lines_; }
    bool empty() const { return lines_.empty(); }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

}  // namespace pt::engine
