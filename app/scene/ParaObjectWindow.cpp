/*
 * Runs the dialog that edits one parametric object of the scene, together with the smaller library
 * windows for the parameters of single kinds. Editing works on a temporary clone held by
 * PS_Scene(): opening a table row clones the object and fills the widgets, the callbacks move
 * values between widgets and clone, and confirming removes the old object and commits the clone,
 * while closing destroys it. Widgets are found by path, and a parameter group is known by the
 * parameter name in its user data, so KV_ParamSceneObjectWindowInit must have labelled the groups
 * before they are read or written. The scene window is insensitive while the object window is
 * open. Errors travel as exceptions and become message boxes and return codes at the extern "C"
 * functions.
 */
#include "app/scene/ParaObjectWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/geometry/kvlayer.h"
#include "app/scene/ParamSceneWindow.h"
#include "app/scene/ParametricScene.h"
#include "app/toolkit/kvcolmat.h"
#include "app/toolkit/kvdirselect.h"
#include "app/toolkit/kvgeonameselect.h"
#include "app/toolkit/kvpointselect.h"
#include "base/matfunc.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geomkvs/DefaultColors.h"
#include "graphic/bdm.h"

namespace {

constexpr const char* kWindow = "W_KV_ParametricalObject";
constexpr const char* kSceneWindow = "W_KV_ParametricalScene";
constexpr const char* kModule = "PS";
constexpr const char* kObjects =
    "W_KV_ParametricalScene.GB_ParametricalObjects.TF_ParametricalObjects";
// Indexed directly by the number given to KV_ParamSceneTempLibEdit. Entry 0 has no window, so
// loops over the table must skip it.
const char* const kLibraries[8] = {nullptr,          "W_KV_TL_Line",    "W_KV_TL_LineSegment",
                                   "W_KV_TL_Circle", "W_KV_TL_Plane",   "W_KV_TL_Parallelogram",
                                   "W_KV_TL_Sphere", "W_KV_TL_Cylinder"};
// Stems of the vector parameters that KV_ParamSceneTempLibOk scales to unit length; the components
// add "-u", "-v" and "-w", as in "Axis-u".
const char* const kStems[5] = {"Axis", "Normal", "Direction", "SpawningVector1", "SpawningVector2"};

// Owned by this module: a colour is destroyed before the pointer takes another one.
ColorMaterial* g_colour = nullptr;  // the window's current colour
bool g_setUp = false;

DM_ID Obj(const std::string& path) {
  return KV_FindObject((std::string(kWindow) + "." + path).c_str());
}
DM_ID Child(DM_ID o, const char* name) { return o ? DM_PathToID(o, name) : 0; }
bool Visible(DM_ID o) { return o && BdmGetBoolean(o, DMA_visible, 0); }
void Show(DM_ID o, bool on) {
  if (o) BdmSetBoolean(o, DMA_visible, 0, on ? 1 : 0);
}
std::string Content(DM_ID o) {
  const char* s = o ? BdmGetStringEx(o, DMA_content, 0, 0) : nullptr;
  return s ? s : "";
}
void SetContent(DM_ID o, const std::string& text) {
  if (o) KV_SetStringNoRule(o, DMA_content, 0, text.c_str());
}

// Option menus: items, the active one and its text.
int Active(DM_ID m) { return m ? BdmGetInteger(m, DMA_activeitem, 0) : 0; }
// An item outside 1 to the item count is ignored and the earlier selection stays, so callers may
// pass 0 or select in an empty menu.
void SetActive(DM_ID m, int item) {
  if (m && item >= 1 && item <= BdmGetInteger(m, DMA_itemcount, 0))
    KV_SetIntegerNoRule(m, DMA_activeitem, 0, item);
}
// Items count from 1; with nothing active (0) the result is an empty string.
std::string Item(DM_ID m, int item) {
  if (!m || item < 1) return std::string();
  const char* s = BdmGetStringEx(m, DMA_content, static_cast<DM_UInt>(item), 0);
  return s ? s : "";
}
void SetItems(DM_ID m, const std::vector<std::string>& items) {
  if (!m) return;
  BdmSetInteger(m, DMA_itemcount, 0, static_cast<DM_Int>(items.size()));
  for (std::size_t k = 0; k < items.size(); ++k)
    BdmSetString(m, DMA_content, static_cast<DM_UInt>(k + 1), items[k].c_str());
  SetActive(m, 1);
}
// Returns the first matching item, or 0 for none, which callers use as the condition for selecting
// it.
int Find(DM_ID m, const std::string& text) {
  const int n = m ? BdmGetInteger(m, DMA_itemcount, 0) : 0;
  for (int k = 1; k <= n; ++k)
    if (Item(m, k) == text) return k;
  return 0;
}

// Returns the message number so that callers can report and return in one statement. Numbers 23
// and 132 are looked up without a module, the others under "PS".
int Message(const char* window, int severity, long number, const std::string& p1 = std::string()) {
  KV_MessageModule(window, number == 23 || number == 132 ? nullptr : kModule, severity, KV_MB_OK,
                   number, nullptr, MSG_PAR_STRING, p1.c_str(), MSG_PAR_END);
  return static_cast<int>(number);
}

std::string UserText(DM_ID o) {
  const char* s = o ? BdmGetStringEx(o, DMA_userdata, 0, 0) : nullptr;
  return s ? s : "";
}

// Collects groups depth first in child order. A child holding "MT_ParameterType" is a group and is
// not searched further; one without a name in its user data is left out, so nothing is found
// before LabelGroups has run.
void Walk(DM_ID object, std::vector<DM_ID>* groups) {
  const int n = object ? BdmGetInteger(object, DMA_childcount, 0) : 0;
  for (int k = 1; k <= n; ++k) {
    DM_ID c = BdmGetObject(object, DMA_child, static_cast<DM_UInt>(k));
    if (Child(c, "MT_ParameterType")) {
      if (!UserText(c).empty()) groups->push_back(c);
    } else {
      Walk(c, groups);
    }
  }
}

// Stores the parameter name on the group and the number of decimals on its value field, where
// UserText and POW_WriteGroup pick them up. Without the name attribute nothing is labelled;
// without the decimals attribute each field gets 1.
void LabelGroups(DM_ID object, DM_Attribute name, DM_Attribute decimals) {
  const int n = object && name ? BdmGetInteger(object, DMA_childcount, 0) : 0;
  for (int k = 1; k <= n; ++k) {
    DM_ID c = BdmGetObject(object, DMA_child, static_cast<DM_UInt>(k));
    if (Child(c, "MT_ParameterType")) {
      const char* s = BdmGetStringEx(c, name, 0, 0);
      BdmSetString(c, DMA_userdata, 0, s ? s : "");
      if (DM_ID fixed = Child(c, "ET_FixedValue"))
        BdmSetInteger(fixed, DMA_userdata, 0, decimals ? BdmGetInteger(fixed, decimals, 0) : 1);
    } else {
      LabelGroups(c, name, decimals);
    }
  }
}

// The reference menu of the enclosing group, when it is shown.
DM_ID EnclosingReference(DM_ID group) {
  DM_ID parent = group ? BdmGetObject(group, DMA_parent, 0) : 0;
  DM_ID menu = Child(parent, "MT_ReferenceObject");
  return Visible(menu) ? menu : 0;
}

// Gives the clone being edited, or throws a string literal that Guarded reports as message 23.
// Call it just where such a throw is caught.
TemplateGeometry* Temporary() {
  TemplateGeometry* t = PS_Scene().temporaryObject();
  if (!t) throw "No temporary parametrical object!";
  return t;
}

void WriteGroups(DM_ID object, const ParameterSet& set) {
  for (DM_ID g : POW_ParameterGroups(object)) POW_WriteGroup(g, getParameter(set, UserText(g)));
}

// The kind's visibility rules.
void KindRules(int geoType) {
  // User-defined objects take their shape from a chosen geometry, so they get the geometry
  // chooser, the scale and the coordinate system selection in place of the edit button. For a
  // point the button stays visible but insensitive.
  const bool user = geoType == TG_USER_DEFINED;
  DM_ID edit = Obj("PB_Edit");
  Show(edit, !user);
  if (edit) BdmSetBoolean(edit, DMA_sensitive, 0, geoType != TG_POINT);
  Show(Obj("GB_GeoObject"), user);
  if (DM_ID scale = Obj("GB_Scale")) BdmSetBoolean(scale, DMA_sensitive, 0, user);
  // The dialog's own rule switches the coordinate system group; it expects the group first and the
  // on/off value second.
  DM_Value args[2]{};
  args[0].type = DT_object;
  args[0].value.object = Obj("GB_CoordinateSystem");
  args[1].type = DT_boolean;
  args[1].value.boolean = user ? DM_TRUE : DM_FALSE;
  DM_Value result{};
  DM_CallRule(KV_GetDialogID(), "CSSelectionEnabled", 2, args, &result);
}

// Switched off when the object window opens and on again by a successful confirm or close. A new
// way of leaving the window must switch it on as well, or the scene window stays blocked.
void SetSceneSensitive(bool on) {
  if (DM_ID w = KV_FindObject(kSceneWindow)) BdmSetBoolean(w, DMA_sensitive, 0, on ? 1 : 0);
}

void Picked(const double* point, void*) { KV_ParamSceneOriginPicked(point); }
// The user pointer is not an address: it carries the axis letter packed in by
// KV_ParamSceneObjectWindowInit.
void AxisPicked(const double* vector, void* user) {
  KV_ParamSceneAxisPicked(vector, static_cast<char>(reinterpret_cast<std::intptr_t>(user)));
}

void ColourEdited(const ColorMaterial*) {}

// Turns thrown strings into message 23 over the given window and returns 23; otherwise the
// callable's own result is passed on. A KV_Errorcode is not caught here and goes on to the caller,
// where KV_ParamSceneParaObjectOk and KV_ParamSceneTempLibOk handle it.
template <typename F>
int Guarded(F&& f, const char* window = kSceneWindow) {
  try {
    return f();
  } catch (const std::string& text) {
    KV_Message(window, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, text.c_str(),
               MSG_PAR_END);
  } catch (const char* text) {
    KV_Message(window, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, text ? text : "",
               MSG_PAR_END);
  }
  return 23;
}

}  // namespace

