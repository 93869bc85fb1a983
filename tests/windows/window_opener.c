/* Opens a visible window for a second, then exits: shows that the caller's window
 * count sees a window when a program opens one. */
#include <windows.h>

int main(void)
{
    HWND window = CreateWindowExA(0, "STATIC", "opener", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                  NULL, NULL, GetModuleHandleA(NULL), NULL);
    DWORD end = GetTickCount() + 1000;
    MSG message;
    while (GetTickCount() < end) {
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(20);
    }
    DestroyWindow(window);
    return 0;
}
