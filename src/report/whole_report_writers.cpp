/*
 * finish passes the report gathered by addPage to the matching whole-report exporter and wraps the
 * exporter's bytes in ByteBlocks.
 */
#include "report/whole_report_writers.h"

#include "engine/export/xlsx/xlsx_export.h"

namespace pt::report {

ByteBlocks WholePdfWriter::finish() { return ByteBlocks(engine::exportPdf(pages_.report, settings_)); }

ByteBlocks WholeXlsxWriter::finish() { return ByteBlocks(engine::exportXlsx(pages_.report, application_)); }

}  // namespace pt::report