// ---- Parameter groups -----------------------------------------------------------

std::vector<DM_ID> POW_ParameterGroups(DM_ID object) {
  std::vector<DM_ID> groups;
  Walk(object, &groups);
  return groups;
}

ParameterValue POW_ReadGroup(DM_ID group) {
  ParameterValue v;
  v.Name = UserText(group);
  v.Type = Active(Child(group, "MT_ParameterType")) == 2 ? ParameterValue::kVariable
                                                         : ParameterValue::kFixed;
  const std::string text = Content(Child(group, "ET_FixedValue"));
  // The fixed value is read for a variable parameter too, so even the hidden field must hold a
  // number or the whole read is abandoned.
  if (text.empty() || StrToDouble(text.c_str(), &v.FixedValue) != 0)
    throw KV_ERR_VALUE_NOT_A_NUMBER;
  DM_ID measures = Child(group, "MT_MeasureNameID");
  v.MeasureName = Item(measures, Active(measures));
  DM_ID own = Child(group, "MT_ReferenceObject");
  if (Visible(own)) {
    v.ReferenceObject = Item(own, Active(own));
  } else if (DM_ID outer = EnclosingReference(group)) {
    // The item number comes from the enclosing menu but the text from the group's own hidden one.
    // This works because KV_ParamSceneParaObjectEdit fills both with the same list in the same
    // order.
    v.ReferenceObject = Item(own, Active(outer));
  }
  // Menu items count from 1, components from 0: item 3 gives component 2. A group without this
  // menu yields -1, which the lower bound turns into 0.
  v.Component = std::max(0, Active(Child(group, "MT_Component")) - 1);
  return v;
}

