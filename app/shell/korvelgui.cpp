// The GUI program: the argument vector goes to the start-up wrapper, whose
// result is the exit code.  In GUI mode (no macro file) the dialog is shown
// through the Tk view; batch runs never start it.
#include <tcl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/analysis/guicomfort.h"
#include "app/core/kvdlgutil.h"
#include "app/shell/filemenu.h"
#include "app/shell/kvstartup.h"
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

// ::korvel::shortcut key ?widget?: Control with a letter in any of the
// program's windows selects the menu item whose shortcut it is, of the
// widget's own window first (the view names a window's toplevel ".wID").
int CmdShortcut(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2 && objc != 3) return TCL_ERROR;
  int length = 0;
  const char* key = Tcl_GetStringFromObj(objv[1], &length);
  DM_ID window = 0;
  if (objc == 3) {
    const std::string widget = Tcl_GetString(objv[2]);
    if (widget.rfind(".w", 0) == 0) {
      const std::size_t end = widget.find('.', 2);
      const std::string digits = widget.substr(2, end == std::string::npos ? end : end - 2);
      if (!digits.empty() && digits.size() < 10 &&
          digits.find_first_not_of("0123456789") == std::string::npos)
        window = static_cast<DM_ID>(std::stoul(digits));
    }
  }
  if (length == 1) KV_MenuShortcutIn(window, static_cast<unsigned char>(key[0]));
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
    const std::string script = "bind all <Control-Key-" + k + "> {::korvel::shortcut " + k + " %W}";
    Tcl_Eval(interp, script.c_str());
  }
  Tcl_ResetResult(interp);
}

// What the X server tests ask of the running program through Tk's send (the
// view keeps send only when they set KORVEL_TEST_TK_SEND=1, and then
// answers only clients of its own X server): which
// dialog object a widget shows, and whether the dialog has events queued.
//   ::korvel::describe ID  (the number in a widget's path, ".w12.o34")
// gives the object's path of names from its window, its class, whether the
// model shows it, the count of shown entries of a menu, and for a slider (a
// static text with a range) "slider" with its value; an unknown object
// gives an empty list.
//   ::korvel::pending  gives the count of queued events.
bool ReadValue(DM_ID id, DM_Attribute attr, std::uint16_t type, DM_Value* v, DM_UInt index = 0) {
  *v = DM_Value{};
  v->type = type;
  if (DM_GetValue(id, attr, index, v, 0)) return true;
  DM_ErrorCode codes[16];
  while (DM_QueryError(codes, 16, 0) == 16) {
  }
  return false;
}
DM_Int ReadInt(DM_ID id, DM_Attribute attr, DM_Int otherwise = 0) {
  DM_Value v;
  return ReadValue(id, attr, DT_integer, &v) ? v.value.integer : otherwise;
}
bool ReadFlag(DM_ID id, DM_Attribute attr, bool otherwise) {
  DM_Value v;
  return ReadValue(id, attr, DT_boolean, &v) ? v.value.boolean != 0 : otherwise;
}
DM_Class ReadClass(DM_ID id) {
  DM_Value v;
  return ReadValue(id, DMA_class, DT_class, &v) ? v.value.classid : 0;
}

int DescribeCmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  Tcl_WideInt number = 0;
  if (objc != 2 || Tcl_GetWideIntFromObj(interp, objv[1], &number) != TCL_OK || number < 1 ||
      number > 0xFFFFFFFFLL) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("usage: ::korvel::describe ID", -1));
    return TCL_ERROR;
  }
  const DM_ID id = static_cast<DM_ID>(number);
  const DM_Class cls = ReadClass(id);
  if (!cls) return TCL_OK;
  // The names from the window (or the outermost object below the dialog).
  std::string path;
  for (DM_ID o = id; o && ReadClass(o) != DMC_dialog;) {
    DM_Value v;
    const std::string name =
        ReadValue(o, DMA_label, DT_string, &v) && v.value.string ? v.value.string : "";
    path = path.empty() ? name : name + "." + path;
    if (ReadClass(o) == DMC_window) break;
    o = ReadValue(o, DMA_parent, DT_object, &v) ? v.value.object : 0;
  }
  Tcl_Obj* out = Tcl_NewListObj(0, nullptr);
  auto add = [&](const std::string& word) {
    Tcl_ListObjAppendElement(nullptr, out,
                             Tcl_NewStringObj(word.data(), static_cast<int>(word.size())));
  };
  add(path);
  const char* className = DM_ClassName(cls);
  add(className ? className : "");
  add(ReadFlag(id, DMA_visible, true) ? "1" : "0");
  DM_Int entries = 0;
  if (cls == DMC_menu || cls == DMC_window) {
    const DM_Int n = ReadInt(id, DMA_childcount);
    for (DM_Int k = 1; k <= n; ++k) {
      DM_Value v;
      if (!ReadValue(id, DMA_child, DT_object, &v, static_cast<DM_UInt>(k)) || !v.value.object)
        continue;
      const DM_Class c = ReadClass(v.value.object);
      if ((c == DMC_menu || c == DMC_menuitem) && ReadFlag(v.value.object, DMA_visible, true))
        ++entries;
    }
  }
  add(std::to_string(entries));
  if (cls == DMC_statictext) {
    const DM_Attribute lo = KV_GetUserAttribute(".minvalue"), hi = KV_GetUserAttribute(".maxvalue"),
                       value = KV_GetUserAttribute(".curvalue");
    if (lo && hi && ReadInt(id, hi) > ReadInt(id, lo)) {
      add("slider");
      add(std::to_string(value ? ReadInt(id, value) : 0));
    }
  }
  Tcl_SetObjResult(interp, out);
  return TCL_OK;
}

int PendingCmd(ClientData, Tcl_Interp* interp, int, Tcl_Obj* const[]) {
  Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(DM_PendingEvents())));
  return TCL_OK;
}

}  // namespace

// Wherever the program runs with the leak checker: Mesa's software rasteriser
// keeps what it allocated for drawing (batch pictures are drawn offscreen)
// until the process ends.  The checker's run-time asks for this function; it
// is there also when only the libraries below the GUI are compiled with the
// sanitizers and the program, compiled as usual, links their run-time.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }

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
    // Only for the tests that ask the view through send (DMTk_SendAllowed).
    Tcl_Interp* interp = DMTk_SendAllowed() ? DMTk_Interp() : nullptr;
    if (interp != nullptr) {
      Tcl_EvalEx(interp, "namespace eval ::korvel {}", -1, TCL_EVAL_GLOBAL);
      Tcl_CreateObjCommand(interp, "::korvel::describe", DescribeCmd, nullptr, nullptr);
      Tcl_CreateObjCommand(interp, "::korvel::pending", PendingCmd, nullptr, nullptr);
    }
  }
  const int result = KV_StartupWrapper(argc, argv);
  if (gui) DMTk_Stop();
  return result;
}
