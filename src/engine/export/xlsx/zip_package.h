#pragma once
// A zip package assembled in memory with libzip.

#include "engine/export/xlsx/deflated_part.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct zip_source;
struct zip_error;

namespace pt::engine::xlsx {

class ZipPackage {
public:
    void add(std::string name, std::string content)
    {
        parts_.push_back({std::move(name), std::move(content), {}});
    }
    // A part deflated as it was written; the package takes its compressed bytes as they are.
    void add(std::string name, DeflatedPart content);

    // The whole archive. Entries get a fixed time stamp so equal input gives equal bytes.
    std::string bytes() const;

private:
    struct Part {
        std::string name;
        std::string plain;
        std::optional<DeflatedPart> deflated;  // instead of `plain`
    };
    std::vector<Part> parts_;
};

// A libzip source reading a finished deflated part as compressed data of its entry. It
// can be opened, read and closed any number of times.
zip_source* deflatedPartSource(const DeflatedPart& part, zip_error* error);

}  // namespace pt::engine::xlsx