void POW_WriteGroup(DM_ID group, const ParameterValue& v) {
  SetActive(Child(group, "MT_ParameterType"), v.Type == ParameterValue::kVariable ? 2 : 1);
  DM_ID fixed = Child(group, "ET_FixedValue");
  DM_ID measures = Child(group, "MT_MeasureNameID");
  // Just one of the two widgets is shown: the number for a fixed parameter, the measure menu for a
  // variable one.
  Show(fixed, v.Type != ParameterValue::kVariable);
  Show(measures, v.Type == ParameterValue::kVariable);
  // The decimals were stored by LabelGroups; a missing or non-positive number falls back to one
  // decimal.
  int decimals = fixed ? BdmGetInteger(fixed, DMA_userdata, 0) : 0;
  if (decimals <= 0) decimals = 1;
  SetContent(fixed, PV_FormatValue(v.FixedValue, decimals));
  // A measure name that is not in the menu leaves the earlier selection standing.
  if (const int item = Find(measures, v.MeasureName)) SetActive(measures, item);
  DM_ID own = Child(group, "MT_ReferenceObject");
  if (Visible(own)) {
    // Item 1 is "[global]", so a reference that is no longer in the list falls back to it instead
    // of keeping the previous object's choice.
    SetActive(own, 1);
    if (const int item = Find(own, v.ReferenceObject)) SetActive(own, item);
  }
  SetActive(Child(group, "MT_Component"), v.Component + 1);
  // The enclosing menu is shared by the groups beneath it, so the last group written with a known
  // reference decides what it shows. Unlike the group's own menu it is not reset first.
  if (DM_ID outer = EnclosingReference(group))
    if (const int item = Find(outer, v.ReferenceObject)) SetActive(outer, item);
}

