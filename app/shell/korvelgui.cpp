// The GUI program: the argument vector goes to the start-up wrapper, whose
// result is the exit code.  In GUI mode (no macro file) the dialog is shown
// through the Tk view; batch runs never start it.
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/analysis/guicomfort.h"
#include "app/shell/filemenu.h"
#include "app/shell/kvdlgutil.h"
#include "app/shell/kvstartup.h"
#include "base/sanitizer.h"
#include "platform/dialog/tk/dm_tk.h"

namespace {

// The comfort window's font as the Tk view shows it: the line height and
// the sample's extent of the font of the window's "Current" heading.
int TkFontMeasure(const char* window, const char* sample, int* height, int* extent) {
  Tcl_Interp* interp = DMTk_Interp();
  const char* widget =
      DMTk_Running() && window
          ? DMTk_WidgetPath(KV_FindObject((std::string(window) + ".ST_Current").c_str()))
          : "";
  if (!interp || !widget || !*widget || !sample) return 1;
  Tcl_Obj* words[4] = {Tcl_NewStringObj("font", -1), Tcl_NewStringObj("metrics", -1), nullptr,
                       Tcl_NewStringObj("-linespace", -1)};
  Tcl_Obj* cget[3] = {Tcl_NewStringObj(widget, -1), Tcl_NewStringObj("cget", -1),
                      Tcl_NewStringObj("-font", -1)};
  for (Tcl_Obj* o : cget) Tcl_IncrRefCount(o);
  const int got = Tcl_EvalObjv(interp, 3, cget, TCL_EVAL_GLOBAL);
  for (Tcl_Obj* o : cget) Tcl_DecrRefCount(o);
  if (got != TCL_OK) return 1;
  Tcl_Obj* font = Tcl_GetObjResult(interp);
  Tcl_IncrRefCount(font);
  words[2] = font;
  int rc = 1, h = 0, e = 0;
  for (Tcl_Obj* o : words) Tcl_IncrRefCount(o);
  if (Tcl_EvalObjv(interp, 4, words, TCL_EVAL_GLOBAL) == TCL_OK &&
      Tcl_GetIntFromObj(interp, Tcl_GetObjResult(interp), &h) == TCL_OK) {
    Tcl_Obj* measure[4] = {words[0], Tcl_NewStringObj("measure", -1), font,
                           Tcl_NewStringObj(sample, -1)};
    Tcl_IncrRefCount(measure[1]);
    Tcl_IncrRefCount(measure[3]);
    if (Tcl_EvalObjv(interp, 4, measure, TCL_EVAL_GLOBAL) == TCL_OK &&
        Tcl_GetIntFromObj(interp, Tcl_GetObjResult(interp), &e) == TCL_OK)
      rc = 0;
    Tcl_DecrRefCount(measure[1]);
    Tcl_DecrRefCount(measure[3]);
  }
  for (Tcl_Obj* o : words) Tcl_DecrRefCount(o);
  Tcl_DecrRefCount(font);
  Tcl_ResetResult(interp);
  if (rc == 0) {
    *height = h;
    *extent = e;
    // For the X server test: what the comfort window was laid out with.
    if (std::getenv("KORVEL_PRINT_COMFORT_FONT"))
      std::fprintf(stderr, "comfort font metrics %d %d\n", h, e / 69);
  }
  return rc;
}

// ::korvel::shortcut key: Control with a letter in any of the program's
// windows selects the menu item whose shortcut it is.
int CmdShortcut(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) return TCL_ERROR;
  int length = 0;
  const char* key = Tcl_GetStringFromObj(objv[1], &length);
  if (length == 1) KV_MenuShortcut(static_cast<unsigned char>(key[0]));
  return TCL_OK;
}

// The shortcuts' bindings: every letter with Control reaches the menus
// (a letter that no item has does nothing).
void BindShortcuts() {
  Tcl_Interp* interp = DMTk_Interp();
  if (!interp) return;
  if (Tcl_Eval(interp, "namespace eval ::korvel {}") != TCL_OK) return;
  Tcl_CreateObjCommand(interp, "::korvel::shortcut", CmdShortcut, nullptr, nullptr);
  for (char key = 'a'; key <= 'z'; ++key) {
    const std::string k(1, key);
    const std::string script = "bind all <Control-Key-" + k + "> {::korvel::shortcut " + k + "}";
    Tcl_Eval(interp, script.c_str());
  }
  Tcl_ResetResult(interp);
}

}  // namespace

#if KORVEL_ASAN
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
    KV_ComfortSetFontMeasure(TkFontMeasure);
    BindShortcuts();
  }
  const int result = KV_StartupWrapper(argc, argv);
  if (gui) DMTk_Stop();
  return result;
}
