#pragma once
// Running outside tools (reference archivers, audio encoders, our own command-line tools) from a test.
//
// Every command runs in the UTF-8 locale, whatever the test's own environment says: tools such as lame, zip
// and unzip read non-ASCII arguments and file names through the locale, and under a bare POSIX locale (an
// environment with no LANG, as in a minimal container) they mangle or drop them.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace lumora::testing {

struct CommandResult {
  int status = -1;
  std::string output;
};

// The command as the shell runs it, in the UTF-8 locale.
inline std::string inUtf8Locale(const std::string& command) { return "export LC_ALL=C.UTF-8 LANG=C.UTF-8; " + command; }

// Runs `command` through the shell; `output` is what it printed on standard output, and on standard error too
// unless `withErrors` is false (then standard error goes nowhere).
inline CommandResult runCommand(const std::string& command, bool withErrors = true) {
  CommandResult r;
  FILE* p = ::popen((inUtf8Locale(command) + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  const int rc = ::pclose(p);
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return r;
}

inline bool haveTool(const std::string& name) { return runCommand("command -v " + name).status == 0; }

// A path quoted for the shell.
inline std::string quoted(const std::filesystem::path& p) {
  std::string out = "'";
  for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace lumora::testing
