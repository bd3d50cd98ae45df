// Without a window manager (the virtual X server of the tests) the window-manager atoms do not
// exist yet, and JUCE, which only looks them up, would pass atom 0 to the server and be killed by
// an X error. Interning them before JUCE connects, on a connection kept open for the whole run
// (so the server keeps them), gives JUCE the atoms a desktop session would have.

#include <X11/Xlib.h>

namespace
{
    struct WindowManagerAtoms
    {
        WindowManagerAtoms()
        {
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                return;

            const char* names[] = {
                "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE", "_NET_WM_WINDOW_TYPE",
                "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_ALLOWED_ACTIONS",
                "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE",
                "_NET_WM_ACTION_RESIZE", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
            };

            for (const char* name : names)
                XInternAtom (display, name, False);

            XSync (display, False);
        }

        ~WindowManagerAtoms()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        Display* display = nullptr;
    };

    const WindowManagerAtoms atoms;
}
