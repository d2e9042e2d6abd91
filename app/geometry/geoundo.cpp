// Geometry undo records, their application and the modification files.
#include "app/geometry/geoundo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/undoredo.h"
#include "app/geometry/georec.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvgeoutil.h"
#include "base/cm_interface.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/geolabel.h"
#include "geom/kgs.h"
#include "graphic/kdsenviron.h"

namespace {

constexpr int kOk = 0;
constexpr int kFile = 1;
constexpr int kBadKind = 2;
constexpr int kNoMemory = 8;
constexpr int kLookup = 23;
constexpr int kDisplayRemoval = 29;
constexpr int kEnvironment = 54;
constexpr int kUnreadable = 56;
constexpr int kUnnamedReference = 170;
// The analyses and workspaces that follow a change of geometry.
constexpr int kAnalysisGeometry = 16;

std::string NameOf(unsigned long id) {
  char* name = nullptr;
  KGS_GetName(id, &name);
  std::string out = name ? name : "";
  StrFreeF2(&name, __FILE__, __LINE__);
  return out;
}

// The object of the name: its identifier and type, or false.
bool Find(const std::string& name, unsigned long* id, long* type) {
  unsigned long local = 0;
  long notFound = 1;
  *id = 0;
  *type = 0;
  if (name.empty() || KGS_GetTypeAndIdsByName(name.c_str(), &local, type, id, &notFound) != 0 ||
      notFound)
    return false;
  return true;
}

void SetString(char** field, const std::string& text) {
  StrFreeF2(field, __FILE__, __LINE__);
  *field = StrNewF2(text.c_str(), __FILE__, __LINE__);
}

// One recorded object.
struct Entry {
  long type = 0;
  std::string name;  // created objects
  kvs_geometry_object object{};
  ColorMaterial* material = nullptr;
  long layer = 0;
  bool hasParent = false;
  std::string parent;
  double labelPosition[3] = {0, 0, 0};
  int32_t labelVisibility = 0;
  uint32_t labelFontSize = 0;
  bool hasLabelText = false;
  std::string labelText;
  unsigned long newLocal = 0;  // a deleted object's identifier once created again
  // The iso-lines its display drew (an envelope drawn by its edges alone
  // comes back so); kept in memory only, the modification file has no
  // field for them.
  bool hasIsoLines = false;
  int32_t isoLines[2] = {0, 0};

