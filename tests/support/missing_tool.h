#pragma once

#include <gtest/gtest.h>

// What a test needs from outside the build (a checker program, a font, the SQLCipher
// peer from scripts/install-deps; the real templates in ../shared/corpus) is always
// there, so its absence fails the test instead of letting it pass unseen as a skip.
// The Windows test programs run under Wine, which cannot start the Linux checkers:
// there such a test skips, and the process tests run the same checks on the Windows
// program from the Linux side.
#ifdef _WIN32
#define PT_MISSING() GTEST_SKIP()
#else
#define PT_MISSING() GTEST_FAIL() << "missing: "
#endif