// ---- The object window ----------------------------------------------------------

ObjectParameter POW_ReadWindow() {
  // The kind menu lists the kinds in code order from 0, so item 1 is kind 0 and the code is the
  // item less one. POW_WriteWindow adds the one again.
  ObjectParameter p(Content(Obj("ET_Name")), Active(Obj("MT_TemplateID")) - 1);
  std::vector<ParameterValue> values;
  // The groups of the three boxes are gathered into one list before merging. If one field is not a
  // number, the exception leaves from here and no object is returned.
  for (const char* g : {"GB_Scale", "GB_RelationOrigin", "GB_RelationAngles"})
    for (DM_ID group : POW_ParameterGroups(Obj(g))) values.push_back(POW_ReadGroup(group));
  mergeParameters(&p.parameters, values, true);
  p.GeoName = Content(Obj("GB_GeometricalProperties.ET_Name"));
  std::int32_t layer = 0;
  const std::string text = Content(Obj("GB_GeometricalProperties.GB_Layer.ET_Layer"));
  // An empty or unreadable layer gives layer 0 without a message, unlike the parameter fields.
  p.Layer = !text.empty() && StrToLong(text.c_str(), &layer) == 0 ? layer : 0;
  if (g_colour) p.setMaterial(g_colour);
  return p;
}

void POW_WriteWindow(const ObjectParameter& p) {
  SetContent(Obj("ET_Name"), p.ObjectName);
  SetActive(Obj("MT_TemplateID"), p.GeoType + 1);
  // Applied for the new kind before the values are written, so the window does not keep the
  // visibility of the object shown before.
  KindRules(p.GeoType);
  for (const char* g : {"GB_Scale", "GB_RelationOrigin", "GB_RelationAngles"})
    WriteGroups(Obj(g), p.parameters);
  SetContent(Obj("GB_GeometricalProperties.ET_Name"), p.GeoName);
  DM_ID layer = Obj("GB_GeometricalProperties.GB_Layer.ET_Layer");
  SetContent(layer, std::to_string(p.Layer));
  // The chooser is told that the number was the source of the change, so this has to follow the
  // writing of the field.
  if (DM_ID chooser = Obj("GB_GeometricalProperties.GB_Layer"))
    KV_LayerSelectModify(chooser, KV_LAYER_SOURCE_NUMBER, 1);
  // An object without a material of its own is shown in the default colour.
  const ColorMaterial* m = p.material() ? p.material() : DefCol_GetDefaultColorMaterial(20308);
  if (m) {
    ColorMaterial* copy = nullptr;
    // The copy is made before the old colour is destroyed. A failed copy thus leaves g_colour
    // usable, and the source may even be g_colour itself.
    if (CMU_ColorCM(m, &copy) == 0 && copy) {
      if (g_colour) CM_Destroy(&g_colour);
      g_colour = copy;
    }
    KV_ColMat_UpdateRGBBackgrColor(Obj("GB_GeometricalProperties.BI_Color"), g_colour);
  }
}

// Reads the origin and then the three axes, throwing a string at the first one that is not valid;
// the caller needs Guarded or a handler of its own.
ParaCoordSys POW_ReadCoordSys() {
  ParaCoordSys c;
  if (KV_PointSelectGetPoint(Obj("GB_CoordinateSystem.GB_Origin"), c.Origin) != 0)
    throw "getCoordinateSystemFromMask(), invalid origin";
  if (KV_DirSelectGetVector(Obj("GB_CoordinateSystem.GB_XAxis"), c.AxisX) != 0)
    throw "getCoordinateSystemFromMask(), invalid x-Axis";
  if (KV_DirSelectGetVector(Obj("GB_CoordinateSystem.GB_YAxis"), c.AxisY) != 0)
    throw "getCoordinateSystemFromMask(), invalid y-Axis";
  if (KV_DirSelectGetVector(Obj("GB_CoordinateSystem.GB_ZAxis"), c.AxisZ) != 0)
    throw "getCoordinateSystemFromMask(), invalid z-Axis";
  return c;
}

void POW_WriteCoordSys(const ParaCoordSys& c) {
  KV_PointSelectSetPoint(Obj("GB_CoordinateSystem.GB_Origin"), c.Origin);
  KV_DirSelectSetVector(Obj("GB_CoordinateSystem.GB_XAxis"), c.AxisX);
  KV_DirSelectSetVector(Obj("GB_CoordinateSystem.GB_YAxis"), c.AxisY);
  KV_DirSelectSetVector(Obj("GB_CoordinateSystem.GB_ZAxis"), c.AxisZ);
}