  Entry() = default;
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  ~Entry() {
    DestroyGeoObjCont(&object);
    if (material) CM_Destroy(&material);
  }
};

struct Record {
  int state = 0;
  int kind = 0;
  int envGraph = 0;
  const char* title = nullptr;
  int registerInverse = 1;
  // The environment's state (its status's number) when the record was
  // opened: taking the step back brings it back, saved or not as it was.
  long before = -1;
  std::vector<std::unique_ptr<Entry>> entries;
};

Record* g_open = nullptr;
tGeoUndoModFileTarget g_target = nullptr;

// Titles outlive every record: the undo stack keeps the pointer it is given.
const char* Intern(const char* title) {
  static std::set<std::string> titles;
  if (!title) return nullptr;
  return titles.insert(title).first->c_str();
}

void Release(Record* r) { delete r; }
void ReleaseData(void** data) {
  if (!data) return;
  Release(static_cast<Record*>(*data));
  *data = nullptr;
}

int EnvironmentGraph(int* graph) { return KV_GraphAdminGetEnvironmentGraphID(1, graph); }

// The display object of the object in the environment graph; 0 for none.
int DisplayOf(int envGraph, long type, unsigned long id) {
  int graph = 0;
  if (id > static_cast<unsigned long>(INT32_MAX)) return 0;
  if (KV_GraphAdminGetEnvObjGraphID(envGraph, static_cast<int>(type), static_cast<int>(id),
                                    &graph) != 0)
    return 0;
  return graph;
}

int Open(int kind, Record** out) {
  *out = nullptr;
  if (kind < KV_GEOUNDO_CREATED || kind > KV_GEOUNDO_DELETED) return kBadKind;
  int graph = 0;
  if (kind != KV_GEOUNDO_CREATED)
    if (const int rc = EnvironmentGraph(&graph)) return rc;
  auto* r = new (std::nothrow) Record;
  if (!r) return kNoMemory;
  r->kind = kind;
  r->envGraph = graph;
  r->before = KV_GeoStatVersion();
  *out = r;
  return kOk;
}

// The names of the objects a curve on surface or a face refers to.
bool NameReferences(kvs_geometry_object* o) {
  auto name = [](kvs_geometry_object_ref* ref) {
    const std::string n =
        ref->objGlobalID > 0 ? NameOf(static_cast<unsigned long>(ref->objGlobalID)) : std::string();
    if (n.empty()) return false;
    SetString(&ref->objName, n);
    return true;
  };
  if (o->type == GT_CONS) return name(&o->data.cons.actualSurface);
  if (o->type == GT_FACE) {
    tFace& f = o->data.face;
    if (!name(&f.actualSurface)) return false;
    for (int i = 0; i < f.numOfBoundaries && f.boundaries; ++i)
      for (int j = 0; j < f.boundaries[i].numOfCurveOnSurface; ++j)
        if (!name(&f.boundaries[i].curveOnSurfaceParts[j].curveOnSurfaceId)) return false;
  }
  return true;
}

// Points the references of a curve on surface or a face at the objects
// that bear their names now; false when one is missing.
bool ResolveReferences(kvs_geometry_object* o) {
  auto resolve = [](kvs_geometry_object_ref* ref) {
    unsigned long id = 0;
    long type = 0;
    if (!ref->objName || !Find(ref->objName, &id, &type)) return false;
    ref->objGlobalID = static_cast<long>(id);
    ref->objLocalID = static_cast<int>(id);
    ref->typeOfObj = static_cast<int>(type);
    return true;
  };
  if (o->type == GT_CONS) return resolve(&o->data.cons.actualSurface);
  if (o->type == GT_FACE) {
    tFace& f = o->data.face;
    if (!resolve(&f.actualSurface)) return false;
    for (int i = 0; i < f.numOfBoundaries && f.boundaries; ++i)
      for (int j = 0; j < f.boundaries[i].numOfCurveOnSurface; ++j)
        if (!resolve(&f.boundaries[i].curveOnSurfaceParts[j].curveOnSurfaceId)) return false;
  }
  return true;
}

// Records the object in the record (the steps of the Add functions).
int Add(Record* r, unsigned long id) {
  long type = 0;
  unsigned long local = 0;
  if (KGS_GetLocalIndex(id, &type, &local) != 0 || type == 0) return r->state = kUnreadable;
  auto e = std::make_unique<Entry>();
  e->type = type;
  if (r->kind == KV_GEOUNDO_CREATED) {
    e->name = NameOf(id);
    if (e->name.empty()) return r->state = kUnreadable;
  } else {
    if (type == GT_GROUP) {
      e->object.type = GT_GROUP;
      e->object.name = StrNewF2(NameOf(id).c_str(), __FILE__, __LINE__);
    } else {
      if (KGS_GetData(type, local, &e->object) != 0) return r->state = kUnreadable;
      if (!NameReferences(&e->object)) return r->state = kUnnamedReference;
    }
    if (!e->object.name || !*e->object.name) return r->state = kUnreadable;
    const ColorMaterial* material = nullptr;
    if (KGS_GetColorMaterial(type, local, &material) == 0 && material)
      CM_CreateFromCM(material, &e->material);
    // Iso-lines other than the environment's default for the kind.
    int32_t byDefault[2] = {-1, -1};
    if (type != GT_GROUP && r->envGraph != 0 &&
        KDS_Environ_GetDefNumOfIsoLines(static_cast<int32_t>(type), &byDefault[0], &byDefault[1]) ==
            0 &&
        byDefault[0] >= 0)
      if (const int graph = DisplayOf(r->envGraph, type, local))
        if (KDS_EnvironObjRec* shown = KV_DisplayEnvObjectRecord(graph))
          e->hasIsoLines =
              KDS_EnvironObj_GetNumOfIsoLines(shown, &e->isoLines[0], &e->isoLines[1]) == 0 &&
              e->isoLines[0] >= 0 && e->isoLines[1] >= 0 &&
              (e->isoLines[0] != byDefault[0] || e->isoLines[1] != byDefault[1]);
    long layerType = 0;
    if (KGS_GetTypeAndLayer(id, &layerType, &e->layer) != 0 || layerType == 0)
      return r->state = kUnreadable;
    unsigned long father = 0, root = 0;
    char* fatherName = nullptr;
    char* rootName = nullptr;
    long top = 1;
    if (KGS_GetFatherAndRoot(id, &father, &fatherName, &root, &rootName, &top) == 0 && !top &&
        fatherName) {
      e->hasParent = true;
      e->parent = fatherName;
    }
    StrFreeF2(&fatherName, __FILE__, __LINE__);
    StrFreeF2(&rootName, __FILE__, __LINE__);
    tGeoLabel label = GetLabel(id);
    for (int k = 0; k < 3; ++k) e->labelPosition[k] = label.position[k];
    e->labelVisibility = label.visibility;
    e->labelFontSize = label.fontSize;
    if (label.text && *label.text) {
      e->hasLabelText = true;
      e->labelText = label.text;
    }
    StrFreeF2(&label.text, __FILE__, __LINE__);
  }
  r->entries.push_back(std::move(e));
  return kOk;
}

int AddGroup(Record* r, unsigned long id) {
  long type = 0, layer = 0;
  if (KGS_GetTypeAndLayer(id, &type, &layer) != 0 || type != GT_GROUP)
    return r->state = kUnreadable;
  if (const int rc = Add(r, id)) return rc;
  tIDList members{0, nullptr};
  if (KGS_GetObjListOfGroup(id, KGS_SELECT_ALL, KGS_MATCH_EQUAL, 0, KGS_MATCH_EQUAL, 0,
                            KGS_MEMBERS_DIRECT, &members) != 0) {
    MemFreeF2(&members.ids, __FILE__, __LINE__);
    return r->state = kUnreadable;
  }
  int rc = kOk;
  for (int k = 0; k < members.count && rc == kOk; ++k) {
    const auto member = static_cast<unsigned long>(members.ids[k]);
    long memberType = 0, memberLayer = 0;
    KGS_GetTypeAndLayer(member, &memberType, &memberLayer);
    rc = memberType == GT_GROUP ? AddGroup(r, member) : Add(r, member);
  }
  MemFreeF2(&members.ids, __FILE__, __LINE__);
  return rc;
}

void Refresh() {
  KV_UpdateAnalysis(kAnalysisGeometry);
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
}

// Closes or discards the module's open record (the opposite one built by
// applying), as the applied record says.
void FinishOpposite(const Record* applied) {
  if (!g_open) return;
  if (applied->registerInverse) {
    if (KV_GeoUndoSetUndo(applied->title) != kOk) KV_GeoUndoCancelUndo();
  } else {
    KV_GeoUndoCancelUndo();
  }
}

// Undo of a creation: the named objects go again.
int ApplyCreated(Record* r) {
  int envGraph = 0;
  if (EnvironmentGraph(&envGraph) != 0 || KV_GeoUndoInit(KV_GEOUNDO_DELETED) != kOk) return kLookup;
  // (The opposite record, opened above, holds the present state.)
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  int rc = kOk;
  for (auto it = r->entries.rbegin(); it != r->entries.rend(); ++it) {
    unsigned long id = 0;
    long type = 0;
    if (!Find((*it)->name, &id, &type)) continue;
    KV_GeoUndoAddObjectByGlobInd(id);
    if (const int graph = DisplayOf(envGraph, type, id)) {
      if (KV_GraphAdminDeleteEnvObject(envGraph, static_cast<int>(type), graph) != 0) {
        rc = kDisplayRemoval;
        break;
      }
      KV_DisplayEnvObjectDelete(graph);
    }
    KGS_DeleteByName((*it)->name.c_str());
  }
  Refresh();
  FinishOpposite(r);
  return rc;
}

// Moves the object into the group of the name (none: out of its group).
void Regroup(unsigned long id, const Entry& e) {
  unsigned long fatherLocal = 0, father = 0;
  char* fatherName = nullptr;
  KGS_GetFather(id, &fatherLocal, &father, &fatherName);
  const std::string present = fatherName ? fatherName : "";
  StrFreeF2(&fatherName, __FILE__, __LINE__);
  if (!e.hasParent) {
    if (father) KGS_MoveGeoObjectFromGroup(id);
    return;
  }
  if (father && present == e.parent) return;
  unsigned long group = 0;
  long type = 0;
  if (!Find(e.parent, &group, &type) || type != GT_GROUP) return;
  if (father) KGS_MoveGeoObjectFromGroup(id);
  KGS_AddToGroup(id, group);
}

void PutLabel(unsigned long id, const Entry& e) {
  tGeoLabel label{};
  label.text = const_cast<char*>(e.labelText.c_str());
  for (int k = 0; k < 3; ++k) label.position[k] = e.labelPosition[k];
  label.visibility = e.labelVisibility;
  label.fontSize = e.labelFontSize;
  SetLabel(id, label);
}

// Undo of a change: the recorded state comes back.
int ApplyModified(Record* r) {
  int envGraph = 0;
  if (EnvironmentGraph(&envGraph) != 0 || KV_GeoUndoInit(KV_GEOUNDO_MODIFIED) != kOk)
    return kLookup;
  // (The opposite record, opened above, holds the present state.)
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  for (auto it = r->entries.rbegin(); it != r->entries.rend(); ++it) {
    Entry& e = **it;
    if (!ResolveReferences(&e.object)) continue;
    unsigned long id = 0;
    long type = 0;
    if (!e.object.name || !Find(e.object.name, &id, &type)) continue;
    KV_GeoUndoAddObjectByGlobInd(id);
    if (type != GT_GROUP) {
      if (KGS_SetData(id, &e.object) != 0) continue;
      if (e.material) KGS_SetColorMaterial(type, id, e.material);
    }
    long oldType = 0, oldLayer = 0;
    KGS_GetTypeAndLayer(id, &oldType, &oldLayer);
    KGS_SetLayer(id, e.layer);
    Regroup(id, e);
    if (const int graph = DisplayOf(envGraph, type, id)) {
      PutLabel(id, e);
      if (KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(graph)) {
        if (e.material) KDS_EnvironObj_SetColorMaterial(object, e.material);
        KDS_EnvironObj_Update(object);
        if (oldLayer != e.layer) KDS_EnvironObj_UpdateLayer(object);
      }
    }
  }
  Refresh();
  FinishOpposite(r);
  return kOk;
}

// Undo of a deletion: the objects are created again.
int ApplyDeleted(Record* r) {
  int envGraph = 0;
  if (EnvironmentGraph(&envGraph) != 0 || KV_GeoUndoInit(KV_GEOUNDO_CREATED) != kOk) return kLookup;
  // (The opposite record, opened above, holds the present state.)
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  std::vector<long> types, locals, groups;
  std::vector<Entry*> made;
  for (auto it = r->entries.rbegin(); it != r->entries.rend(); ++it) {
    Entry& e = **it;
    e.newLocal = 0;
    if (!ResolveReferences(&e.object)) continue;
    long changed = 0;
    unsigned long local = 0, global = 0;
    char* name = nullptr;
    if (KGS_Create(e.object.type, e.layer, e.object.name, &changed, &local, &global, &name) != 0 ||
        !name) {
      StrFreeF2(&name, __FILE__, __LINE__);
      continue;
    }
    if (e.object.type == GT_GROUP) {
      groups.push_back(static_cast<long>(global));
    } else {
      if (KGS_SetData(global, &e.object) != 0) {
        // An object without its data would be an empty shell: it goes again.
        KGS_DeleteByName(name);
        StrFreeF2(&name, __FILE__, __LINE__);
        continue;
      }
      if (e.material) KGS_SetColorMaterial(e.object.type, local, e.material);
      types.push_back(e.object.type);
      locals.push_back(static_cast<long>(local));
    }
    StrFreeF2(&name, __FILE__, __LINE__);
    PutLabel(global, e);
    e.newLocal = local;
    made.push_back(&e);
  }
  // Parents in recorded order: members were recorded before their groups,
  // so each group holds its members before it joins its own parent.
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    Entry& e = **it;
    if (!e.hasParent) continue;
    unsigned long group = 0;
    long type = 0;
    if (!Find(e.parent, &group, &type) || type != GT_GROUP) continue;
    KGS_AddToGroup(e.newLocal, group);
    if (const int graph = DisplayOf(envGraph, GT_GROUP, group))
      if (KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(graph))
        KDS_EnvironObj_Update(object);
  }
  const tGeoIDList typed{static_cast<long>(types.size()), types.data(), locals.data(), nullptr};
  const tIDList global{static_cast<int>(groups.size()), groups.data()};
  const int added = KV_AddObjectsToEnvironment(&typed, &global);
  for (Entry* e : made) {
    if (e->material || e->hasIsoLines)
      if (const int graph = DisplayOf(envGraph, e->object.type, e->newLocal))
        if (KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(graph)) {
          if (e->material) KDS_EnvironObj_SetColorMaterial(object, e->material);
          if (e->hasIsoLines)
            KDS_EnvironObj_SetNumOfIsoLines(object, e->isoLines[0], e->isoLines[1]);
        }
    KV_GeoUndoAddObjectByLocInd(e->object.type, e->newLocal);
  }
  Refresh();
  FinishOpposite(r);
  return added == 0 ? kOk : kEnvironment;
}

int Apply(Record* r) {
  int rc = kOk;
  switch (r->kind) {
    case KV_GEOUNDO_CREATED:
      rc = ApplyCreated(r);
      break;
    case KV_GEOUNDO_MODIFIED:
      rc = ApplyModified(r);
      break;
    default:
      rc = ApplyDeleted(r);
      break;
  }
  // Taken back whole, the environment is as it was before the step: saved
  // if it was saved then (and not saved since), else changed.
  if (rc == kOk && r->before >= 0) KV_RestoreGeoStatVersion(r->before);
  return rc;
}

// The undo stack's apply function: the stack releases the record after it.
int ApplyStep(void* data) {
  // An open record of the caller's would be lost to the opposite one.
  KV_GeoUndoCancelUndo();
  return Apply(static_cast<Record*>(data));
}

// ---------------------------------------------------------------- files

class Writer {
 public:
  explicit Writer(FILE* f) : f_(f) {}
  void I32(long v) {
    const auto u = static_cast<uint32_t>(static_cast<int32_t>(v));
    unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    Bytes(b, 4);
  }
  void F64(double v) {
    uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    unsigned char b[8];
    for (int k = 0; k < 8; ++k) b[k] = static_cast<unsigned char>(u >> (8 * k));
    Bytes(b, 8);
  }
  void Bytes(const void* p, std::size_t n) {
    if (n && std::fwrite(p, 1, n, f_) != n) ok = false;
  }
  // A name with its zero byte behind its length (0: none).
  void Name(bool present, const std::string& s) {
    if (!present) {
      I32(0);
      return;
    }
    I32(static_cast<long>(s.size() + 1));
    Bytes(s.c_str(), s.size() + 1);
  }
  bool ok = true;

