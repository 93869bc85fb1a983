/*
 * Builds a report's PDF document properties: fixed author credit, subject, creator and Indonesian
 * language tag, plus the given date.
 */
#include "report/document_information.h"

namespace pt::report {

engine::PdfSettings reportPdfSettings(std::time_t date)
{
    engine::PdfSettings settings;
    settings.author = kPdfAuthorCredit;
    settings.subject = "Report PELIND";
    settings.creator = "Ulvarno";
    settings.language = "id-ID";
    settings.date = date;
    return settings;
}

}  // namespace pt::report
