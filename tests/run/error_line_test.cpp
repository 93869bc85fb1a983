/*
 * Tests errorLineOf, which turns a caught exception into one "Class: message" line. Exceptions of
 * the Exception hierarchy show their most derived class name; std::bad_alloc becomes EOutOfMemory
 * with a fixed message, and the other standard exception shown becomes "Exception" followed by its
 * what() text.
 */
#include "run/error_line.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace pt::run {
namespace {

TEST(ErrorLine, NamesTheErrorsClassAndMessage)
{
    EXPECT_EQ(errorLineOf(EInOutError("Cannot create folder \"/x\". Permission denied")),
              "EInOutError: Cannot create folder \"/x\". Permission denied");
    EXPECT_EQ(errorLineOf(ESQLiteNativeException("[FireDAC][Phys][SQLite] ERROR: no such table: anggaran")),
              "ESQLiteNativeException: [FireDAC][Phys][SQLite] ERROR: no such table: anggaran");
    // Seen through the base class, the most derived name still shows.
    const Exception& base = EFCreateError("Cannot create file \"/r.pdf\". File exists");
    EXPECT_EQ(errorLineOf(base), "EFCreateError: Cannot create file \"/r.pdf\". File exists");
}

TEST(ErrorLine, LibraryErrorsAreReportedUnderThePlatformNames)
{
    EXPECT_EQ(errorLineOf(std::bad_alloc()), "EOutOfMemory: Out of memory");
    EXPECT_EQ(errorLineOf(std::out_of_range("vector index 7")), "Exception: vector index 7");
}

}  // namespace
}  // namespace pt::run