 private:
  FILE* f_;
};

int WriteRecord(const Record& r, FILE* f) {
  Writer w(f);
  w.I32(r.kind);
  w.I32(static_cast<long>(r.entries.size()));
  for (const auto& e : r.entries) {
    if (r.kind == KV_GEOUNDO_CREATED) {
      w.I32(e->type);
      w.Name(true, e->name);
      continue;
    }
    if (KV_GeoObjWrite(&e->object, f) != 0 || KV_GeoColWrite(e->material, f) != 0) return kFile;
    w.I32(e->layer);
    w.Name(e->hasParent, e->parent);
    const unsigned char unused[8] = {};
    w.Bytes(unused, sizeof unused);
    for (double v : e->labelPosition) w.F64(v);
    w.I32(e->labelVisibility);
    w.I32(static_cast<long>(e->labelFontSize));
    w.Name(e->hasLabelText, e->labelText);
  }
  return w.ok ? kOk : kFile;
}

// Writes the record to the path through a temporary file beside it.
int WriteFile(const Record& r, const std::string& path) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(&temporary[0]);
  if (fd < 0) return kFile;
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    unlink(temporary.c_str());
    return kFile;
  }
  int rc = WriteRecord(r, f);
  if (std::fclose(f) != 0) rc = kFile;
  if (rc == kOk && std::rename(temporary.c_str(), path.c_str()) != 0) rc = kFile;
  if (rc != kOk) unlink(temporary.c_str());
  return rc;
}

