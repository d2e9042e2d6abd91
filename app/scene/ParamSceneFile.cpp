/*
 * Saves the parametric scene with its measures and measure definitions as an XML document in an
 * archive, and reads it back. PSF_WriteDocument and PSF_ReadDocument deal with the XML alone;
 * ParamSceneSaveFile and ParamSceneOpenFile add the archive, the temporary directory, the messages
 * and a SAT file with the geometry copies of user-defined objects. Opening reads the document
 * twice, first into a throwaway scene as a test, then again once the old scene is gone and the SAT
 * geometry is loaded. Writer and reader share element and attribute names only by convention, so a
 * name must change on both sides together.
 */
#include "app/scene/ParamSceneFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/geometry/kvgeoobj.h"
#include "app/scene/scene_xml.h"
#include "app/toolkit/kvgeoutil.h"
#include "base/env.h"
#include "base/filearchive.h"
#include "base/host.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/privatedir.h"
#include "base/str.h"
#include "base/timefunc.h"
#include "geom/cad_services.h"
#include "geom/kgs.h"
#include "misc/XMLIO_Wrapper.h"

// Written into each archive and compared on opening. An archive with another type text is not
// taken apart but read as if it were the XML document itself.
const char* const kParamSceneArchiveType = "Korvel Parametric Scene Definition Archive V1.0";

