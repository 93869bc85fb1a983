#pragma once
// Document-level PDF/A pieces: the document information, the XMP packet that mirrors it
// and the sRGB output intent's ICC profile.

#include <ctime>
#include <string>

namespace pt::engine::pdf {

struct DocumentInfo {
    std::string title, author, subject, creator, keywords, producer;
    std::time_t date = 0;
};

// "D:YYYYMMDDHHmmSS+00'00'" and "YYYY-MM-DDTHH:mm:SS+00:00" of the same UTC instant.
std::string pdfDate(std::time_t t);
std::string xmpDate(std::time_t t);

// The Info dictionary (with its << >>).
std::string infoDictionary(const DocumentInfo& info);

// The XMP packet for PDF/A-2a with the same values as the Info dictionary.
std::string xmpPacket(const DocumentInfo& info);

// An ICC v2 sRGB display profile with a fixed header date, so output stays reproducible.
std::string srgbIccProfile();

}  // namespace pt::engine::pdf