// The record that replays the closed one, written where the autosave says.
int WriteModFile(const Record& closed) {
  if (!g_target) return kOk;
  char path[4096] = {};
  if (!g_target(path, static_cast<int>(sizeof path)) || !path[0]) return kOk;
  Record replay;
  switch (closed.kind) {
    case KV_GEOUNDO_CREATED:
      replay.kind = KV_GEOUNDO_DELETED;
      break;
    case KV_GEOUNDO_MODIFIED:
      replay.kind = KV_GEOUNDO_MODIFIED;
      break;
    default:
      replay.kind = KV_GEOUNDO_CREATED;
      break;
  }
  for (auto it = closed.entries.rbegin(); it != closed.entries.rend(); ++it) {
    const Entry& e = **it;
    if (closed.kind == KV_GEOUNDO_DELETED) {
      auto c = std::make_unique<Entry>();
      c->type = e.object.type;
      c->name = e.object.name ? e.object.name : "";
      replay.entries.push_back(std::move(c));
      continue;
    }
    unsigned long id = 0;
    long type = 0;
    if (!Find(closed.kind == KV_GEOUNDO_CREATED ? e.name
                                                : std::string(e.object.name ? e.object.name : ""),
              &id, &type))
      return kLookup;
    if (const int rc = Add(&replay, id)) return rc;
  }
  return WriteFile(replay, path);
}

