#pragma once
// The export of the prepared report into memory (the run's OutputStream) and the single
// write of those bytes to the output file.

#include "base/byte_blocks.h"
#include "engine/core/error_sink.h"
#include "engine/prepared/prepared_report.h"

#include <ctime>
#include <string>
#include <string_view>

namespace pt::report {

// The exporter `output` names ("pdf", "xlsx", "html", "jpg", compared exactly); no
// bytes for any other text. An error inside an exporter goes to `errors` and gives the
// bytes it had made, which is none. `fileDate` is the PDF's creation and modification
// date; nothing printed in the report depends on it.
ByteBlocks exportReport(const engine::PreparedReport& report, const std::string& output,
                        engine::ErrorSink& errors, std::time_t fileDate);

// Replaces whatever file is at `path` with `bytes`: an existing file is deleted first
// (a failed delete is left to the create), then the file is created anew and written
// whole. Throws EFCreateError when it cannot be created and EWriteError when the write
// fails part-way, in which case no partial file stays.
void writeOutputFile(const std::string& path, const ByteBlocks& bytes);
void writeOutputFile(const std::string& path, std::string_view bytes);

}  // namespace pt::report
