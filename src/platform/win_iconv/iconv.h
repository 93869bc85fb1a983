#pragma once
// iconv for the Windows program, over the system's code-page tables: MinGW has no iconv
// and Debian packages none for it. Converts from "CPnnnn", "UTF-16LE" and "UTF-16BE"
// to "UTF-8", which is all the program asks of it, with the POSIX calling convention
// (EILSEQ stops at the offending bytes, E2BIG at a full output buffer).

#include <cstddef>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* iconv_t;

iconv_t iconv_open(const char* toCode, const char* fromCode);
size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft);
int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif
