// Rules: Tcl 8.6 bodies run in one safe interpreter per dialog (a slave of
// the dialog manager's master interpreter, made safe: no file, process or
// network access).  Each body runs as an anonymous procedure (`apply`), so
// nested rules keep their own `this`.  The commands of the dm namespace give
// the rules their access to the dialog.
#include <cstring>
#include <string>
#include <vector>

#include <tcl.h>

#include "platform/dialog/dm_internal.h"

namespace korvel_dm {
namespace {

DM_ID DialogOf(ClientData cd) { return static_cast<DM_ID>(reinterpret_cast<std::uintptr_t>(cd)); }

int Error(Tcl_Interp* interp, const std::string& message) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), static_cast<int>(message.size())));
  return TCL_ERROR;
}

// An object named by identifier or by a path from the dialog.
bool ObjectArg(Tcl_Interp* interp, DM_ID dialog, Tcl_Obj* arg, DM_ID& id) {
  const char* text = Tcl_GetString(arg);
  Val v;
  if (ParseVal(text, DT_integer, 0, v)) {
    id = static_cast<DM_ID>(v.i);
    if (Find(id, false)) return true;
  } else if ((id = ResolvePath(dialog, 0, text)) != 0) {
    return true;
  }
  Error(interp, std::string("no object \"") + text + "\"");
  return false;
}

// Index words after the attribute: none, one or two integers.
bool IndexArgs(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int& n, std::uint32_t& a,
               std::uint32_t& b) {
  n = objc;
  a = b = 0;
  for (int k = 0; k < objc; ++k) {
    int x;
    if (Tcl_GetIntFromObj(interp, objv[k], &x) != TCL_OK || x < 0) return false;
    (k == 0 ? a : b) = static_cast<std::uint32_t>(x);
  }
  return true;
}

// The words "object attribute [value] ?index? ?index?" of dm::get and dm::set
// (`values` is 0 or 1).
struct Target {
  Obj* object = nullptr;
  DM_Attribute attr = 0;
  int n = 0;
  std::uint32_t a = 0, b = 0;
};
bool ParseTarget(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int values,
                 Target& t) {
  if (objc < 3 + values || objc > 5 + values) {
    Tcl_WrongNumArgs(
        interp, 1, objv,
        values ? "object attribute value ?index? ?index?" : "object attribute ?index? ?index?");
    return false;
  }
  DM_ID id;
  if (!ObjectArg(interp, DialogOf(cd), objv[1], id)) return false;
  t.object = Find(id, false);
  t.attr = AttrByName(Tcl_GetString(objv[2]));
  if (!t.attr) {
    Error(interp, std::string("no attribute \"") + Tcl_GetString(objv[2]) + "\"");
    return false;
  }
  return IndexArgs(interp, objc - 3 - values, objv + 3 + values, t.n, t.a, t.b);
}

int CmdGet(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  Target t;
  if (!ParseTarget(cd, interp, objc, objv, 0, t)) return TCL_ERROR;
  Val v;
  if (DM_ErrorCode e = GetAttr(*t.object, t.attr, t.n, t.a, t.b, v))
    return Error(interp, DM_ErrMsgText(e, 0));
  std::string text = ValText(v);
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size())));
  return TCL_OK;
}

int CmdSet(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  Target t;
  if (!ParseTarget(cd, interp, objc, objv, 1, t)) return TCL_ERROR;
  Val v;
  if (!ParseVal(Tcl_GetString(objv[3]), AttrType(t.object->cls, t.attr), DialogOf(cd), v))
    return Error(interp, std::string("bad value \"") + Tcl_GetString(objv[3]) + "\"");
  if (DM_ErrorCode e = SetAttr(*t.object, t.attr, t.n, t.a, t.b, v))
    return Error(interp, DM_ErrMsgText(e, 0));
  return TCL_OK;
}

