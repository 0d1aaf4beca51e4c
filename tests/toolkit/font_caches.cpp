// Fontconfig, set up by pango on a thread of its own, keeps its configuration for the
// life of the process in blocks nothing points to any more; the leak checker of the
// sanitizer builds is told so. Linked into every test program (ombrel_test) and the
// programs that draw text.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
