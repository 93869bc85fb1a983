#pragma once
// Built into the unit tests of the Windows program only (see CMakeLists.txt): the few
// POSIX calls the tests use to set up their environment, over the C runtime's own.
#ifdef _WIN32

#include <cstdio>
#include <cstdlib>
#include <process.h>
#include <unistd.h>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name))
        return 0;
    // The C runtime removes a variable given an empty value; a test that sets one to
    // empty text reads it back as missing, which its code treats alike.
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name)
{
    return _putenv_s(name, "");
}

#define popen _popen
#define pclose _pclose
#ifndef WIFEXITED
#define WIFEXITED(status) 1
#define WEXITSTATUS(status) (status)
#endif

#endif