// Turns Tcl words into DM values: integers where they read as one, else text.
void WordsToValues(int objc, Tcl_Obj* const objv[], std::vector<std::string>& texts,
                   std::vector<DM_Value>& vals) {
  texts.clear();
  vals.clear();
  for (int k = 0; k < objc; ++k) texts.emplace_back(Tcl_GetString(objv[k]));
  for (std::string& t : texts) {
    DM_Value v{};
    Val iv;
    if (ParseVal(t, DT_integer, 0, iv) && iv.i >= INT32_MIN && iv.i <= INT32_MAX) {
      v.type = DT_integer;
      v.value.integer = static_cast<DM_Int>(iv.i);
    } else {
      v.type = DT_string;
      v.value.string = t.data();
    }
    vals.push_back(v);
  }
}

int CmdCall(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "function ?arg ...?");
    return TCL_ERROR;
  }
  std::vector<std::string> texts;
  std::vector<DM_Value> vals;
  WordsToValues(objc - 2, objv + 2, texts, vals);
  DM_Value ret{};
  ret.type = DT_void;
  if (!DM_CallFunction(DialogOf(cd), Tcl_GetString(objv[1]), static_cast<DM_UInt>(vals.size()),
                       vals.data(), &ret))
    return Error(interp, std::string("function \"") + Tcl_GetString(objv[1]) + "\" failed");
  std::string text = ret.type == DT_string ? std::string(ret.value.string ? ret.value.string : "")
                                           : ValText(FromDM(ret));
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size())));
  return TCL_OK;
}

int CmdRule(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "rule ?arg ...?");
    return TCL_ERROR;
  }
  Dialog& d = S().dialogInfo.at(DialogOf(cd));
  auto it = d.rules.find(Tcl_GetString(objv[1]));
  if (it == d.rules.end())
    return Error(interp, std::string("no rule \"") + Tcl_GetString(objv[1]) + "\"");
  if (static_cast<std::size_t>(objc - 2) != it->second.params.size())
    return Error(interp, std::string("wrong number of arguments for rule \"") + it->first + "\"");
  Tcl_Obj* lambda = Tcl_NewListObj(0, nullptr);
  Tcl_Obj* params = Tcl_NewListObj(0, nullptr);
  for (const std::string& p : it->second.params)
    Tcl_ListObjAppendElement(nullptr, params, Tcl_NewStringObj(p.c_str(), -1));
  Tcl_ListObjAppendElement(nullptr, lambda, params);
  Tcl_ListObjAppendElement(nullptr, lambda, Tcl_NewStringObj(it->second.body.c_str(), -1));
  std::vector<Tcl_Obj*> words{Tcl_NewStringObj("apply", -1), lambda};
  for (int k = 2; k < objc; ++k) words.push_back(objv[k]);
  for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
  int rc = Tcl_EvalObjv(interp, static_cast<int>(words.size()), words.data(), 0);
  for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
  return rc;
}

int CmdWindow(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int what) {
  if (objc != 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "window");
    return TCL_ERROR;
  }
  DM_ID id;
  if (!ObjectArg(interp, DialogOf(cd), objv[1], id)) return TCL_ERROR;
  DM_Boolean ok = what == 0 ? DM_OpenWindow(id) : what == 1 ? DM_CloseWindow(id) : DM_RunModal(id);
  if (what == 2) {
    // A modal loop that ran dry is not an error of the rule: it answers 0.
    Tcl_SetObjResult(interp, Tcl_NewIntObj(ok));
    return TCL_OK;
  }
  return ok ? TCL_OK : Error(interp, "not a window");
}
int CmdOpen(ClientData cd, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return CmdWindow(cd, i, c, v, 0);
}
int CmdClose(ClientData cd, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return CmdWindow(cd, i, c, v, 1);
}
// `dm::keepopen win`: the close event being handled leaves the window open.
int CmdKeepOpen(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "window");
    return TCL_ERROR;
  }
  DM_ID id;
  if (!ObjectArg(interp, DialogOf(cd), objv[1], id)) return TCL_ERROR;
  S().keepOpen.insert(id);
  return TCL_OK;
}
int CmdModal(ClientData cd, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return CmdWindow(cd, i, c, v, 2);
}

