// make_database <database> <sql-script>: writes an encrypted budget database the way the
// program reads it. The demo lays out its sample application folder with it.

#include "base/errors.h"
#include "process/sample_database.h"

#include <fstream>
#include <iostream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_database <database> <sql-script>\n";
        return 2;
    }
    std::ifstream script(argv[2], std::ios::binary);
    if (!script) {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 1;
    }
    const std::string sql{std::istreambuf_iterator<char>(script), {}};
    try {
        pt::testing::writeSampleDatabase(argv[1], sql);
    } catch (const pt::Exception& error) {
        std::cerr << error.line() << "\n";
        return 1;
    }
    return 0;
}
