#pragma once
// A zip package assembled in memory with libzip.

#include <string>
#include <utility>
#include <vector>

namespace pt::engine::xlsx {

class ZipPackage {
public:
    void add(std::string name, std::string content)
    {
        parts_.emplace_back(std::move(name), std::move(content));
    }
    // The whole archive. Entries get a fixed time stamp so equal input gives equal bytes.
    std::string bytes() const;

private:
    std::vector<std::pair<std::string, std::string>> parts_;
};

}  // namespace pt::engine::xlsx