extern "C" {

// Makes the next KV_ParamSceneObjectWindowInit label the groups and set up the choosers again;
// until then repeated calls return at once.
void KV_ParamSceneObjectWindowReset() { g_setUp = false; }

int KV_ParamSceneObjectWindowInit() {
  if (g_setUp) return 0;
  g_setUp = true;
  // The parameter groups take their parameter's name and their decimals
  // into the user data.
  const DM_Attribute name = KV_GetUserAttribute(".paramname");
  const DM_Attribute decimals = KV_GetUserAttribute(".decimals");
  // Takes entries 1 to 7 and leaves out the null entry 0; the object window is added so that its
  // groups are labelled in the same loop.
  std::vector<const char*> windows(kLibraries + 1, kLibraries + 8);
  windows.push_back(kWindow);
  for (const char* w : windows) LabelGroups(KV_FindObject(w), name, decimals);
  KV_GeometryNameSelectInit(Obj("GB_GeoObject"), nullptr, nullptr, nullptr, 0x7fff00);
  KV_PointSelectInit(Obj("GB_CoordinateSystem.GB_Origin"), Picked, nullptr, nullptr, nullptr,
                     nullptr, 0);
  const char* axes[3] = {"GB_XAxis", "GB_YAxis", "GB_ZAxis"};
  for (int k = 0; k < 3; ++k) {
    DM_ID o = Obj(std::string("GB_CoordinateSystem.") + axes[k]);
    // The letter 'x', 'y' or 'z' travels inside the user pointer itself, so no storage has to
    // outlive this call.
    KV_DirSelectInit(o, 1, AxisPicked, nullptr, nullptr,
                     reinterpret_cast<void*>(static_cast<std::intptr_t>("xyz"[k])));
  }
  if (g_colour) CM_Destroy(&g_colour);
  if (const ColorMaterial* m = DefCol_GetDefaultColorMaterial(20308)) CMU_ColorCM(m, &g_colour);
  KV_ColMat_UpdateRGBBackgrColor(Obj("GB_GeometricalProperties.BI_Color"), g_colour);
  std::vector<std::string> kinds;
  // Nine kinds, 0 to 8, fill items 1 to 9. This order must stay in step with the kind codes, since
  // the kind is computed from the item number.
  for (int k = 0; k <= 8; ++k) {
    const char* s = KV_GetStringFromISA(TG_KindTextObject(k));
    kinds.push_back(s ? s : TG_KindTextObject(k));
  }
  SetItems(Obj("MT_TemplateID"), kinds);
  return 0;
}

// Opens the window for a table row, taking the scene's own table when none is given. The object is
// identified by the name in column 2.
int KV_ParamSceneParaObjectEdit(DM_ID table, int row) {
  if (!table) table = KV_FindObject(kObjects);
  const char* cell =
      table ? BdmGetStringIdxEx(table, DMA_content, static_cast<DM_UInt>(row), 2, 0) : nullptr;
  const std::string name = cell ? cell : "";
  // Must come before the groups are collected below, because unlabelled groups are skipped.
  KV_ParamSceneObjectWindowInit();
  // The menus of every parameter group: the measure names, the references.
  std::vector<std::string> measures;
  for (const MeasureDefinition& d : PSW_ReadDefinitions()) measures.push_back(d.Name);
  std::sort(measures.begin(), measures.end());
  std::vector<std::string> references;
  const int rows = table ? BdmGetInteger(table, DMA_rowcount, 0) : 0;
  for (int r = 2; r <= rows; ++r) {
    const char* s = BdmGetStringIdxEx(table, DMA_content, static_cast<DM_UInt>(r), 2, 0);
    // The edited object is left out of its own reference list, so it cannot be chosen as its own
    // reference.
    if (s && name != s) references.push_back(s);
  }
  std::sort(references.begin(), references.end());
  // Inserted after sorting so that it stays item 1, the entry POW_WriteGroup falls back to.
  references.insert(references.begin(), "[global]");
  std::vector<DM_ID> groups = POW_ParameterGroups(KV_FindObject(kWindow));
  for (const char* w : kLibraries)
    if (w) {
      std::vector<DM_ID> more = POW_ParameterGroups(KV_FindObject(w));
      groups.insert(groups.end(), more.begin(), more.end());
    }
  for (DM_ID g : groups) {
    SetItems(Child(g, "MT_MeasureNameID"), measures);
    SetItems(Child(g, "MT_ReferenceObject"), references);
  }
  // The menus of the two enclosing boxes belong to no parameter group, so the loop above does not
  // reach them.
  for (const char* outer : {"GB_RelationOrigin", "GB_RelationAngles"})
    SetItems(Child(Obj(outer), "MT_ReferenceObject"), references);

  TemplateGeometry* object = PS_Scene().findObject(name);
  if (!object) return Message(kSceneWindow, KV_SEV_ERROR, 23, "KV_ParamSceneParaObjectEdit");
  return Guarded([&] {
    // The edits go to a clone; the object in the scene stays as it is until
    // KV_ParamSceneParaObjectOk replaces it.
    PS_Scene().setTemporaryObject(object->clone());
    // Places the clone, so that the coordinate system written to the window below is up to date.
    PS_Scene().updateTemporaryRelations();
    TemplateGeometry* t = Temporary();
    POW_WriteWindow(t->objectParameter());
    POW_WriteCoordSys(t->placedCoordSys);
    auto* u = dynamic_cast<TG_UserDefined*>(t);
    if (u)
      KV_GeometryNameSelectSetGeoName(Obj("GB_GeoObject"), u->sourceName.c_str());
    else
      KV_GeometryNameSelectClearGeoName(Obj("GB_GeoObject"));
    SetSceneSensitive(false);
    DM_ID window = KV_FindObject(kWindow);
    if (window) {
      // The row is kept in the window's user data, where KV_ParamSceneParaObjectOk finds the table
      // line and the old name again.
      BdmSetInteger(window, DMA_userdata, 0, row);
      BdmSetBoolean(window, DMA_visible, 0, 1);
    }
    return 0;
  });
}

int KV_ParamSceneParaObjectTypeChgd() {
  return Guarded([] {
    const ObjectParameter p = POW_ReadWindow();
    // Choosing the kind the object already has keeps the temporary object as it is.
    if (p.GeoType == Temporary()->objectParameter().GeoType) return 0;
    PS_Scene().destroyTemporaryObject();
    const ParaCoordSys c = POW_ReadCoordSys();
    // The new object is built from the values standing in the window, so the fields need no
    // rewriting and just the visibility rules follow. A user-defined object starts with an empty
    // source name; its geometry is set on confirming.
    std::unique_ptr<TemplateGeometry> fresh =
        p.GeoType == TG_USER_DEFINED ? TG_CreateUserDefined(p, "", c) : TG_Create(p);
    if (!fresh) throw "Invalid kind";
    PS_Scene().setTemporaryObject(std::move(fresh));
    KindRules(p.GeoType);
    return 0;
  });
}

int KV_ParamSceneParaObjectUpdateCS() {
  if (!PS_Scene().temporaryObject())
    return Message(kSceneWindow, KV_SEV_ERROR, 23, "KV_ParamSceneParaObjectUpdate");
  // Whatever goes wrong, from a field that is not a number to a missing object, is reported as the
  // one message 904.
  try {
    PS_Scene().setTemporaryObjectParameter(POW_ReadWindow());
    PS_Scene().updateTemporaryRelations();
    POW_WriteCoordSys(Temporary()->placedCoordSys);
    return 0;
  } catch (...) {
    return Message(kSceneWindow, KV_SEV_ERROR, 904);
  }
}

int KV_ParamSceneParaObjectOk() {
  DM_ID window = KV_FindObject(kWindow);
  DM_ID table = KV_FindObject(kObjects);
  const int row = window ? BdmGetInteger(window, DMA_userdata, 0) : 0;
  const char* cell =
      table ? BdmGetStringIdxEx(table, DMA_content, static_cast<DM_UInt>(row), 2, 0) : nullptr;
  const std::string old = cell ? cell : "";
  try {
    const ObjectParameter p = POW_ReadWindow();
    // A name already in the scene is refused, unless it is the object's own unchanged name.
    if (p.ObjectName != old && PS_Scene().findObject(p.ObjectName))
      return Message(kSceneWindow, KV_SEV_ERROR, 10070, p.ObjectName);
    return Guarded([&] {
      TemplateGeometry* t = Temporary();
      t->setObjectParameter(p);
      if (auto* u = dynamic_cast<TG_UserDefined*>(t)) {
        const char* chosen = nullptr;
        if (KV_GeometryNameSelectGetGeoName(Obj("GB_GeoObject"), &chosen) != 0)
          return Message(kSceneWindow, KV_SEV_ERROR, 23, "KV_GeometryNameSelectGetGeoName");
        const std::string source = chosen ? chosen : "";
        if (source.empty()) return Message(kSceneWindow, KV_SEV_ERROR, 153);
        // The geometry is looked up and fetched again just when another source was chosen.
        if (!u->isCopyOf(source)) {
          unsigned long local = 0, global = 0;
          // Starts as not found, so a lookup that leaves the flag alone ends in message 132.
          long type = 0, notFound = 1;
          KGS_GetTypeAndIdsByName(source.c_str(), &local, &type, &global, &notFound);
          if (notFound) return Message(kSceneWindow, KV_SEV_ERROR, 132, source);
          u->setSourceGeometry(source);
        }
      }
      // The row shows the edited object; the list takes it in place of the old.
      if (table) {
        KV_SetStringIdxNoRule(table, DMA_content, static_cast<DM_UInt>(row), 2,
                              p.ObjectName.c_str());
        const char* kind = KV_GetStringFromISA(TG_KindTextObject(p.GeoType));
        KV_SetStringIdxNoRule(table, DMA_content, static_cast<DM_UInt>(row), 3, kind ? kind : "");
        KV_SetStringIdxNoRule(table, DMA_content, static_cast<DM_UInt>(row), 4,
                              KV_GetStringFromISA(p.Active ? "TX_KV_Active" : "TX_KV_Inactive"));
        // The flag is stored as a number beside the shown text, which depends on the dialog's
        // language.
        BdmSetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 4, p.Active ? 1 : 0);
      }
      // The old object goes first, since the edited one usually carries the same name. All checks
      // that can refuse the input lie above, so a refusal leaves the scene's object in place and
      // the window open.
      PS_Scene().removeObject(old, true);
      PS_Scene().commitTemporaryObject();
      KV_ParamSceneRefreshCurrentMeasures();
      // Runs after the commit and the refreshed measures, so that objects referring to this one
      // are placed by its new values.
      PS_Scene().updateRelations();
      if (window) BdmSetBoolean(window, DMA_visible, 0, 0);
      SetSceneSensitive(true);
      return 0;
    });
  } catch (KV_Errorcode code) {
    return Message(kSceneWindow, KV_SEV_ERROR, code);
  }
}