namespace {

constexpr const char* kSceneWindow = "W_KV_ParametricalScene";
constexpr const char* kFileWindow = "W_KV_FileSelect";
constexpr const char* kModule = "PS";

// Both hooks are optional: they stay null until set, and are tested before each call.
PSF_TableSource g_tables = nullptr;
PSF_OpenedHook g_opened = nullptr;

// ---- Writing ---------------------------------------------------------------

// Text as an attribute value: the four characters XML reserves in values
// as character references.
std::string Quote(const std::string& text) {
  std::string out;
  // Each input character is handled once, so the ampersand of an inserted reference is not escaped
  // again. Apostrophes may pass unchanged because Attr puts values in double quotes.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// General notation with six significant digits.
std::string Num(double v) {
  char text[64];
  // 1234.5678 is written as 1234.57 and 1234567 as 1.23457e+06, so a value read back may differ
  // from the one in memory beyond the sixth digit. The decimal point follows the C locale setting
  // of the process.
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Collects write errors: ok drops to false at the first failure and stays there, so the writing
// functions need no checks of their own and PSF_WriteDocument tests it once at the end. The file
// is borrowed; whoever opened it closes it.
struct Writer {
  std::FILE* f;
  bool ok = true;
  void line(int indent, const std::string& text) {
    // The empty string padded to the width indent gives the leading spaces; an indent of 0 gives
    // none.
    if (std::fprintf(f, "%*s%s\n", indent, "", text.c_str()) < 0) ok = false;
  }
  void blank() {
    if (std::fputc('\n', f) == EOF) ok = false;
  }
};

std::string Attr(const char* name, const std::string& value) {
  return std::string(name) + "=\"" + Quote(value) + "\"";
}

// Attributes are joined as they come, so they must be built with Attr, which does the escaping.
std::string Leaf(const char* element, const std::vector<std::string>& attrs, bool blankBefore) {
  std::string s = "<" + std::string(element);
  for (const std::string& a : attrs) s += " " + a;
  return s + (blankBefore ? " />" : "/>");
}

void WriteHeader(Writer* w) {
  w->line(2, "<Header>");
  w->line(2, "<ParametricScene Version = \"1\" Revision = \"0\"/>");
  w->line(3, Leaf("Korvel", {Attr("Version", "3"), Attr("Revison", "9"), Attr("PatchLevel", "17")},
                  false));
  char user[50] = "";
  const bool haveUser = BaseGetUserName(user, sizeof user) == 0 && user[0];
  w->line(4, Leaf("Author", {Attr("Name", haveUser ? user : "[unknown]")}, false));
  TimeTV tv{};
  TimeStruct(TimeNow(), &tv);
  char minute[8];
  std::snprintf(minute, sizeof minute, "%02d", static_cast<int>(tv.min));
  // The month is counted from 0 in the time structure, so 2 is written as 3. Only the minute is
  // padded: five past nine gives Hour 9 and Min 05.
  w->line(4, Leaf("CreationDate",
                  {Attr("Month", std::to_string(tv.mon + 1)), Attr("Day", std::to_string(tv.mday)),
                   Attr("Year", std::to_string(tv.year)), Attr("Hour", std::to_string(tv.hour)),
                   Attr("Min", minute)},
                  false));
  char system[50] = "";
  const bool haveSystem = EnvGet("SYSTEM", system, sizeof system) == 0 && system[0];
  w->line(4, Leaf("System", {Attr("System", haveSystem ? system : "[unknown]")}, false));
  w->line(2, "</Header>");
  w->blank();
}

void WriteObject(Writer* w, const TemplateGeometry& o) {
  const ObjectParameter& p = o.objectParameter();
  w->line(4, "<TemplateGeometry>");
  w->line(6, Leaf("ObjectParameter",
                  {Attr("Layer", std::to_string(p.Layer)), Attr("ObjectName", p.ObjectName),
                   Attr("GeoType", std::to_string(p.GeoType)), Attr("GeoName", p.GeoName),
                   Attr("Active", p.Active ? "1" : "0")},
                  false));
  tFullMaterial m{};
  // An object without a material, or whose material cannot be fetched, gets no FullMaterial
  // element.
  if (p.material() && CM_GetFullMaterial(p.material(), &m) == 0) {
    std::vector<std::string> attrs;
    const char* parts[4] = {"Ambient", "Diffuse", "Specular", "Emission"};
    const float* values[4] = {m.ambient, m.diffuse, m.specular, m.emission};
    const char* channels = "RGBA";
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 4; ++k) {
        // Gives sixteen names from Mat-Ambient-R to Mat-Emission-A. ReadObject builds them with
        // the same two loops, so part names, channel letters and order of the value arrays must
        // match there.
        const std::string name = std::string("Mat-") + parts[i] + "-" + channels[k];
        attrs.push_back(Attr(name.c_str(), Num(values[i][k])));
      }
    w->line(6, Leaf("FullMaterial", attrs, true));
  }
  // The name stored in the value is written, not the map key; on reading it becomes the key again.
  for (const auto& [name, v] : p.parameters)
    w->line(6, Leaf("ParameterValue",
                    {Attr("Name", v.Name), Attr("Type", PV_TypeText(v.Type)),
                     Attr("MeasureName", v.MeasureName), Attr("FixedValue", Num(v.FixedValue)),
                     Attr("ReferenceObject", v.ReferenceObject),
                     Attr("Component", std::to_string(v.Component))},
                    false));
  // Only user-defined objects store their source name and placed system, because
  // TG_CreateUserDefined needs both to build the object again. The other kinds are created from
  // their object parameters alone.
  if (const auto* u = dynamic_cast<const TG_UserDefined*>(&o)) {
    w->line(6, Leaf("UserDefGeoObject", {Attr("Name", u->sourceName)}, false));
    const ParaCoordSys& c = u->placedCoordSys;
    w->line(6, Leaf("CoordSys",
                    {Attr("Element", "Origin"), Attr("x", Num(c.Origin[0])),
                     Attr("y", Num(c.Origin[1])), Attr("z", Num(c.Origin[2]))},
                    false));
    const char* names[3] = {"Axis-x", "Axis-y", "Axis-z"};
    const double* axes[3] = {c.AxisX, c.AxisY, c.AxisZ};
    for (int k = 0; k < 3; ++k)
      w->line(6, Leaf("CoordSys",
                      {Attr("Element", names[k]), Attr("u", Num(axes[k][0])),
                       Attr("v", Num(axes[k][1])), Attr("w", Num(axes[k][2]))},
                      false));
  }
  w->line(4, "</TemplateGeometry>");
}

// ---- Reading ---------------------------------------------------------------

using Node = SceneXmlNode;

// A missing attribute and an empty one both give an empty string. Where the difference matters,
// the caller asks XMLIO_attributeExists first.
std::string Str(const XMLIO_Node* n, const char* name) {
  const char* s = XMLIO_getStringAttribute(n, name);
  return s ? s : "";
}

// Collects everything into one ObjectParameter before the object is created, since the creating
// functions take it complete. The kind is tested last, and an unknown one ends the whole read with
// an exception.
std::unique_ptr<TemplateGeometry> ReadObject(const XMLIO_Node* node) {
  Node op(XMLIO_getNode(node, "ObjectParameter"));
  ObjectParameter p(Str(op.get(), "ObjectName"), XMLIO_getIntAttribute(op.get(), "GeoType"));
  p.GeoName = Str(op.get(), "GeoName");
  p.Layer = XMLIO_getIntAttribute(op.get(), "Layer");
  // Without the attribute the default of ObjectParameter stays in force.
  if (XMLIO_attributeExists(op.get(), "Active"))
    p.Active = XMLIO_getIntAttribute(op.get(), "Active") != 0;

  Node fm(XMLIO_getNode(node, "FullMaterial"));
  tFullMaterial m{};
  const char* parts[4] = {"Ambient", "Diffuse", "Specular", "Emission"};
  float* values[4] = {m.ambient, m.diffuse, m.specular, m.emission};
  const char* channels = "RGBA";
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) {
      const std::string name = std::string("Mat-") + parts[i] + "-" + channels[k];
      values[i][k] = static_cast<float>(XMLIO_getDoubleAttribute(fm.get(), name.c_str()));
    }
  ColorMaterial* material = nullptr;
  if (CM_CreateFromFullMaterial(&m, &material) == 0 && material) {
    p.setMaterial(material);
    CM_Destroy(&material);
  }

  ParaCoordSys frame;
  {
    SceneXmlNodes cs(node, "CoordSys");
    for (int k = 0; k < cs.count; ++k) {
      const std::string element = Str(cs.items[k], "Element");
      double* target = element == "Origin"   ? frame.Origin
                       : element == "Axis-x" ? frame.AxisX
                       : element == "Axis-y" ? frame.AxisY
                       : element == "Axis-z" ? frame.AxisZ
                                             : nullptr;
      // Elements with other names are skipped, and an element that is absent leaves its part of
      // the frame at the default.
      if (!target) continue;
      static const char* const kXYZ[3] = {"x", "y", "z"};
      static const char* const kUVW[3] = {"u", "v", "w"};
      // The origin is stored as x, y, z and the axes as u, v, w, matching WriteObject.
      const char* const* names = element == "Origin" ? kXYZ : kUVW;
      for (int i = 0; i < 3; ++i) target[i] = XMLIO_getDoubleAttribute(cs.items[k], names[i]);
    }
  }

  SceneXmlNodes pv(node, "ParameterValue");
  for (int k = 0; k < pv.count; ++k) {
    const XMLIO_Node* n = pv.items[k];
    ParameterValue v;
    v.Name = Str(n, "Name");
    v.FixedValue = XMLIO_getDoubleAttribute(n, "FixedValue");
    v.MeasureName = Str(n, "MeasureName");
    // Any text other than "variable", a missing one included, reads as a fixed value.
    v.Type = Str(n, "Type") == "variable" ? ParameterValue::kVariable : ParameterValue::kFixed;
    if (XMLIO_attributeExists(n, "ReferenceObject")) v.ReferenceObject = Str(n, "ReferenceObject");
    v.Component = XMLIO_attributeExists(n, "Component") ? XMLIO_getIntAttribute(n, "Component") : 0;
    // If a name occurs twice in one object, the later element replaces the earlier.
    p.parameters[v.Name] = v;
  }

  // Kinds 0 to 7 need only their parameters. A user-defined object also gets the name of its
  // source geometry and the stored frame.
  if (p.GeoType >= 0 && p.GeoType <= 7) return TG_Create(p);
  if (p.GeoType == TG_USER_DEFINED) {
    Node ud(XMLIO_getNode(node, "UserDefGeoObject"));
    return TG_CreateUserDefined(p, Str(ud.get(), "Name"), frame);
  }
  throw "Invalid PSD-File";
}

// ---- Opening and saving ----------------------------------------------------

int Error(const char* window, long number, const std::string& p1 = std::string()) {
  // Number 23 is reported without a module name, the others under kModule. The number is returned
  // so that callers can report and leave in one statement.
  KV_MessageModule(window, number == 23 ? nullptr : kModule, KV_SEV_ERROR, KV_MB_OK, number,
                   nullptr, MSG_PAR_STRING, p1.c_str(), MSG_PAR_END);
  return static_cast<int>(number);
}

// The wait cursor for the length of one call.
struct Busy {
  // Being tied to the object's lifetime, the cursor is reset on early returns and exceptions too.
  Busy() { KV_SetGUIWaitCursor(1); }
  ~Busy() { KV_SetGUIWaitCursor(0); }
};

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The objects a SAT load brought into the store, with their display.
struct Loaded {
  // The lists are filled by KGS_LoadFromFile and freed by the destructor. That frees only the
  // lists: the geometry itself stays in the store unless remove is called, which is what a
  // successful opening relies on.
  tGeoIDList objects{0, nullptr, nullptr, nullptr};
  tIDList groups{0, nullptr};
  bool any = false;
  ~Loaded() {
    MemFreeF2(&objects.types, nullptr, 0);
    MemFreeF2(&objects.localIDs, nullptr, 0);
    MemFreeF2(&objects.globalIDs, nullptr, 0);
    MemFreeF2(&groups.ids, nullptr, 0);
  }
  void load(const std::string& sat) {
    // After a failed load the flag stays false and remove does nothing.
    if (KGS_LoadFromFile(sat.c_str(), &objects, &groups, nullptr) != 0) return;
    any = true;
    KV_AddObjectsToEnvironment(&objects, &groups);
  }
  // Everything the load made leaves the store again.
  void remove() {
    if (!any) return;
    std::vector<std::string> names;
    // All names are gathered before the first deletion, so every lookup runs while the loaded
    // objects are still there. The name is released even when it is empty or the lookup fails.
    auto collect = [&](long id) {
      char* name = nullptr;
      if (KGS_GetName(static_cast<unsigned long>(id), &name) == 0 && name && *name)
        names.push_back(name);
      StrFreeF2(&name, __FILE__, __LINE__);
    };
    for (int k = 0; k < groups.count; ++k) collect(groups.ids[k]);
    for (long k = 0; k < objects.count; ++k) collect(objects.globalIDs[k]);
    for (const std::string& n : names) KV_UtilDeleteGeoObject(n.c_str());
    any = false;
  }
};

}  // namespace

