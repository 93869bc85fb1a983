#include "run/console.h"

namespace pt::run {

void LineWriter::line(std::string_view text)
{
    out_ << text << "\r\n";
    out_.flush();
}

}  // namespace pt::run
