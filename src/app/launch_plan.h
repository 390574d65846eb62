#pragma once
// What the program shows first, from its command line and from what sits beside the executable.

#include <string>
#include <string_view>
#include <vector>

namespace lumora::app {

struct TLaunchPlan {
  enum class TKind {
    Beside,     // the publication beside the executable, with its settings file there (as always)
    Open,       // what the command line names
    LastOrOwn,  // no publication beside the executable: the last one opened, else the welcome page
  };
  TKind kind = TKind::Beside;
  std::string path;  // Open: the argument as given
};

// The switches the first argument may be; they keep their meaning and open nothing.
bool isProgramSwitch(std::string_view argument);

// `arguments` follow the program's name; `startPageBeside` says whether the start page beside the
// executable is a file. An argument that names something is opened whatever sits beside the executable:
// the first argument, or the second after "/NoSplash" (a path may stand before or after that switch).
TLaunchPlan planLaunch(const std::vector<std::string>& arguments, bool startPageBeside);

}  // namespace lumora::app
