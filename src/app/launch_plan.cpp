#include "app/launch_plan.h"

namespace lumora::app {

bool isProgramSwitch(std::string_view argument) {
  for (const std::string_view s : {"/Compress", "/NoSplash", "/edit", "--help", "--version"})
    if (argument == s) return true;
  return false;
}

TLaunchPlan planLaunch(const std::vector<std::string>& arguments, bool startPageBeside) {
  if (!arguments.empty() && !arguments.front().empty() && !isProgramSwitch(arguments.front()))
    return {TLaunchPlan::TKind::Open, arguments.front()};
  return {startPageBeside ? TLaunchPlan::TKind::Beside : TLaunchPlan::TKind::LastOrOwn, {}};
}

}  // namespace lumora::app