int CmdCreate(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 3) {
    Tcl_WrongNumArgs(interp, 1, objv, "model parent");
    return TCL_ERROR;
  }
  DM_ID model, parent;
  if (!ObjectArg(interp, DialogOf(cd), objv[1], model) ||
      !ObjectArg(interp, DialogOf(cd), objv[2], parent))
    return TCL_ERROR;
  DM_ID id = DM_CreateObject(model, parent, 0);
  if (!id) return Error(interp, "cannot create the object");
  Tcl_SetObjResult(interp, Tcl_NewWideIntObj(id));
  return TCL_OK;
}

int CmdDestroy(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "object");
    return TCL_ERROR;
  }
  DM_ID id;
  if (!ObjectArg(interp, DialogOf(cd), objv[1], id)) return TCL_ERROR;
  return DM_Destroy(id, 0) ? TCL_OK : Error(interp, "cannot destroy the object");
}

int CmdExtEvent(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 3 || objc > 11) {
    Tcl_WrongNumArgs(interp, 1, objv, "object event ?arg ...? (at most 8)");
    return TCL_ERROR;
  }
  DM_ID id;
  int number;
  if (!ObjectArg(interp, DialogOf(cd), objv[1], id) ||
      Tcl_GetIntFromObj(interp, objv[2], &number) != TCL_OK)
    return TCL_ERROR;
  std::vector<std::string> texts;
  std::vector<DM_Value> vals;
  WordsToValues(objc - 3, objv + 3, texts, vals);
  if (!DM_QueueExtEvent(id, static_cast<DM_UInt>(vals.size()), number, vals.data(), 0))
    return Error(interp, "cannot queue the event");
  return TCL_OK;
}

int CmdStop(ClientData cd, Tcl_Interp*, int, Tcl_Obj* const[]) {
  DM_StopDialog(DialogOf(cd));
  return TCL_OK;
}

// Runs `apply {params body} args...` in the dialog's interpreter; queues
// DM_E_RULE with the Tcl error on failure.
bool Apply(Dialog& d, const std::vector<std::string>& params, const std::string& body,
           const std::vector<std::string>& args, const std::string& what) {
  Tcl_Interp* interp = d.interp;
  if (!interp) return false;
  Tcl_Obj* lambda = Tcl_NewListObj(0, nullptr);
  Tcl_Obj* plist = Tcl_NewListObj(0, nullptr);
  for (const std::string& p : params)
    Tcl_ListObjAppendElement(nullptr, plist, Tcl_NewStringObj(p.c_str(), -1));
  Tcl_ListObjAppendElement(nullptr, lambda, plist);
  Tcl_ListObjAppendElement(nullptr, lambda,
                           Tcl_NewStringObj(body.c_str(), static_cast<int>(body.size())));
  std::vector<Tcl_Obj*> words{Tcl_NewStringObj("apply", -1), lambda};
  for (const std::string& a : args)
    words.push_back(Tcl_NewStringObj(a.c_str(), static_cast<int>(a.size())));
  for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
  Tcl_Preserve(interp);
  int rc = Tcl_EvalObjv(interp, static_cast<int>(words.size()), words.data(), TCL_EVAL_GLOBAL);
  for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
  if (rc != TCL_OK && rc != TCL_RETURN) {
    std::string msg = what + ": " + Tcl_GetStringResult(interp);
    Fail(DM_E_RULE, msg);
    DM_TraceMessage(10, "%s", msg.c_str());
  }
  Tcl_Release(interp);
  return rc == TCL_OK || rc == TCL_RETURN;
}

}  // namespace