// Checked little-endian reading of a modification file.
class Reader {
 public:
  explicit Reader(FILE* f) : f_(f) {}
  bool I32(int32_t* v) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, f_) != 4) return false;
    *v =
        static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                             static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  bool F64(double* v) {
    unsigned char b[8];
    if (std::fread(b, 1, 8, f_) != 8) return false;
    uint64_t u = 0;
    for (int k = 7; k >= 0; --k) u = u << 8 | b[k];
    std::memcpy(v, &u, 8);
    return true;
  }
  // A name behind its length with zero byte; false for a length the file
  // cannot hold.
  bool Name(bool* present, std::string* s) {
    int32_t n = 0;
    if (!I32(&n) || n < 0 || n > Left()) return false;
    *present = n > 0;
    s->assign(static_cast<std::size_t>(n), '\0');
    if (n > 0 && std::fread(&(*s)[0], 1, s->size(), f_) != s->size()) return false;
    if (n > 0) s->resize(std::strlen(s->c_str()));
    return true;
  }
  long Left() {
    const long at = std::ftell(f_);
    if (at < 0 || std::fseek(f_, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(f_);
    std::fseek(f_, at, SEEK_SET);
    return end - at;
  }

 private:
  FILE* f_;
};

bool ReadEntry(Reader& in, FILE* f, int kind, Entry* e) {
  if (kind == KV_GEOUNDO_CREATED) {
    int32_t type = 0;
    bool present = false;
    return in.I32(&type) && (e->type = type, in.Name(&present, &e->name)) && present;
  }
  if (KV_GeoObjRead(&e->object, f) != 0) return false;
  e->type = e->object.type;
  if (KV_GeoColRead(&e->material, f) != 0) return false;
  int32_t layer = 0, visibility = 0, font = 0;
  unsigned char unused[8];
  if (!in.I32(&layer) || !in.Name(&e->hasParent, &e->parent) ||
      std::fread(unused, 1, sizeof unused, f) != sizeof unused)
    return false;
  for (double& v : e->labelPosition)
    if (!in.F64(&v)) return false;
  if (!in.I32(&visibility) || !in.I32(&font) || !in.Name(&e->hasLabelText, &e->labelText))
    return false;
  // A layer the display cannot show would leave the object without its
  // display object.
  if (layer > KDS_ENV_LAYER_MAX) return false;
  e->layer = layer;
  e->labelVisibility = visibility;
  e->labelFontSize = static_cast<uint32_t>(font);
  return true;
}

}  // namespace

