// A real window through SDL2's Wayland driver: the test starts weston nested in a private Xvfb
// server, opens a canvas in the window probe with only the compositor to talk to, and checks in
// a screenshot of the compositor's output that the window shows the canvas, and that a key
// pressed reaches the program. Skipped when weston is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/program_runner.h"
#include "x_session.h"

namespace lumivex::testing {
namespace {

// weston's output: large enough for the compositor to place a 320 x 200 window with its title
// bar inside it.
constexpr int kOutputWidth = 1024;
constexpr int kOutputHeight = 768;

bool WestonInstalled(std::string* missing) {
  int status = 0;
  Shell("weston --version", &status);
  if (status != 0) {
    *missing = "weston is not installed (scripts/setup.sh installs it)";
    return false;
  }
  // Its X11 backend comes in the same package; a build of weston without it cannot nest.
  Shell("weston --help | grep -F x11-backend.so", &status);
  if (status != 0) {
    *missing = "this weston has no x11 backend";
    return false;
  }
  return true;
}

// weston nested in the X server, with a socket of its own in a runtime directory of its own.
class Weston {
 public:
  bool Start(std::string* error) {
    // A socket's path must fit in 108 bytes: the runtime directory is a short one of its own.
    char runtime[] = "/tmp/lumivex-xdg-XXXXXX";
    if (mkdtemp(runtime) == nullptr) {
      *error = "no runtime directory";
      return false;
    }
    runtime_ = runtime;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    socket_ = "lumivex-test-" + std::to_string(getpid());
    const std::string log = TestDirectory() + "/weston.log";
    pid_ = fork();
    if (pid_ == 0) {
      const std::string socket_option = "--socket=" + socket_;
      const std::string width = "--width=" + std::to_string(kOutputWidth);
      const std::string height = "--height=" + std::to_string(kOutputHeight);
      const std::string log_option = "--log=" + log;
      execlp("weston", "weston", "--backend=x11-backend.so", "--use-pixman", "--no-config",
             "--idle-time=0", socket_option.c_str(), width.c_str(), height.c_str(),
             log_option.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once its socket exists; weston that ends before that has failed.
    const std::string path = runtime_ + "/" + socket_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      struct stat info;
      if (stat(path.c_str(), &info) == 0) return true;
      int status = 0;
      if (pid_ < 0 || waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        *error = "weston ended at its start; see " + log;
        return false;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        *error = "weston made no socket in time; see " + log;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  ~Weston() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (!runtime_.empty()) Shell("rm -rf " + runtime_);
  }

  const std::string& socket() const { return socket_; }

 private:
  pid_t pid_ = -1;
  std::string runtime_;
  std::string socket_;
};

// Where the picture appears in the screenshot, or false when it does not.
bool Find(const Picture& screen, const Picture& picture, int* at_x, int* at_y) {
  for (int32_t y = 0; y + picture.height <= screen.height; ++y) {
    for (int32_t x = 0; x + picture.width <= screen.width; ++x) {
      if (screen.At(x, y) != picture.At(0, 0)) continue;
      bool same = true;
      for (int32_t v = 0; v < picture.height && same; ++v) {
        for (int32_t u = 0; u < picture.width && same; ++u)
          same = screen.At(x + u, y + v) == picture.At(u, v);
      }
      if (same) {
        *at_x = x;
        *at_y = y;
        return true;
      }
    }
  }
  return false;
}

TEST(WaylandWindowTest, TheCanvasAppearsInTheCompositorAndTakesKeys) {
  std::string missing;
  if (!WestonInstalled(&missing)) GTEST_SKIP() << missing;
  std::string error;
  ASSERT_TRUE(StartXServer(&error)) << error;
  // Stopped however the test ends, also at a failed assertion.
  struct XServerStop {
    ~XServerStop() { StopXServer(); }
  } x_server_stop;
  const std::string x_display = std::getenv("DISPLAY");
  {
    Weston weston;
    ASSERT_TRUE(weston.Start(&error)) << error;

    // Only the compositor: without DISPLAY, SDL cannot fall back to the X server. SDL's Wayland
    // driver, libdecor and Mesa leave memory behind at exit that is not the library's: leaks
    // are not looked for in this probe (the X11 tests and the rest of the suite look for ours).
    Probe probe(Environment{{"DISPLAY", ""},
                            {"WAYLAND_DISPLAY", weston.socket()},
                            {"SDL_VIDEODRIVER", "wayland"},
                            {"LSAN_OPTIONS", "detect_leaks=0"}});
    probe.Send("open 9 1 WAYLAND CANVAS");
    // The SDL backend opened the window (-9: OpenGL is not offered); a headless fallback is
    // ruled out by LUMIVEX_BACKEND=sdl, which fails the opening without a display.
    EXPECT_EQ(probe.WaitFor("opened"), "opened -9 319 199") << probe.errors();
    EXPECT_EQ(probe.errors().find("headless"), std::string::npos) << probe.errors();
    const std::string surface_path = probe.directory() + "/surface.png";
    probe.Send("save " + surface_path);
    ASSERT_EQ(probe.WaitFor("saved"), "saved");
    Picture surface;
    ASSERT_TRUE(ReadPng(surface_path, &surface));

    // The compositor's output is its window on the X server: the canvas must appear in it.
    int x = -1, y = -1;
    const std::string screen_path = TestDirectory() + "/wayland-screen.png";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool found = false;
    while (!found && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      Shell("import -display " + x_display + " -window root png:" + screen_path, &status);
      Picture screen;
      if (status == 0 && ReadPng(screen_path, &screen)) found = Find(screen, surface, &x, &y);
    }
    ASSERT_TRUE(found) << "the canvas never appeared; the last screenshot is " << screen_path;

    // A key pressed over the window reaches the program through the compositor.
    int status = 0;
    Shell("xdotool mousemove " + std::to_string(x + 100) + " " + std::to_string(y + 100) + " key a",
          &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(probe.WaitFor("key"), "key 97") << probe.errors();

    probe.Send("close");
    EXPECT_EQ(probe.WaitFor("closed").rfind("closed 0", 0), 0u);
    EXPECT_EQ(probe.Finish(), 0) << probe.errors();
  }
}

}  // namespace
}  // namespace lumivex::testing