int KV_ParamSceneParaObjectClose() {
  return Guarded([] {
    // Called for its check alone: without a temporary object it throws, and the windows are left
    // as they are.
    Temporary();
    PS_Scene().destroyTemporaryObject();
    if (DM_ID window = KV_FindObject(kWindow)) BdmSetBoolean(window, DMA_visible, 0, 0);
    SetSceneSensitive(true);
    DM_Value result{};
    DM_CallRule(KV_GetDialogID(), "ParametricalSceneCancelSels", 0, nullptr, &result);
    return 0;
  });
}

int KV_ParamSceneTempLibEdit(int index) {
  // Guards the access to kLibraries, whose usable entries are 1 to 7.
  if (index < 1 || index > 7) return 23;
  TemplateGeometry* t = PS_Scene().temporaryObject();
  if (!t) return Message(kSceneWindow, KV_SEV_ERROR, 23, "KV_ParamSceneTempLibEdit");
  DM_ID window = KV_FindObject(kLibraries[index]);
  if (!window) return 23;
  return Guarded([&] {
    const char* origin[3] = {"GB_Origin.GB_OriginX.ET_FixedValue",
                             "GB_Origin.GB_OriginY.ET_FixedValue",
                             "GB_Origin.GB_OriginZ.ET_FixedValue"};
    for (int k = 0; k < 3; ++k)
      SetContent(DM_PathToID(window, origin[k]), PV_FormatValue(t->placedCoordSys.Origin[k], 1));
    // Shows the parameters of the temporary object, not those typed into the object window since
    // the last update.
    WriteGroups(window, t->objectParameter().parameters);
    BdmSetBoolean(window, DMA_visible, 0, 1);
    return 0;
  });
}

