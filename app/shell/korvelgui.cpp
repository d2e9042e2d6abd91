// The GUI program: the argument vector goes to the start-up wrapper, whose
// result is the exit code.  In GUI mode (no macro file) the dialog is shown
// through the Tk view; batch runs never start it.
#include <tcl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "app/analysis/guicomfort.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvworkspace.h"
#include "app/shell/filemenu.h"
#include "app/shell/kvstartup.h"
#include "graphic/kdsworkstmap.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/tk/dm_tk.h"

namespace {

// The comfort window's font as the Tk view shows it: the line height and
// the sample's extent of the font of the window's "Current" heading; before
// the view has made that heading (the window's first showing is laid out
// before it is built), the labels' default font.
int TkFontMeasure(const char* window, const char* sample, int* height, int* extent) {
  Tcl_Interp* interp = DMTk_Interp();
  if (!interp || !DMTk_Running() || !window || !sample) return 1;
  const char* widget = DMTk_WidgetPath(
      KV_FindObject((std::string(window) + ".GB_OverallComfort.ST_Current").c_str()));
  int got = TCL_OK;
  if (widget && *widget) {
    Tcl_Obj* cget[3] = {Tcl_NewStringObj(widget, -1), Tcl_NewStringObj("cget", -1),
                        Tcl_NewStringObj("-font", -1)};
    for (Tcl_Obj* o : cget) Tcl_IncrRefCount(o);
    got = Tcl_EvalObjv(interp, 3, cget, TCL_EVAL_GLOBAL);
    for (Tcl_Obj* o : cget) Tcl_DecrRefCount(o);
  } else {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("TkDefaultFont", -1));
  }
  if (got != TCL_OK) return 1;
  Tcl_Obj* words[4] = {Tcl_NewStringObj("font", -1), Tcl_NewStringObj("metrics", -1), nullptr,
                       Tcl_NewStringObj("-linespace", -1)};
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
  // While a modal window (a question, a file selection) is open, the main
  // window's menus take no input: its shortcuts neither.
  if (DM_ModalWindow()) return TCL_OK;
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
//   ::korvel::bodypoint NAME  gives the world position (x y z, mm) of the
// active manikin's body point of that generic name, as the kernel has it;
// an unknown point or no manikin gives an empty list.
//   ::korvel::onscreen X Y Z  gives where the 3D workspace numbered 1 draws
// the world point (mm): the screen pixel (x y of the root window) and its
// depth (0 at the near, 1 at the far plane); empty without that workspace.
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

Tcl_Obj* Doubles(std::initializer_list<double> values) {
  Tcl_Obj* out = Tcl_NewListObj(0, nullptr);
  for (double v : values) Tcl_ListObjAppendElement(nullptr, out, Tcl_NewDoubleObj(v));
  return out;
}

int BodyPointCmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("usage: ::korvel::bodypoint NAME", -1));
    return TCL_ERROR;
  }
  long manikin = 0, point = -1;
  t3DPoint at{};
  if (KVS_GetActiveManikin(&manikin) == KVSERR_OK && manikin > 0 &&
      KVS_MapName2Id(manikin, MPM_BODYPOINT, Tcl_GetString(objv[1]), &point) == KVSERR_OK &&
      KVS_GetBodyPointCoords(manikin, point, &at) == KVSERR_OK)
    Tcl_SetObjResult(interp, Doubles({at.x, at.y, at.z}));
  return TCL_OK;
}

int OnScreenCmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  double xyz[3] = {0, 0, 0};
  for (int i = 0; i < 3 && objc == 4; ++i)
    if (Tcl_GetDoubleFromObj(interp, objv[i + 1], &xyz[i]) != TCL_OK) objc = 0;
  if (objc != 4) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("usage: ::korvel::onscreen X Y Z", -1));
    return TCL_ERROR;
  }
  tWspContext* workspace = KV_GetWspContextPointer(1);
  const char* widget = workspace ? DMTk_WidgetPath(workspace->input.canvas) : "";
  if (!workspace || !workspace->workstation || !widget || !*widget) return TCL_OK;
  const float world[3] = {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                          static_cast<float>(xyz[2])};
  uint32_t x = 0, y = 0, depth = 0;
  if (KDS_Workst_Map_World_to_X(workspace->workstation, world, &x, &y, &depth) != 0) return TCL_OK;
  // The window's pixels from the drawing's frame on the screen.
  int rootX = 0, rootY = 0;
  const std::string root =
      std::string("list [winfo rootx ") + widget + "] [winfo rooty " + widget + "]";
  if (Tcl_EvalEx(interp, root.c_str(), -1, TCL_EVAL_GLOBAL) != TCL_OK) return TCL_ERROR;
  Tcl_Obj* frame = Tcl_GetObjResult(interp);
  Tcl_Obj *fx = nullptr, *fy = nullptr;
  if (Tcl_ListObjIndex(interp, frame, 0, &fx) != TCL_OK || !fx ||
      Tcl_ListObjIndex(interp, frame, 1, &fy) != TCL_OK || !fy ||
      Tcl_GetIntFromObj(interp, fx, &rootX) != TCL_OK ||
      Tcl_GetIntFromObj(interp, fy, &rootY) != TCL_OK)
    return TCL_ERROR;
  Tcl_SetObjResult(interp, Doubles({static_cast<double>(rootX) + x, static_cast<double>(rootY) + y,
                                    depth / 4294967295.0}));
  return TCL_OK;
}

}  // namespace

// Wherever the program runs with the leak checker: Mesa's software rasteriser
// keeps what it allocated for drawing (batch pictures are drawn offscreen)
// until the process ends, and so does the font library under Tk's fonts in
// the interactive program (its caches, which made every quit end with exit
// code 1).  The checker's run-time asks for this function; it is there also
// when only the libraries below the GUI are compiled with the sanitizers and
// the program, compiled as usual, links their run-time.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libfontconfig.so\n";
}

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
      Tcl_CreateObjCommand(interp, "::korvel::bodypoint", BodyPointCmd, nullptr, nullptr);
      Tcl_CreateObjCommand(interp, "::korvel::onscreen", OnScreenCmd, nullptr, nullptr);
    }
  }
  const int result = KV_StartupWrapper(argc, argv);
  if (gui) DMTk_Stop();
  return result;
}
