/* Starts printtevol.exe the way the budgeting application does and reports what the
 * application would see. Its own command line, after its own name, is the program's
 * command line exactly as the application writes it.
 *
 * Prints, one per line: "exit <code>", "windows <count of visible top-level windows
 * the program opened>", "crlf <1 when the last line ends in CR LF>", then "output"
 * and the bytes read from the pipe. Exits with 0 when the program could be started. */
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

struct Output {
    HANDLE pipe;
    char bytes[65536];
    DWORD size;
};

static DWORD WINAPI readAll(LPVOID parameter)
{
    struct Output* output = parameter;
    DWORD got = 0;
    while (output->size < sizeof output->bytes &&
           ReadFile(output->pipe, output->bytes + output->size, (DWORD)(sizeof output->bytes - output->size),
                    &got, NULL) &&
           got > 0)
        output->size += got;
    return 0;
}

struct WindowCount {
    DWORD processId;
    int visible;
};

static BOOL CALLBACK countWindow(HWND window, LPARAM parameter)
{
    struct WindowCount* count = (struct WindowCount*)parameter;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == count->processId && IsWindowVisible(window))
        ++count->visible;
    return TRUE;
}

/* The command line after the caller's own name, which may be quoted. */
static wchar_t* argumentsAfterOwnName(void)
{
    wchar_t* text = GetCommandLineW();
    if (*text == L'"') {
        text = wcschr(text + 1, L'"');
        text = text ? text + 1 : text + wcslen(text);
    } else {
        while (*text && *text != L' ' && *text != L'\t')
            ++text;
    }
    while (*text == L' ' || *text == L'\t')
        ++text;
    return text;
}

int main(void)
{
    _setmode(_fileno(stdout), _O_BINARY); /* the program's bytes go out as they came */
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, NULL, TRUE};
    HANDLE readEnd = NULL, writeEnd = NULL;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        printf("error CreatePipe %lu\n", GetLastError());
        return 1;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);
    wchar_t* commandLine = _wcsdup(argumentsAfterOwnName());
    if (!CreateProcessW(NULL, commandLine, NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, NULL, &startup,
                        &process)) {
        printf("error CreateProcess %lu\n", GetLastError());
        return 1;
    }
    CloseHandle(writeEnd); /* the pipe ends when the program's copies close */

    static struct Output output;
    output.pipe = readEnd;
    HANDLE reader = CreateThread(NULL, 0, readAll, &output, 0, NULL);
    struct WindowCount windows = {process.dwProcessId, 0};
    int mostWindows = 0;
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
        windows.visible = 0;
        EnumWindows(countWindow, (LPARAM)&windows);
        if (windows.visible > mostWindows)
            mostWindows = windows.visible;
    }
    WaitForSingleObject(reader, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);

    const int crlf =
        output.size >= 2 && output.bytes[output.size - 2] == '\r' && output.bytes[output.size - 1] == '\n';
    printf("exit %lu\nwindows %d\ncrlf %d\noutput\n", exitCode, mostWindows, crlf);
    fflush(stdout);
    fwrite(output.bytes, 1, output.size, stdout);
    fflush(stdout);
    return 0;
}