int KV_ParamSceneTempLibOk(DM_ID window) {
  try {
    std::vector<ParameterValue> values;
    for (DM_ID g : POW_ParameterGroups(window)) values.push_back(POW_ReadGroup(g));
    for (const char* stem : kStems) {
      // Pointers into the values just read, so the list must not grow or shrink while they are in
      // use.
      ParameterValue* c[3] = {nullptr, nullptr, nullptr};
      for (ParameterValue& v : values)
        for (int k = 0; k < 3; ++k)
          if (v.Name == std::string(stem) + "-" + "uvw"[k]) c[k] = &v;
      // A vector is scaled only when this window has all three components and all are fixed; a
      // component taken from a measure has no final number yet.
      if (!c[0] || !c[1] || !c[2]) continue;
      if (c[0]->Type != ParameterValue::kFixed || c[1]->Type != ParameterValue::kFixed ||
          c[2]->Type != ParameterValue::kFixed)
        continue;
      double d[3] = {c[0]->FixedValue, c[1]->FixedValue, c[2]->FixedValue};
      // For example (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A vector of length 0.0001 or
      // less has no usable direction and is left as typed.
      const double length = MAT_VectorLen(d);
      if (length <= 0.0001) continue;
      for (int k = 0; k < 3; ++k) c[k]->FixedValue = d[k] / length;
    }
    const int rc = Guarded([&] {
      PS_Scene().mergeTemporaryParameters(values);
      return 0;
    });
    // A failed merge returns before the window is hidden, so the typed values stay on screen.
    if (rc != 0) return rc;
  } catch (KV_Errorcode code) {
    return Message(kSceneWindow, KV_SEV_ERROR, code);
  }
  if (window) BdmSetBoolean(window, DMA_visible, 0, 0);
  return 0;
}

