// The X11 desktop under the display driver: the end on a lost X connection, the start of the
// mode guardian, the desktop's layout put back ahead of SDL, RandR refusals that must not end
// the game, and the full-screen request sent again.
#include "graphics/display/x11_desktop.h"

#include <X11/Xlib.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "graphics/display/display_claim.h"
#include "graphics/display/screen_layout.h"
#include "runtime/process.h"
#include "system/x11_server.h"

namespace {

extern "C" int OnLostConnection(Display* display) {
  // NOTE: Xlib calls this with the display's lock held; anything that touches the display from
  // here on (the exit actions close windows) waits for that lock forever. So: one line, and out.
  char line[256];
  const int n = std::snprintf(line, sizeof line, "%s: lost the connection to the X server %s\n",
                              program_invocation_short_name, DisplayString(display));
  if (n > 0) {
    const ssize_t written = write(STDERR_FILENO, line, std::min<size_t>(n, sizeof line - 1));
    (void)written;
  }
  _exit(1);
}

// From the first switch of a run of full screen until the program gives the mode back.
bool guarding = false;
pid_t guardian = 0;
int guardian_socket = -1;
// The layout as it was before the first switch, as this process read it itself.
bool layout_saved = false;
TScreenLayout desktop_layout;

int randr_opcode = 0;
XErrorHandler next_error_handler = nullptr;

extern "C" int OnXError(Display* display, XErrorEvent* error) {
  // NOTE: SDL switches one monitor's mode by first setting the whole screen to the size of that
  // mode. Where the monitor does not lie at the screen's origin (a primary monitor on the right)
  // that shrinks the screen on the way back, and the server then refuses the monitor its old
  // place outside it. The game puts the layout back ahead of SDL (RestoreDesktopLayout), but a
  // window manager may minimise the window, and SDL then switches back on its own; Xlib's
  // default handler would end the game for that refusal.
  if (randr_opcode > 0 && error->request_code == randr_opcode) return 0;
  return next_error_handler ? next_error_handler(display, error) : 0;
}

// The guardian's program, installed beside the game's.
constexpr char kGuardianProgram[] = "letterfight-mode-guardian";

// A copy of fd at 10 or above, so that placing descriptors 3 and 4 in the guardian cannot
// overwrite it before it is placed itself.
int HighCopy(int fd) {
  return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 10);
}

// The guardian's first word: 'S' once it has read the layout. Anything else, or nothing within
// the time, and it is not there to count on.
bool GuardianReady(int socket) {
  pollfd ready{socket, POLLIN, 0};
  int waited = 0;
  while (waited < 5000) {
    const int n = poll(&ready, 1, 100);
    if (n < 0 && errno != EINTR) return false;
    if (n > 0) {
      char word = 0;
      return read(socket, &word, 1) == 1 && word == 'S';
    }
    waited += 100;
  }
  return false;
}

// Starts the guardian for the display. NOTE: a program of its own rather than a fork of the
// game: a fork of a process with threads may find Xlib's or malloc's lock held by a thread that
// does not exist in it, and would keep the game's memory, its descriptors (a reader of the
// game's output would wait for it) and its process group, which a launcher or `timeout` ends
// as a whole.
pid_t SpawnGuardian(const std::string& display) {
  const std::string program = AppDir() + "/" + kGuardianProgram;
  if (AppDir().empty() || access(program.c_str(), X_OK) != 0) return 0;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  const int socket = HighCopy(ends[1]);
  close(ends[1]);
  const int lock = HighCopy(DisplayClaimDescriptor());

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, socket, 3);
  if (lock >= 0) posix_spawn_file_actions_adddup2(&actions, lock, 4);
  posix_spawn_file_actions_addclosefrom_np(&actions, lock >= 0 ? 5 : 4);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(display.c_str()),
                        nullptr};
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(socket);
  if (lock >= 0) close(lock);
  if (failed != 0) {
    close(ends[0]);
    return 0;
  }
  if (!GuardianReady(ends[0])) {
    // NOTE: a guardian that read the layout only after the switch would put the game's mode
    // back as the desktop's; one that has not answered in time is not kept.
    kill(pid, SIGKILL);
    close(ends[0]);
    waitpid(pid, nullptr, 0);
    return 0;
  }
  guardian_socket = ends[0];
  return pid;
}

}  // namespace

void EndOnLostX11Connection() {
  static bool done = false;
  if (done) return;
  done = true;
  XSetIOErrorHandler(OnLostConnection);
}

void RestoreDesktopLayout() {
  if (!layout_saved) return;
  if (Display* display = XOpenDisplay(nullptr)) {
    RestoreScreenLayout(display, desktop_layout);
    XCloseDisplay(display);
  }
}

void RequestFullScreenState(Display* display, unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
  event.xclient.data.l[1] =
      static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
  event.xclient.data.l[3] = 1;  // from a normal application
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &event);
  XFlush(display);
}

pid_t GuardDesktopMode() {
  if (guarding) return guardian;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  guarding = true;
  const bool needed = !IsXwaylandServer(display) && ScreenModesCanChange(display);
  // Where modes really switch, a refusal of SDL's must not end the game (OnXError).
  int event = 0, error = 0;
  if (needed && !next_error_handler &&
      XQueryExtension(display, "RANDR", &randr_opcode, &event, &error)) {
    next_error_handler = XSetErrorHandler(OnXError);
  }
  // Read afresh for each run of full screen: the player may have changed it in between.
  layout_saved = needed && ReadScreenLayout(display, desktop_layout);
  const std::string name = DisplayString(display);
  XCloseDisplay(display);
  if (needed) guardian = SpawnGuardian(name);
  return guardian;
}

void ReleaseDesktopModeGuard() {
  guarding = false;
  if (guardian == 0) return;
  const char word = 'R';
  const ssize_t sent = send(guardian_socket, &word, 1, MSG_NOSIGNAL);
  (void)sent;
  close(guardian_socket);
  guardian_socket = -1;
  // It ends as soon as it has read the byte; reap it, but never wait long on a guardian that
  // someone has stopped.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(guardian, nullptr, WNOHANG) != 0) break;
    usleep(10000);
  }
  guardian = 0;
}
