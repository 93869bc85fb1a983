#pragma once
// The process-status macros the tests read after pclose, for the Windows unit tests:
// there the status is the program's exit code itself.
#define WIFEXITED(status) 1
#define WEXITSTATUS(status) (status)
