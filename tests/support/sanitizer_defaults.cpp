// Leak reports from system libraries we do not own (font configuration, D-Bus, GLib, X11) are not ours to
// fix; every test program and sanitizer build of the program links this list. Qt is not on it: no test, nor
// the real program driven through a session under Xvfb, leaks through Qt, and a leak of ours with a Qt frame
// on its stack (a widget without a parent, say) must be reported. librsvg's handling of the entities an SVG
// document declares never frees their text (libxml2's xmlParseEntityValue allocates it).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libdbus\n"
         "leak:libglib\n"
         "leak:libX11\n"
         "leak:libxcb\n"
         "leak:xmlParseEntityValue\n";
}
