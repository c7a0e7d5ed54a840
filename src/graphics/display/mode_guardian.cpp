// The mode guardian: a small program of its own that the game starts before its first display
// mode switch, and that puts the X screen's layout back when the game goes without having done
// so itself (SIGKILL, a crash, a killed process group).
//
// Usage: letterfight-mode-guardian DISPLAY, with a stream socket to the game as descriptor 3.
// It reads the layout from the X server and answers 'S' on the socket once it has it ('N' when
// it cannot read it, and ends). Then it waits: a byte from the game means that the game has put
// the layout back itself, and the guardian ends without touching the screen; the end of the
// stream without one means that the game is gone, and the guardian puts the layout back, once,
// and ends. It also ends when the X server goes away. Whatever other descriptors it is given
// (the game's display lock) it keeps until it ends, and closes nothing of them early.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>

#include "graphics/display/screen_layout.h"

namespace {

constexpr int kGameSocket = 3;

extern "C" int ServerGone(Display*) {
  // Every mode there was to put back went with the server.
  _exit(0);
}

void Answer(char word) {
  ssize_t n;
  do {
    n = write(kGameSocket, &word, 1);
  } while (n < 0 && errno == EINTR);
}

}  // namespace

int main(int argc, char** argv) {
  // NOTE: the guardian runs in a session of its own, out of reach of the terminal and of a
  // signal to the game's process group. A signal sent to everything (a session ending) must not
  // end it before the game either: the game may still hold the switched mode then.
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) signal(sig, SIG_IGN);
  prctl(PR_SET_NAME, "mode guardian");
  if (argc != 2) return 2;

  XSetIOErrorHandler(ServerGone);
  Display* display = XOpenDisplay(argv[1]);
  TScreenLayout layout;
  if (!display || !ReadScreenLayout(display, layout)) {
    Answer('N');
    return 1;
  }
  Answer('S');

  pollfd watched[2] = {{kGameSocket, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
  for (;;) {
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (watched[1].revents) {
      // Nothing is asked of the server, so this is its end (Xlib then calls ServerGone) or an
      // event nobody wants.
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
      }
    }
    if (watched[0].revents) {
      char word = 0;
      const ssize_t n = read(kGameSocket, &word, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n == 1) return 0;  // released: the game has put the layout back itself
      RestoreScreenLayout(display, layout);
      XCloseDisplay(display);
      return 0;
    }
  }
}
