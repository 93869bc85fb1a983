#pragma once
// Built into the unit tests of the Windows program only (see CMakeLists.txt): the few
// POSIX calls the tests use to set up their environment, over the C runtime's own.
#ifdef _WIN32

#include <cstdio>
#include <cstdlib>
#include <direct.h>
#include <io.h>
#include <process.h>
#include <string>
#include <unistd.h>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name))
        return 0;
    // The C runtime removes a variable given an empty value; a test that sets one to
    // empty text reads it back as missing, which its code treats alike.
    return _putenv_s(name, value);
}

// A path's text is wide on Windows; the tests hand it over as it is.
inline int setenv(const char* name, const wchar_t* value, int overwrite)
{
    if (!overwrite && std::getenv(name))
        return 0;
    std::wstring wideName;
    for (const char* c = name; *c; ++c)
        wideName += static_cast<wchar_t>(*c);
    return _wputenv_s(wideName.c_str(), value);
}

inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// A fresh folder from a pattern ending in XXXXXX, as POSIX makes it.
inline char* mkdtemp(char* pattern)
{
    std::string text(pattern);
    if (_mktemp_s(text.data(), text.size() + 1) != 0 || _mkdir(text.c_str()) != 0)
        return nullptr;
    text.copy(pattern, text.size());
    return pattern;
}

#define popen _popen
#define pclose _pclose

#endif
