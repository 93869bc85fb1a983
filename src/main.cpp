/*
 * Entry point: passes the command line to runProgram and returns its status.
 */
#include "run/run.h"

int main(int argc, char** argv) { return pt::run::runProgram(argc, argv); }
