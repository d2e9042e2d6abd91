// The GUI program: the argument vector goes to the start-up wrapper, whose
// result is the exit code.  In GUI mode (no macro file) the dialog is shown
// through the Tk view; batch runs never start it.
#include <cstdio>

#include "app/shell/kvstartup.h"
#include "platform/dialog/tk/dm_tk.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: Mesa's software rasteriser keeps what it allocated for
// drawing (batch pictures are drawn offscreen) until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }
#endif

int main(int argc, char** argv) {
  const bool gui = argc < 2 || !argv[1] || argv[1][0] == '-';
  if (gui) {
    char error[512] = "";
    if (DMTk_Start(nullptr, error, sizeof error) != 0) {
      std::fprintf(stderr, "%s: cannot show the dialog: %s\n", argc > 0 ? argv[0] : "korvelgui",
                   error);
      return 1;
    }
  }
  const int result = KV_StartupWrapper(argc, argv);
  if (gui) DMTk_Stop();
  return result;
}
