#include "run/console.h"

namespace pt::run {

void LineWriter::line(std::string_view text)
{
    if (encode_)
        out_ << encode_(text) << "\r\n";
    else
        out_ << text << "\r\n";
    out_.flush();
}

}  // namespace pt::run
