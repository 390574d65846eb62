#include "app/launch_plan.h"

namespace lumora::app {

bool isProgramSwitch(std::string_view argument) {
  for (const std::string_view s : {"/Compress", "/NoSplash", "/edit", "--help", "--version"})
    if (argument == s) return true;
  return false;
}

TLaunchPlan planLaunch(const std::vector<std::string>& arguments, bool startPageBeside) {
  // "/NoSplash" is the one switch a path may follow; the others take the arguments after them as their own.
  const size_t named = !arguments.empty() && arguments.front() == "/NoSplash" ? 1 : 0;
  if (arguments.size() > named && !arguments[named].empty() && !isProgramSwitch(arguments[named]))
    return {TLaunchPlan::TKind::Open, arguments[named]};
  return {startPageBeside ? TLaunchPlan::TKind::Beside : TLaunchPlan::TKind::LastOrOwn, {}};
}

}  // namespace lumora::app
