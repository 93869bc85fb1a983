/*
 * Each line is made single with singleLine, encoded when an encoder is set, ended with CR LF and
 * flushed.
 */
#include "run/console.h"

#include "base/single_line.h"

namespace pt::run {

void LineWriter::line(std::string_view text)
{
    const std::string safe = singleLine(text);
    if (encode_)
        out_ << encode_(safe) << "\r\n";
    else
        out_ << safe << "\r\n";
    out_.flush();
}

}  // namespace pt::run
