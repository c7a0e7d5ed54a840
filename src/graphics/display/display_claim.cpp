// One program per display, through a lock file that the kernel releases with its last holder.
#include "graphics/display/display_claim.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

int claim_descriptor = -1;

// "[protocol/][host]:number[.screen]" as ":number" or "host:number"; an X server reached as
// "unix" is the local one.
std::string X11Key(const std::string& display) {
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return display;
  size_t end = colon + 1;
  while (end < display.size() && display[end] >= '0' && display[end] <= '9') ++end;
  if (end == colon + 1) return display;
  std::string host = display.substr(0, colon);
  if (!host.empty() && host.back() == ':') host.pop_back();  // DECnet's "host::0"
  if (const size_t slash = host.find('/'); slash != std::string::npos) host.erase(0, slash + 1);
  if (host == "unix") host.clear();
  return host + display.substr(colon, end - colon);
}

bool Set(const char* value) {
  return value && *value;
}

// A folder only this user can write to, for the lock files.
bool LockFolder(const char* program, std::string& folder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (Set(runtime) && runtime[0] == '/') {
    folder = runtime;
    return true;
  }
  // NOTE: /tmp is everyone's: the folder is used only when it is a real folder of this user's
  // that nobody else may enter, so that no one can lay a lock or a link there in its place.
  folder = "/tmp/" + std::string(program) + "-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info{};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::string DisplayKey(const char* x11Display, const char* waylandDisplay,
                       const char* videoDriver) {
  const bool wayland = Set(videoDriver) && std::strcmp(videoDriver, "wayland") == 0;
  const bool x11 = Set(videoDriver) && std::strcmp(videoDriver, "x11") == 0;
  std::string key;
  if (Set(x11Display) && !wayland) {
    key = X11Key(x11Display);
  } else if (Set(waylandDisplay) && !x11) {
    key = waylandDisplay;
  }
  return key;
}

TDisplayClaim ClaimDisplay(const char* program, std::string& display) {
  display = DisplayKey(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                       std::getenv("SDL_VIDEODRIVER"));
  if (claim_descriptor >= 0) return TDisplayClaim::Claimed;
  std::string folder;
  if (display.empty() || !LockFolder(program, folder)) return TDisplayClaim::Unclaimed;
  std::string name = display;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const std::string path = folder + "/" + program + "-display-" + name + ".lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return TDisplayClaim::Unclaimed;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy ? TDisplayClaim::Busy : TDisplayClaim::Unclaimed;
  }
  claim_descriptor = fd;
  return TDisplayClaim::Claimed;
}

int DisplayClaimDescriptor() {
  return claim_descriptor;
}