void PSF_SetTableSource(PSF_TableSource source) { g_tables = source; }
void PSF_SetOpenedHook(PSF_OpenedHook hook) { g_opened = hook; }

int PSF_WriteDocument(const std::string& path, const ParametricScene& scene,
                      const CurrentMeasures& measures, const MeasureDefinitions& definitions) {
  // Returns 24 when the file cannot be opened, written or closed, and 0 otherwise. After a write
  // error the incomplete file is left in place.
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return 24;
  Writer w{f};
  w.line(0, "<KORVELModelNode>");
  w.blank();
  w.line(0, "<VersionInfoNode PATCHLVL=\"0\" REVISION=\"0\" VERSION=\"0\" />");
  w.blank();
  w.line(0, "<ParametricScene>");
  w.blank();
  WriteHeader(&w);
  w.line(2, "<CurrentMeasures>");
  for (const auto& [name, value] : measures)
    w.line(4, Leaf("CurrentMeasure", {Attr("Name", name), Attr("Value", Num(value))}, false));
  w.line(2, "</CurrentMeasures>");
  w.blank();
  w.line(2, "<ParametricalObjects>");
  for (const auto& o : scene.objects()) WriteObject(&w, *o);
  w.line(2, "</ParametricalObjects>");
  w.blank();
  w.line(2, "<MeasureDefinitions>");
  std::map<std::string, const MeasureDefinition*> byName;
  // Sorts the definitions by name. emplace does not replace an entry, so of two definitions with
  // the same name the first is written. The map points into definitions, which must not change
  // until the loop below is done.
  for (const MeasureDefinition& d : definitions) byName.emplace(d.Name, &d);
  for (const auto& [name, d] : byName)
    w.line(4, Leaf("MeasureDefinition",
                   {Attr("Name", d->Name), Attr("Definition", d->Definition),
                    Attr("Unit", PV_UnitFileText(d->Unit)), Attr("LowerLimit", Num(d->LowerLimit)),
                    Attr("UpperLimit", Num(d->UpperLimit)), Attr("Remark", d->Remark)},
                   false));
  w.line(2, "</MeasureDefinitions>");
  w.blank();
  w.line(0, "</ParametricScene>");
  w.blank();
  w.line(0, "</KORVELModelNode>");
  // Buffered text may fail to reach the disk only now, so the result of closing counts too. It is
  // a separate statement so that the file is closed even when ok is already false.
  const bool closed = std::fclose(f) == 0;
  return w.ok && closed ? 0 : 24;
}

