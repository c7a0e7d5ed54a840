// The X11 desktop under the display driver, where SDL leaves the game on its own: the end of
// the game when the X server goes away, a guardian that gives the desktop its own display mode
// back when the game dies while it has the mode switched, the desktop's layout put back where
// SDL's own way back fails, and the full-screen request repeated for a window manager that does
// not take it from a new window's state.
#pragma once

#include <sys/types.h>

struct _XDisplay;  // Xlib's Display

// Makes a lost connection to the X server end the process at once: one line on standard error
// and status 1. Without it Xlib's default handler exits through the exit actions, which then
// wait forever on the dead connection. Call after the video system is up, on X11 only; calling
// it again does nothing.
void EndOnLostX11Connection();

// Before a full-screen window first switches the display mode: starts the mode guardian, the
// program "letterfight-mode-guardian" beside the executable, in a session of its own and with
// nothing of this process's open but its socket and the display claim. It reads the X screen's
// layout itself and answers once it has it; this call waits for that answer. When this process
// ends without having called ReleaseDesktopModeGuard (a crash, SIGKILL, a killed process group),
// the guardian puts the layout back, once; it also ends when the X server goes. A display that
// offers no other mode (Xvfb) or emulates modes per client (Xwayland) needs no guardian, and gets
// none; nor does a program without the guardian beside it. Returns the guardian's process id, or
// 0 when there is none. Until ReleaseDesktopModeGuard, a further call returns the same answer
// and reads nothing again. Where modes really switch, it also keeps the X server's refusal of a
// RandR request from ending the process, as Xlib's default error handler would; every other
// error still goes to the handler that was in place.
pid_t GuardDesktopMode();

// The program has given the desktop its mode back itself: the guardian ends without touching
// the display. Does nothing when no guardian runs.
void ReleaseDesktopModeGuard();

// Puts the layout read before the first switch back, where anything differs from it. Called
// ahead of SDL's own switch back to the desktop's mode, which then finds the mode in place and
// does nothing: SDL switches a monitor by first setting the whole screen to the size of the
// new mode, so for a monitor that does not lie at the screen's origin (a primary monitor right
// of another) its switch back shrinks the screen and is then refused the monitor's old place.
// Does nothing when no layout was read.
void RestoreDesktopLayout();

// Asks the window manager once more to show the mapped window full screen, with the message a
// client sends for it. weston's window manager misses the state the window carried when it was
// mapped and the message SDL sends right after the map, and leaves the window where a new
// window goes; one that has made it full screen already does nothing.
void RequestFullScreenState(_XDisplay* display, unsigned long window);