int KV_ParamSceneCMCallback(DM_ID button) {
  KV_ColMat_Init(g_colour, button, ColourEdited, &g_colour);
  return 0;
}

int KV_ParamSceneOriginPicked(const double* point) {
  return Guarded([&] {
    PS_Scene().setTemporaryOrigin(point);
    PS_Scene().updateRelations();
    const char* groups[3] = {"GB_1", "GB_2", "GB_3"};
    const char* names[3] = {"Rel-Origin-x", "Rel-Origin-y", "Rel-Origin-z"};
    // Read after the update, so the fields show the relation values that belong to the picked
    // origin.
    const ParameterSet& set = Temporary()->objectParameter().parameters;
    for (int k = 0; k < 3; ++k)
      POW_WriteGroup(Obj(std::string("GB_RelationOrigin.") + groups[k]),
                     getParameter(set, names[k]));
    return 0;
  });
}

int KV_ParamSceneAxisPicked(const double* vector, char axis) {
  return Guarded([&] {
    ParaCoordSys c = Temporary()->placedCoordSys;
    double* axes[3] = {c.AxisX, c.AxisY, c.AxisZ};
    // 'y' and 'z' select the second and third axis; any other letter counts as x.
    const int l = axis == 'y' ? 1 : axis == 'z' ? 2 : 0;
    double o[3];
    std::memcpy(o, axes[l], sizeof o);
    std::memcpy(axes[l], vector, sizeof o);
    // A vector of almost no length gives no direction: the clone has not been touched yet, so its
    // axes are written back over the rejected input.
    if (MAT_VectorLen(vector) < 0.0001) {
      POW_WriteCoordSys(Temporary()->placedCoordSys);
      return Message(kWindow, KV_SEV_ERROR, 904);
    }
    const double a = MAT_Angle(vector, o);
    double m[3];
    // The axis to turn about stands upright on the old and the new direction. With x picked as (0,
    // 1, 0) it is z and the angle is a right angle, so the old y turns to (-1, 0, 0) and z stays.
    MAT_CrossProduct(m, o, vector);
    // Parallel or opposite directions have no cross product, so the next axis serves instead. With
    // x reversed the turn is a half circle about y: y stays and z is reversed too, which keeps the
    // system's handedness.
    if (MAT_VectorLen(m) < 0.0001) std::memcpy(m, axes[(l + 1) % 3], sizeof m);
    MAT_NormalizeVector(m);
    double rot[16];
    MAT_MakeRot(rot, m, a);
    for (int k = 0; k < 3; ++k) {
      // The picked axis already holds its new direction; the other two follow by the same turn,
      // which keeps the angles between the axes.
      if (k != l) {
        double turned[3];
        MAT_MulMDirV(turned, rot, axes[k]);
        std::memcpy(axes[k], turned, sizeof turned);
      }
      // Done for the picked axis as well, since the vector may come in with any length.
      MAT_NormalizeVector(axes[k]);
    }
    PS_Scene().setTemporaryAxes(c.AxisX, c.AxisY, c.AxisZ);
    PS_Scene().updateRelations();
    POW_WriteCoordSys(Temporary()->placedCoordSys);
    const char* groups[3] = {"GB_1", "GB_2", "GB_3"};
    const char* names[3] = {"Rel-Angle-x", "Rel-Angle-y", "Rel-Angle-z"};
    // The angle fields are filled from the object after the update, so they agree with the turned
    // axes.
    const ParameterSet& set = Temporary()->objectParameter().parameters;
    for (int k = 0; k < 3; ++k)
      POW_WriteGroup(Obj(std::string("GB_RelationAngles.") + groups[k]),
                     getParameter(set, names[k]));
    return 0;
  });
}

}  // extern "C"