void PSF_ReadDocument(const std::string& path, ParametricScene* scene, CurrentMeasures* measures) {
  // The results are emptied before the file is opened, and an exception leaves them empty or half
  // filled. Callers should pass scratch objects, as ParamSceneOpenFile does, and take them over
  // only on success.
  scene->clear();
  scene->measureDefinitions().clear();
  measures->clear();
  // Declared before top so that it is destroyed after it: the nodes go first, then the file is
  // closed. This also holds when ReadObject throws.
  struct Close {
    const std::string& path;
    ~Close() { XMLIO_closeFile(path.c_str()); }
  } close{path};
  Node top(XMLIO_openFile(path.c_str(), 1));
  {
    Node current(XMLIO_getNode(top.get(), "CurrentMeasures"));
    SceneXmlNodes list(current.get(), "CurrentMeasure");
    for (int k = 0; k < list.count; ++k)
      (*measures)[Str(list.items[k], "Name")] = XMLIO_getDoubleAttribute(list.items[k], "Value");
  }
  {
    Node objects(XMLIO_getNode(top.get(), "ParametricalObjects"));
    SceneXmlNodes list(objects.get(), "TemplateGeometry");
    for (int k = 0; k < list.count; ++k) scene->addObject(ReadObject(list.items[k]));
  }
  {
    Node defs(XMLIO_getNode(top.get(), "MeasureDefinitions"));
    SceneXmlNodes list(defs.get(), "MeasureDefinition");
    for (int k = 0; k < list.count; ++k) {
      const XMLIO_Node* n = list.items[k];
      MeasureDefinition d(Str(n, "Name"));
      d.Definition = Str(n, "Definition");
      d.Remark = Str(n, "Remark");
      d.LowerLimit = XMLIO_getDoubleAttribute(n, "LowerLimit");
      d.UpperLimit = XMLIO_getDoubleAttribute(n, "UpperLimit");
      const std::string unit = Str(n, "Unit");
      // Degrees are accepted in two spellings, as the text deg or as the single byte B0. Empty
      // brackets mean no unit, and any other text, a missing one included, means millimetres.
      d.Unit = unit == "[deg]" || unit == "[\xB0]" ? MeasureDefinition::kDegrees
               : unit == "[]"                      ? MeasureDefinition::kNoUnit
                                                   : MeasureDefinition::kMillimetres;
      scene->measureDefinitions().push_back(d);
    }
  }
  // The relations read the measures through the program's map; they run
  // against the values just read.
  CurrentMeasures saved;
  // The program's measures are set aside and put back on both ways out, so reading a document,
  // even as a test, does not change them. A new exit from this stretch must restore them as well.
  saved.swap(PV_CurrentMeasures());
  PV_CurrentMeasures() = *measures;
  try {
    scene->updateRelations();
  } catch (...) {
    PV_CurrentMeasures().swap(saved);
    throw;
  }
  PV_CurrentMeasures().swap(saved);
}

