// The desktop's own programs, found in PATH and run without a shell.
#include "system/desktop_programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "runtime/text.h"

// posix_spawnp is given environ so that the child inherits this process's environment.
extern char** environ;

namespace {

bool FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  // When PATH is unset, a fixed default search path is used instead.
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The <= lets a trailing colon yield a last empty entry, and empty entries mean the current
  // directory. "/bin:" checks /bin and then ".".
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs a program found in PATH with the given arguments, without a shell, and waits for it.
// Returns its exit status (-1 when it could not run) and, when output is given, what it wrote
// to standard output.
int RunProgram(const std::vector<std::string>& args, std::string* output) {
  std::vector<char*> argv;
  // posix_spawnp takes non-const char pointers. argv points into args, so args must outlive the
  // spawn.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    // O_CLOEXEC keeps both pipe ends out of the child except for the copy that dup2 puts on its
    // standard output.
    if (pipe2(fds, O_CLOEXEC) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return -1;
    }
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  }
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end at once, so the read loop sees end-of-file when the child
  // closes its output.
  if (output) close(fds[1]);
  if (spawned != 0) {
    if (output) close(fds[0]);
    return -1;
  }
  if (output) {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n > 0) {
        output->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    close(fds[0]);
  }
  int status = 0;
  // The pipe is drained before waiting, so a child that fills the pipe cannot block while the
  // parent waits. Interrupted waits are retried.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal gives -1, like a failed spawn.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::vector<std::string> ChooserArguments(const std::u16string& title, const std::string& filter,
                                          int32_t save, const std::string& path, bool directory) {
  std::vector<std::string> args = {"zenity", "--file-selection", "--title=" + ToUtf8(title)};
  if (directory) args.push_back("--directory");
  if (save) {
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
  }
  if (!path.empty()) args.push_back("--filename=" + path);
  // "Name:ext,ext;Name:ext" becomes one zenity filter per group: "Name | *.ext *.ext".
  size_t start = 0;
  // Directory choosers get no filters. "Images:png,jpg;*" gives "--file-filter=Images | *.png
  // *.jpg" and "--file-filter=*".
  while (!directory && start < filter.size()) {
    size_t end = filter.find(';', start);
    if (end == std::string::npos) end = filter.size();
    std::string group = filter.substr(start, end - start);
    start = end + 1;
    size_t colon = group.find(':');
    std::string name = colon == std::string::npos ? "" : group.substr(0, colon);
    std::string exts = colon == std::string::npos ? group : group.substr(colon + 1);
    std::string patterns;
    size_t e = 0;
    while (e < exts.size()) {
      size_t comma = exts.find(',', e);
      if (comma == std::string::npos) comma = exts.size();
      std::string ext = exts.substr(e, comma - e);
      e = comma + 1;
      // Empty extensions, as in "png,,jpg", are skipped. A group left with no patterns adds no
      // filter, as the check further down shows.
      if (ext.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      patterns += ext == "*" ? "*" : "*." + ext;
    }
    if (patterns.empty()) continue;
    args.push_back("--file-filter=" + (name.empty() ? patterns : name + " | " + patterns));
  }
  return args;
}

std::string RunChooser(const std::vector<std::string>& args) {
  // args must not be empty. A chooser missing from PATH gives "" without spawning.
  if (!FindProgram(args[0])) return "";
  std::string chosen;
  // A nonzero exit, as when the chooser is cancelled, gives "".
  if (RunProgram(args, &chosen) != 0) return "";
  while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
  return chosen;
}

int32_t OpenWithDesktop(const std::string& target) {
  if (target.empty()) return 0;
  // No PATH lookup is made here. A missing xdg-open makes the spawn fail with -1, which returns 0.
  return RunProgram({"xdg-open", target}, nullptr) == 0 ? 1 : 0;
}
