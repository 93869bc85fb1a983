/*
 * Builds the document-level PDF/A pieces as strings, keeping no state. toCivil splits a time_t
 * into UTC calendar fields, and both date formats use it. infoDictionary and xmpPacket write the
 * same title, subject, creator, keywords, producer and date into the Info dictionary and the XMP
 * packet, so the two stay in agreement. srgbIccProfile creates an sRGB profile with lcms2,
 * serialises it, and overwrites its clock- and build-dependent header bytes.
 */
#include "engine/export/pdf/pdf_metadata.h"

#include "base/markup.h"
#include "engine/export/pdf/pdf_objects.h"

#include <lcms2.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace pt::engine::pdf {

namespace {

struct Civil {
    int year;
    unsigned month, day, hour, minute, second;
};

// Days since the epoch give the calendar date and the remainder of that day gives the time, all in
// UTC. Example: t = 86461 is 1970-01-02 00:01:01.
Civil toCivil(std::time_t t)
{
    using namespace std::chrono;
    auto tp = sys_seconds{seconds{t}};
    auto day = floor<days>(tp);
    year_month_day ymd{day};
    hh_mm_ss hms{tp - day};
    return {int(ymd.year()),
            unsigned(ymd.month()),
            unsigned(ymd.day()),
            unsigned(hms.hours().count()),
            unsigned(hms.minutes().count()),
            unsigned(hms.seconds().count())};
}

}  // namespace

std::string pdfDate(std::time_t t)
{
    Civil c = toCivil(t);
    char buf[64];
    // The offset is always written as +00'00' because toCivil yields UTC fields; 64 bytes hold any
    // year these fields can produce.
    std::snprintf(buf, sizeof buf, "D:%04d%02u%02u%02u%02u%02u+00'00'", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    return buf;
}

std::string xmpDate(std::time_t t)
{
    Civil c = toCivil(t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02u:%02u:%02u+00:00", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    return buf;
}

// Only Author is left out when empty, the same as dc:creator in xmpPacket; the other entries are
// written even when empty. CreationDate and ModDate carry the same instant.
std::string infoDictionary(const DocumentInfo& info)
{
    // textString writes a literal for printable ASCII and UTF-16BE hex for anything else.
    std::string d = "<< /Title " + textString(info.title);
    if (!info.author.empty())
        d += " /Author " + textString(info.author);
    d += " /Subject " + textString(info.subject) + " /Creator " + textString(info.creator) + " /Keywords " +
         textString(info.keywords) + " /Producer " + textString(info.producer) + " /CreationDate " +
         literalString(pdfDate(info.date)) + " /ModDate " + literalString(pdfDate(info.date)) + " >>";
    return d;
}

std::string xmpPacket(const DocumentInfo& info)
{
    std::string date = xmpDate(info.date);
    // Every value from info is XML-escaped; the date needs no escaping because it holds only
    // digits and separators.
    std::string x =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
        "   <pdfaid:part>2</pdfaid:part>\n"
        "   <pdfaid:conformance>A</pdfaid:conformance>\n"
        "  </rdf:Description>\n"
        "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "   <dc:format>application/pdf</dc:format>\n"
        "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
        escapeXml(info.title) + "</rdf:li></rdf:Alt></dc:title>\n";
    // Left out under the same condition as /Author, so the packet and the Info dictionary list the
    // same fields.
    if (!info.author.empty())
        x += "   <dc:creator><rdf:Seq><rdf:li>" + escapeXml(info.author) +
             "</rdf:li></rdf:Seq></dc:creator>\n";
    x += "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + escapeXml(info.subject) +
         "</rdf:li></rdf:Alt></dc:description>\n"
         "  </rdf:Description>\n"
         "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
         "   <xmp:CreatorTool>" +
         escapeXml(info.creator) +
         "</xmp:CreatorTool>\n"
         "   <xmp:CreateDate>" +
         date +
         "</xmp:CreateDate>\n"
         "   <xmp:ModifyDate>" +
         date +
         "</xmp:ModifyDate>\n"
         "   <xmp:MetadataDate>" +
         date +
         "</xmp:MetadataDate>\n"
         "  </rdf:Description>\n"
         "  <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
         "   <pdf:Producer>" +
         escapeXml(info.producer) +
         "</pdf:Producer>\n"
         "   <pdf:Keywords>" +
         escapeXml(info.keywords) +
         "</pdf:Keywords>\n"
         "  </rdf:Description>\n"
         " </rdf:RDF>\n"
         "</x:xmpmeta>\n";
    // Room for in-place edits, as the packet convention asks.
    for (int i = 0; i < 20; ++i)
        x += std::string(99, ' ') + "\n";
    // The "w" end attribute marks the packet as writable in place, which is what the padding above
    // is for.
    x += "<?xpacket end=\"w\"?>";
    return x;
}

std::string srgbIccProfile()
{
    // The unique_ptr closes the profile on every path, including each throw below.
    std::unique_ptr<void, decltype(&cmsCloseProfile)> profile(cmsCreate_sRGBProfile(), cmsCloseProfile);
    if (!profile)
        throw std::runtime_error("cannot create the sRGB profile");
    // Version 2.1 keeps the profile at ICC v2.
    cmsSetProfileVersion(profile.get(), 2.1);
    cmsUInt32Number size = 0;
    // The first call, with a null buffer, only reports the size; the second fills a buffer of that
    // size, and resize keeps the length the second call reports.
    if (!cmsSaveProfileToMem(profile.get(), nullptr, &size))
        throw std::runtime_error("cannot write the sRGB profile");
    std::string bytes(size, '\0');
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        throw std::runtime_error("cannot write the sRGB profile");
    bytes.resize(size);
    // The header's creation date (bytes 24-35) is the clock time and its primary platform
    // (bytes 40-43) the system lcms2 was built for: fix both, so that every build writes
    // the same profile (2000-01-01, no platform).
    static const unsigned char fixedDate[12] = {0x07, 0xD0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    // The header is overwritten only when the full 128-byte ICC header is present; a shorter
    // result is returned as it is.
    if (bytes.size() >= 128) {
        for (int i = 0; i < 12; ++i)
            bytes[24 + i] = static_cast<char>(fixedDate[i]);
        for (int i = 40; i < 44; ++i)
            bytes[i] = '\0';
    }
    return bytes;
}

}  // namespace pt::engine::pdf
