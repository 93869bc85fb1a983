#pragma once

#include <gtest/gtest.h>

// What a test needs from outside the build (a checker program, a font, the SQLCipher
// peer) is installed by scripts/install-deps, so its absence fails the test instead of
// letting it pass unseen as a skip. The Windows test programs run under Wine, which
// cannot start the Linux checkers: there such a test skips, and the process tests run
// the same checks on the Windows program from the Linux side.
#ifdef _WIN32
#define PT_MISSING() GTEST_SKIP()
#else
#define PT_MISSING() GTEST_FAIL() << "not installed (scripts/install-deps installs it): "
#endif
