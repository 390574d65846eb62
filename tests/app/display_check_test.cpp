/*
 * Checks missingDisplayMessage against a table of environments and command-line arguments. Each
 * case's environment is supplied through a lookup function, not the process environment.
 * FakeXServer binds an abstract Unix socket named like a local X display, which gives the check
 * one display that answers; the next number is used as one that does not. A temporary runtime
 * folder holding an empty wayland-1 file plays the compositor's socket. Each case expects either
 * an empty string, meaning a display is usable, or the exact message.
 */
#include "app/display_check.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "support/temp_dir.h"

namespace lumora::app {
namespace {

// A local X display number that nothing listens on, and one that a listening socket here stands in for.
class FakeXServer {
 public:
  FakeXServer() {
    // Tries display numbers 6100 to 6199 and keeps the first whose name can be bound and listened
    // on. If every one is taken, ok() is false and the test stops at its ASSERT.
    for (number_ = 6100; number_ < 6200; ++number_) {
      fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const std::string name = "/tmp/.X11-unix/X" + std::to_string(number_);
      // Writing from sun_path + 1 leaves the first byte zero, which on Linux makes the address
      // abstract. For the same reason the length counts that zero byte plus the name, with no
      // terminator.
      std::memcpy(address.sun_path + 1, name.data(), name.size());  // abstract, as X servers listen
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd_, 4) == 0) return;
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FakeXServer() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // The live display carries a screen suffix, so the check has to read past it; number 6100 gives
  // ":6100.0".
  std::string display() const { return ":" + std::to_string(number_) + ".0"; }
  // The number after this one: nothing listens there unless a real server happens to.
  std::string silentDisplay() const { return ":" + std::to_string(number_ + 1); }

 private:
  int number_ = 0;
  int fd_ = -1;
};

TEST(DisplayCheck, NamesWhatIsMissingBeforeQtWouldAbort) {
  FakeXServer server;
  ASSERT_TRUE(server.ok());
  testing::TempDir runtime;
  testing::writeFile(runtime / "wayland-1", "");  // stands in for a compositor's socket

  const std::string noDisplay = "no display: set DISPLAY or run under xvfb-run";
  const std::string silent = "no display: the X server of DISPLAY=" + server.silentDisplay() +
                             " does not answer; start it or run under xvfb-run";
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    std::vector<std::string> arguments;
    std::string expected;
  };
  // The rows show several rules. A -platform or --platform argument overrides QT_QPA_PLATFORM in
  // either direction, and other arguments such as /NoSplash are skipped. A display on another host
  // counts as usable. A platform list is accepted when its xcb entry has a live display.
  const Case cases[] = {
      {"nothing set", {}, {}, noDisplay},
      {"a live X display", {{"DISPLAY", server.display()}}, {}, ""},
      {"a display nobody serves", {{"DISPLAY", server.silentDisplay()}}, {}, silent},
      {"a remote display is trusted", {{"DISPLAY", "build-host:10.0"}}, {}, ""},
      {"offscreen needs none", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, ""},
      {"minimal with options", {{"QT_QPA_PLATFORM", "minimal:enable_fonts"}}, {}, ""},
      {"xcb chosen without DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}}, {}, noDisplay},
      {"the command line wins", {{"QT_QPA_PLATFORM", "xcb"}}, {"/NoSplash", "-platform", "offscreen"}, ""},
      {"the command line can ask for xcb", {{"QT_QPA_PLATFORM", "offscreen"}}, {"--platform", "xcb"}, noDisplay},
      {"wayland with its socket",
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", runtime.path().string()}},
       {},
       ""},
      {"wayland without a compositor",
       {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", runtime.path().string()}},
       {},
       noDisplay},
      {"a list falls back to xcb", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", server.display()}}, {}, ""},
      {"a Wayland session without DISPLAY",
       {{"XDG_SESSION_TYPE", "wayland"},
        {"WAYLAND_DISPLAY", "wayland-1"},
        {"XDG_RUNTIME_DIR", runtime.path().string()}},
       {},
       ""},
  };
  for (const Case& c : cases) {
    // Answers null for any name the case does not set, as getenv does for an unset variable.
    const auto lookup = [&](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    // The case name is streamed into the failure message, so a failure names the row that broke.
    EXPECT_EQ(missingDisplayMessage(lookup, c.arguments), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace lumora::app