extern "C" {

int ParamSceneSaveFile(const char* chosen) {
  if (!chosen) return 23;
  std::string path(chosen);
  if (path.size() > 256) path.resize(256);
  // The length test comes first because size() - 4 would wrap round for a shorter name. The
  // comparison is case-sensitive: plan becomes plan.psd, and plan.PSD becomes plan.PSD.psd. The
  // suffix is added before the existence test, so the question concerns the file that will be
  // written.
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".psd") != 0) path += ".psd";
  if (Exists(path)) {
    int answer = 0;
    KV_Message(kFileWindow, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, path.c_str(),
               MSG_PAR_END);
    // Declining to overwrite is no error, so it returns 0 like a finished save.
    if (answer == KV_ANS_NO) return 0;
  }
  // Starts after the question, so the user answers it without the wait cursor.
  Busy busy;
  PrivateTempDir dir("psd");
  const std::string xml = dir.newFile("scene");
  const std::string sat = dir.newFile("copies");
  if (xml.empty() || sat.empty()) return Error(kSceneWindow, 23, "FlnTmpName");

  // The hook works on copies: what it changes goes into the file, not into the program's measures
  // or the scene's definitions.
  CurrentMeasures measures = PV_CurrentMeasures();
  MeasureDefinitions definitions = PS_Scene().measureDefinitions();
  if (g_tables) g_tables(&measures, &definitions);
  if (PSF_WriteDocument(xml, PS_Scene(), measures, definitions) != 0)
    return Error(kFileWindow, 24, path);

  // The copies of the user-defined objects, each once.
  tIDList ids{0, nullptr};
  std::set<long> seen;
  std::vector<long> copies;
  // Objects may share one copy, and id 0 stands for no copy. The ids 7, 0, 7, 9 give the list 7,
  // 9.
  for (const auto& o : PS_Scene().objects())
    if (const auto* u = dynamic_cast<const TG_UserDefined*>(o.get()))
      if (u->copyId != 0 && seen.insert(u->copyId).second) copies.push_back(u->copyId);
  bool withSat = false;
  if (!copies.empty()) {
    ids.count = static_cast<int>(copies.size());
    // The list borrows the vector's memory, so it must not be freed as a list, and copies must not
    // grow while it is in use.
    ids.ids = copies.data();
    long version[2] = {-1, -1};
    GetSaveSATVersion(1, version);
    withSat = KGS_SaveObjectsToFile(sat.c_str(), &ids, version[0], version[1]) == 0;
  }
  const std::string xmlName = std::filesystem::path(xml).filename().string();
  const std::string satName = std::filesystem::path(sat).filename().string();
  // The names are relative to the directory passed along. The document must come first, because
  // ParamSceneOpenFile takes the first file as the XML and the second as the SAT file.
  const char* names[2] = {xmlName.c_str(), satName.c_str()};
  if (WriteArchiveFile(path.c_str(), dir.path().c_str(), withSat ? 2 : 1, names,
                       kParamSceneArchiveType) != 0)
    Error(kSceneWindow, 24, path);
  return 0;
}