extern "C" {

int KV_GeoUndoInit(int kind) {
  Record* r = nullptr;
  if (const int rc = Open(kind, &r)) return rc;
  Release(g_open);
  g_open = r;
  return kOk;
}

int KV_GeoUndoAddObjectByGlobInd(unsigned long globalIndex) {
  if (!g_open) return kLookup;
  return Add(g_open, globalIndex);
}

int KV_GeoUndoAddObjectByLocInd(long type, unsigned long localIndex) {
  if (!g_open) return kLookup;
  unsigned long global = 0;
  if (KGS_GetGlobalIndex(type, localIndex, &global) != 0) return g_open->state = kUnreadable;
  return Add(g_open, global);
}

int KV_GeoUndoAddGroupByGlobInd(unsigned long globalIndex) {
  if (!g_open) return kLookup;
  return AddGroup(g_open, globalIndex);
}

int KV_GeoUndoAddGroupByLocInd(long type, unsigned long localIndex) {
  if (!g_open) return kLookup;
  unsigned long global = 0;
  if (KGS_GetGlobalIndex(type, localIndex, &global) != 0) return g_open->state = kUnreadable;
  return AddGroup(g_open, global);
}

int KV_GeoUndoSetUndo(const char* title) {
  Record* r = g_open;
  if (!r) return kLookup;
  if (r->state) return r->state;
  if (r->entries.empty()) {
    Release(r);
    g_open = nullptr;
    return kOk;
  }
  r->title = Intern(title);
  g_open = nullptr;
  if (const int rc = KV_SetUndo(ApplyStep, r, ReleaseData, r->title)) {
    Release(r);
    return rc;
  }
  // The stack owns the record now; the file is what replays it.
  return WriteModFile(*r);
}

int KV_GeoUndoUndoNow(void) {
  Record* r = g_open;
  if (!r) return kLookup;
  if (r->state) return r->state;
  g_open = nullptr;
  if (r->entries.empty()) {
    Release(r);
    return kOk;
  }
  r->registerInverse = 0;
  const int rc = Apply(r);
  Release(r);
  return rc;
}

int KV_GeoUndoCancelUndo(void) {
  if (!g_open) return kLookup;
  Release(g_open);
  g_open = nullptr;
  return kOk;
}

int KV_GeoUndoIsOpen(void) { return g_open ? 1 : 0; }

int KV_AutosaveRestoreMod(const char* path) {
  if (!path) return kFile;
  FILE* f = std::fopen(path, "rb");
  if (!f) return kFile;
  Reader in(f);
  int32_t kind = -1, count = -1;
  if (!in.I32(&kind) || kind < KV_GEOUNDO_CREATED || kind > KV_GEOUNDO_DELETED || !in.I32(&count) ||
      count < 0) {
    std::fclose(f);
    return kFile;
  }
  Record* r = nullptr;
  if (const int rc = Open(kind, &r)) {
    std::fclose(f);
    return rc == kNoMemory ? kNoMemory : kFile;
  }
  r->registerInverse = 0;
  // Every entry takes at least eight bytes: a count beyond that is damage.
  bool ok = static_cast<long>(count) <= in.Left() / 8;
  for (int32_t k = 0; ok && k < count; ++k) {
    auto e = std::make_unique<Entry>();
    ok = ReadEntry(in, f, kind, e.get());
    if (ok) r->entries.push_back(std::move(e));
  }
  // A record that ends before the file does is damaged as well.
  if (ok && in.Left() != 0) ok = false;
  std::fclose(f);
  if (!ok) {
    Release(r);
    return kFile;
  }
  Release(g_open);
  g_open = r;
  KV_GeoUndoUndoNow();
  return kOk;
}

void KV_GeoUndoSetModFileTarget(tGeoUndoModFileTarget target) { g_target = target; }

int KV_GeoUndoModFileName(const char* directory, int number, char* path, int size) {
  if (!directory || !path || size <= 0) return 3;
  const int n =
      std::snprintf(path, static_cast<std::size_t>(size), "%s/geomod.%.3d", directory, number);
  return n < 0 || n >= size ? 3 : 0;
}

}  // extern "C"