bool CreateInterp(Dialog& d) {
  State& s = S();
  if (!s.master) return false;
  std::string name = "dialog" + std::to_string(d.id);
  Tcl_Interp* slave = Tcl_CreateSlave(s.master, name.c_str(), 0);
  if (!slave || Tcl_MakeSafe(slave) != TCL_OK) return false;
  d.interp = slave;
  ClientData cd = reinterpret_cast<ClientData>(static_cast<std::uintptr_t>(d.id));
  Tcl_Eval(slave, "namespace eval dm {}");
  struct {
    const char* name;
    Tcl_ObjCmdProc* proc;
  } const cmds[] = {
      {"dm::get", CmdGet},           {"dm::set", CmdSet},       {"dm::call", CmdCall},
      {"dm::rule", CmdRule},         {"dm::open", CmdOpen},     {"dm::close", CmdClose},
      {"dm::modal", CmdModal},       {"dm::create", CmdCreate}, {"dm::destroy", CmdDestroy},
      {"dm::extevent", CmdExtEvent}, {"dm::stop", CmdStop},     {"dm::keepopen", CmdKeepOpen},
  };
  for (const auto& c : cmds) Tcl_CreateObjCommand(slave, c.name, c.proc, cd, nullptr);
  return true;
}

void DeleteInterp(Dialog& d) {
  if (d.interp && !Tcl_InterpDeleted(d.interp)) Tcl_DeleteInterp(d.interp);
  d.interp = nullptr;
}

bool BodyParses(const std::string& body, std::string& message) {
  Tcl_Interp* interp = S().master;
  if (!interp) return true;
  const char* p = body.c_str();
  int left = static_cast<int>(body.size());
  while (left > 0) {
    Tcl_Parse parse;
    if (Tcl_ParseCommand(interp, p, left, 0, &parse) != TCL_OK) {
      message = Tcl_GetStringResult(interp);
      Tcl_ResetResult(interp);
      return false;
    }
    const char* next = parse.commandStart + parse.commandSize;
    Tcl_FreeParse(&parse);
    if (next <= p) break;
    left -= static_cast<int>(next - p);
    p = next;
  }
  // Braces and brackets inside words are parsed when they run; check that
  // each command's nested bodies are complete at least.
  if (!Tcl_CommandComplete(body.c_str())) {
    message = "missing close-brace or bracket";
    return false;
  }
  return true;
}

bool RunEventRule(Obj& o, const std::string& body, const Event& ev) {
  auto it = S().dialogInfo.find(o.dialog);
  if (it == S().dialogInfo.end()) return false;
  std::string argv;
  {
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(list);
    for (const Val& a : ev.args) {
      std::string t = ValText(a);
      Tcl_ListObjAppendElement(nullptr, list,
                               Tcl_NewStringObj(t.c_str(), static_cast<int>(t.size())));
    }
    argv = Tcl_GetString(list);
    Tcl_DecrRefCount(list);
  }
  return Apply(it->second, {"this", "index", "event", "argv"}, body,
               {std::to_string(o.id), std::to_string(ev.index), std::to_string(ev.number), argv},
               "rule of " + o.name);
}

bool RunStartRule(Dialog& d) { return d.start.empty() || Apply(d, {}, d.start, {}, "start rule"); }

bool CallRule(Dialog& d, const Rule& r, const std::string& name, DM_UInt argc, const DM_Value* argv,
              DM_Value* retval) {
  if (argc != r.params.size() || (argc && !argv)) {
    Fail(DM_E_BADARG,
         "rule \"" + name + "\" takes " + std::to_string(r.params.size()) + " arguments");
    return false;
  }
  std::vector<std::string> args;
  for (DM_UInt k = 0; k < argc; ++k) args.push_back(ValText(FromDM(argv[k])));
  if (!Apply(d, r.params, r.body, args, "rule " + name)) return false;
  if (!retval || retval->type == DT_void) return true;
  const std::string result = Tcl_GetStringResult(d.interp);
  Val v;
  std::uint16_t want = retval->type;
  int flag = 0;
  if (want == DT_boolean &&
      Tcl_GetBooleanFromObj(nullptr, Tcl_GetObjResult(d.interp), &flag) == TCL_OK) {
    retval->value.boolean = static_cast<DM_Boolean>(flag != 0);
    return true;
  }
  if (!ParseVal(result, want, d.id, v)) {
    Fail(DM_E_RULE, "rule " + name + ": result \"" + result + "\" does not convert");
    return false;
  }
  ToDM(v, *retval);
  return true;
}

}  // namespace korvel_dm
