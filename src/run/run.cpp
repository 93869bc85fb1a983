#include "run/run.h"

namespace pt::run {

int runProgram(int, char**)
{
    return 0;
}

}  // namespace pt::run
