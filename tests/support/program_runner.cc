// Child processes for the end-to-end tests, and PNG reading.
#include "program_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#ifndef LUMIVEX_BIN_DIR
#error "LUMIVEX_BIN_DIR must name the directory of the built programs"
#endif

namespace lumivex::testing {

// Builds "<suite>.<test>" from gtest's current test, with '/' turned into '_' so the name stays a
// single path component, under $TEST_TMPDIR or /tmp plus "lumivex-tests-<pid>".
std::string TestDirectory() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name()
                                     : std::string("outside-a-test");
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const char* base = std::getenv("TEST_TMPDIR");
  std::string dir = std::string(base != nullptr ? base : "/tmp") + "/lumivex-tests-" +
                    std::to_string(getpid()) + "/" + name;
  // Makes each prefix that ends before a '/' and then the whole path, like mkdir -p, and ignores
  // mkdir's errors, such as the directory already existing.
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0755);
  }
  return dir;
}

RunResult RunProgram(const std::string& name, const RunOptions& options) {
  RunResult result;
  const std::string dir = TestDirectory();
  const std::string program =
      name.front() == '/' ? name : std::string(LUMIVEX_BIN_DIR) + "/" + name;
  std::string script_path;
  if (!options.script.empty()) {
    // Names the script after the program's last path component. When the name has no '/', rfind
    // gives npos, and npos + 1 wraps to 0, so the whole name is used.
    script_path = dir + "/" + name.substr(name.rfind('/') + 1) + ".script";
    std::ofstream(script_path) << options.script;
  }
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // If a pipe cannot be made, the default result is returned: exit_code -1 and no output.
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return result;
  const pid_t child = fork();
  if (child == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The child keeps only descriptors 0 to 2. If it kept in_pipe[1] open, its own standard input
    // would never reach end of file.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      close(fd);
    }
    if (chdir(dir.c_str()) != 0) _exit(127);
    // The defaults are set before options.environment is applied, so an entry there can replace
    // the headless backend. Inherited LUMIVEX_ settings are cleared.
    setenv("LUMIVEX_BACKEND", "headless", 1);
    unsetenv("LUMIVEX_SCRIPT");
    unsetenv("LUMIVEX_TICKS");
    unsetenv("LUMIVEX_SCREEN");
    if (!script_path.empty()) setenv("LUMIVEX_SCRIPT", script_path.c_str(), 1);
    for (const auto& [key, value] : options.environment)
      setenv(key.c_str(), value.c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Without closing these write ends in the parent, the reads below would never see end of file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Standard input is written whole, then closed (end of input).
  signal(SIGPIPE, SIG_IGN);
  if (!options.input.empty()) {
    ssize_t ignored = write(in_pipe[1], options.input.data(), options.input.size());
    (void)ignored;
  }
  close(in_pipe[1]);

  // Reads both pipes until both reach end of file, using the time left as poll's timeout.
  const auto deadline = std::chrono::steady_clock::now() + options.time_limit;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_pipes = 2;
  while (open_pipes > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      // On timeout the output read so far is kept.
      kill(child, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP is included so that a closed pipe is read once more, returns 0 and is retired. Its
      // fd becomes -1, which poll skips.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      } else {
        (i == 0 ? result.output : result.errors).append(buffer, static_cast<size_t>(n));
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal, including the SIGKILL above, gives -1.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

void ExpectEndsWhenTheWindowCannotOpen(const std::string& name, const std::string& input) {
  RunOptions options;
  options.input = input;
  // These entries override the headless default and any display inherited from the test's
  // environment.
  options.environment = {{"LUMIVEX_BACKEND", "sdl"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  options.time_limit = std::chrono::seconds(20);
  const RunResult result = RunProgram(name, options);
  EXPECT_FALSE(result.timed_out) << name;
  EXPECT_NE(result.exit_code, 0) << name;
  EXPECT_NE(result.errors.find(name + ": the window could not be opened"), std::string::npos)
      << name << ": " << result.errors;
}

bool ReadPng(const std::string& path, Picture* picture) {
  // libpng's simplified reader: no longjmp through this frame, whatever the file holds.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  // With RGB format, PNG_IMAGE_SIZE is width × height × 3 bytes with packed rows (stride 0). For
  // example, 320 × 200 gives 192000 bytes, which is 64000 pixels.
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  picture->width = static_cast<int32_t>(image.width);
  picture->height = static_cast<int32_t>(image.height);
  picture->pixels.resize(rgb.size() / 3);
  for (size_t i = 0; i < picture->pixels.size(); ++i) {
    // Packs red into the low byte: bytes 0x12, 0x34, 0x56 become 0x563412, which equals
    // FromHex(0x123456).
    picture->pixels[i] = rgb[i * 3] | (rgb[i * 3 + 1] << 8) | (rgb[i * 3 + 2] << 16);
  }
  return true;
}

}  // namespace lumivex::testing
