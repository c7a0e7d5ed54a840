// The display claim: one key per display however the environment spells it, and a lock that
// refuses a second holder and dies with the first.
#include "graphics/display/display_claim.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(DisplayKeyTest, NamesEachDisplayOnceHoweverItIsSpelt) {
  struct Case {
    const char* x11;
    const char* wayland;
    const char* driver;
    const char* key;
  };
  const Case cases[] = {
      {":0", nullptr, nullptr, ":0"},
      {":0.0", nullptr, nullptr, ":0"},
      {"unix:0.1", nullptr, nullptr, ":0"},
      {"unix/:12", nullptr, nullptr, ":12"},
      {"localhost:10.0", nullptr, nullptr, "localhost:10"},
      {"tcp/host.example:3", nullptr, nullptr, "host.example:3"},
      {"decnet::1", nullptr, nullptr, "decnet:1"},
      {":0", "wayland-1", nullptr, ":0"},           // SDL takes X11 first
      {":0", "wayland-1", "wayland", "wayland-1"},  // unless told otherwise
      {nullptr, "wayland-1", nullptr, "wayland-1"},
      {"", "wayland-1", nullptr, "wayland-1"},
      {nullptr, "wayland-1", "x11", ""},
      {nullptr, nullptr, nullptr, ""},
      {"", "", nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayKey(c.x11, c.wayland, c.driver), c.key)
        << (c.x11 ? c.x11 : "(unset)") << " " << (c.wayland ? c.wayland : "(unset)") << " "
        << (c.driver ? c.driver : "(unset)");
  }
}

// What a fresh process gets when it claims the display of this environment: its status says.
TDisplayClaim ClaimInChild(const std::string& program = "letterfight-test") {
  const pid_t child = fork();
  if (child == 0) {
    std::string display;
    _exit(static_cast<int>(ClaimDisplay(program.c_str(), display)));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return static_cast<TDisplayClaim>(WEXITSTATUS(status));
}

// The variables a test changes, put back as they were after it.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    const char* value = std::getenv(name);
    set_ = value != nullptr;
    if (set_) value_ = value;
  }
  ~SavedVariable() {
    if (set_) {
      setenv(name_, value_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool set_ = false;
  std::string value_;
};

class DisplayClaimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/display_claim_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    setenv("DISPLAY", ":4711", 1);
    unsetenv("SDL_VIDEODRIVER");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  SavedVariable saved_[4] = {SavedVariable("XDG_RUNTIME_DIR"), SavedVariable("DISPLAY"),
                             SavedVariable("WAYLAND_DISPLAY"), SavedVariable("SDL_VIDEODRIVER")};
  std::string folder_;
};

TEST_F(DisplayClaimTest, ASecondHolderIsRefusedUntilTheFirstHasGoneHoweverItWent) {
  ASSERT_EQ(ClaimInChild(), TDisplayClaim::Claimed);
  // A holder that ended frees the display, and so does one killed with SIGKILL.
  ASSERT_EQ(ClaimInChild(), TDisplayClaim::Claimed);
  const pid_t holder = fork();
  if (holder == 0) {
    std::string display;
    if (ClaimDisplay("letterfight-test", display) != TDisplayClaim::Claimed) _exit(1);
    for (;;) pause();
  }
  std::string path = folder_ + "/letterfight-test-display-:4711.lock";
  // The holder has claimed once its lock file exists and a claim here is refused.
  TDisplayClaim seen = TDisplayClaim::Claimed;
  for (int i = 0; i < 200 && seen != TDisplayClaim::Busy; ++i) {
    usleep(10000);
    seen = ClaimInChild();
  }
  EXPECT_EQ(seen, TDisplayClaim::Busy);
  // Another display is not held.
  setenv("DISPLAY", ":4712", 1);
  EXPECT_EQ(ClaimInChild(), TDisplayClaim::Claimed);
  setenv("DISPLAY", "unix:4711.0", 1);
  EXPECT_EQ(ClaimInChild(), TDisplayClaim::Busy);

  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(ClaimInChild(), TDisplayClaim::Claimed);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DisplayClaimTest, NoDisplayOrNoSafeFolderHoldsAndRefusesNothing) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(ClaimInChild(), TDisplayClaim::Unclaimed);
  // A runtime folder that cannot hold the lock file.
  setenv("DISPLAY", ":4711", 1);
  setenv("XDG_RUNTIME_DIR", (folder_ + "/missing").c_str(), 1);
  EXPECT_EQ(ClaimInChild(), TDisplayClaim::Unclaimed);
  // Without a runtime folder the lock goes to a folder under /tmp that only the user may enter;
  // one that others may enter too is not used.
  unsetenv("XDG_RUNTIME_DIR");
  const std::string program = "letterfight-test-" + std::to_string(getpid());
  const std::string shared = "/tmp/" + program + "-" + std::to_string(getuid());
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  chmod(shared.c_str(), 0755);
  EXPECT_EQ(ClaimInChild(program), TDisplayClaim::Unclaimed);
  chmod(shared.c_str(), 0700);
  EXPECT_EQ(ClaimInChild(program), TDisplayClaim::Claimed);
  std::filesystem::remove_all(shared);
}

}  // namespace