int ParamSceneOpenFile(const char* chosen) {
  const std::string path = chosen ? chosen : "";
  // A null or empty name is reported like a file that does not exist.
  if (path.empty() || !Exists(path)) return Error(kFileWindow, 13, path);
  Busy busy;
  PrivateTempDir dir("psd");
  if (dir.path().empty()) return Error(kSceneWindow, 23, "FileCreateDir");

  // The chosen file itself is the default document, so a bare XML file that is not in an archive
  // can be opened too.
  std::string document = path, sat;
  ArchiveInfo info{};
  const int unpacked = UnpackArchiveFile(path.c_str(), dir.path().c_str(), nullptr, &info);
  if (unpacked == 0 && info.archiveType &&
      std::strcmp(info.archiveType, kParamSceneArchiveType) == 0) {
    if (info.nrFiles < 1 || !info.extracted[0]) {
      FreeArchiveInfo(&info);
      return Error(kSceneWindow, 10075);
    }
    // The names are copied into strings here because FreeArchiveInfo releases info before they are
    // used.
    document = info.filenames[0];
    if (info.nrFiles == 2 && info.extracted[1]) sat = info.filenames[1];
  }
  FreeArchiveInfo(&info);

  // First the document alone: a damaged one changes nothing.
  {
    // The inner block ends the probe scene before the SAT geometry is loaded, so its objects never
    // exist beside the final ones.
    ParametricScene probe;
    CurrentMeasures measures;
    try {
      PSF_ReadDocument(document, &probe, &measures);
    } catch (...) {
      return Error(kSceneWindow, 10075);
    }
  }
  // Then for real: the old scene (and its copies) go, the copies of the file
  // come in, the document is read against them.
  PS_Scene().clear();
  // Must be loaded before the second read, in which user-defined objects look for their source by
  // name.
  Loaded loaded;
  if (!sat.empty()) loaded.load(sat);
  ParametricScene fresh;
  CurrentMeasures measures;
  try {
    PSF_ReadDocument(document, &fresh, &measures);
  } catch (...) {
    // Takes the geometry just loaded out of the store again, as no scene will own it.
    loaded.remove();
    return Error(kSceneWindow, 10075);
  }
  // Scene and measures are taken over only after the read has succeeded. The hook runs last, so it
  // sees both in their new state.
  PS_Scene().takeContents(&fresh);
  PV_CurrentMeasures() = measures;
  if (g_opened) g_opened();
  return 0;
}

}  // extern "C"
