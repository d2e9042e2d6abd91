// The object functions of the geometry interface: life cycle, creation,
// names and types, counting and listing, deletion, colour materials, plain
// group membership, transforms and checks.
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <list>
#include <string>
#include <vector>

#include "base/cm_interface.h"
#include "base/filestat.h"
#include "geom/cad_services.h"
#include "geom/check_entities.h"
#include "geom/gtmp_arch.h"
#include "geom/kgs.h"
#include "geom/kgs_frame.h"

using kgs_frame::Guarded;
using kgs_frame::NewArray;
using kgs_frame::NewString;
using kgs_frame::Store;

namespace {

const char kModule[] = "kgsfunc";

// The reference KGS_Init keeps, and the one colour-material record handed
// out by KGS_GetColorMaterial.
GEOMETRY_MANAGER* g_held = nullptr;
ColorMaterial* g_material = nullptr;

// A name the store may use: not null and not only blanks.
bool UsableName(const char* name) {
  if (name == nullptr) return false;
  for (const char* c = name; *c != '\0'; ++c)
    if (*c != ' ') return true;
  return false;
}

long Unspecified() { return KVSERR_UNSPECIFIED_ERROR; }

// Fills exactly count identifiers (and optionally the objects' layers).
void FillIds(const ID_ptr_list& list, tIDList* ids, tIDList* layers) {
  const long n = static_cast<long>(list.size());
  long* a = NewArray<long>(n, kModule);
  long* b = nullptr;
  try {
    if (layers != nullptr) b = NewArray<long>(n, kModule);
  } catch (...) {
    MemFreeF2(&a, kModule, __LINE__);
    throw;
  }
  long i = 0;
  for (const ID_ptr& p : list) {
    a[i] = static_cast<long>(p->Identifier());
    if (b != nullptr) b[i] = p->Layer();
    ++i;
  }
  ids->count = static_cast<int>(n);
  ids->ids = a;
  if (layers != nullptr) {
    layers->count = static_cast<int>(n);
    layers->ids = b;
  }
}

ID_ptr_list Select(GEOMETRY_MANAGER* gm, long type, long layer) {
  if (type == GT_ALL) return layer == -1 ? gm->ListAll() : gm->ListObjectsOfLayer(layer);
  const int kind = InterfaceCodeToKind(type);
  return layer == -1 ? gm->ListObjects(kind) : gm->ListObjectsOfTypeOfLayer(kind, layer);
}

// The surface's curves follow a transform of a B-spline surface.
void FollowSurface(GEOMETRY_MANAGER* gm, long type, unsigned long id) {
  if (type == GT_BSPLINE_SURFACE) gm->ReCalcAllEdges(id);
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- life cycle

long KGS_Init(void) {
  return Guarded(Unspecified(), [] {
    // Kept until KGS_End, which ends the store whatever references remain.
    g_held = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    return 0L;
  });
}

long KGS_End(void) {
  return Guarded(Unspecified(), [] {
    if (g_material != nullptr) CM_Destroy(&g_material);
    g_material = nullptr;
    deleteGeometryTmpArchiv();
    GEOMETRY_MANAGER::Exemplar("korvel.jou");
    GEOMETRY_MANAGER::Shutdown();
    g_held = nullptr;
    return 0L;
  });
}

// ---------------------------------------------------------------- creation, names, types

long KGS_Create(long type, long layer, const char* name, long* nameChanged,
                unsigned long* localIndex, unsigned long* globalIndex, char** uniqueName) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    const bool usable = UsableName(name);
    const std::string given = usable ? name : "";
    ID* r = gm->CreateObject(static_cast<KORVELTypes>(InterfaceCodeToKind(type)), given,
                             static_cast<int>(layer));
    *nameChanged = usable && r->Name() != given ? 1 : 0;
    *localIndex = *globalIndex = r->Identifier();
    *uniqueName = NewString(r->Name(), kModule);
    return 0L;
  });
}

long KGS_GetName(unsigned long id, char** name) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    *name = NewString(gm->Name(id), kModule);
    return 0L;
  });
}

long KGS_SetName(unsigned long id, const char* name) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    return gm->SetName(id, name != nullptr ? name : "") ? 0L : -1L;
  });
}

long KGS_GetTypeAndIdsByName(const char* name, unsigned long* localIndex, long* type,
                             unsigned long* globalIndex, long* notFound) {
  return Guarded(Unspecified(), [&] {
    *notFound = 1;
    if (name == nullptr) return 0L;
    Store gm;
    const ID* r = gm->Id(std::string(name));
    if (r == nullptr) return 0L;
    *localIndex = *globalIndex = r->Identifier();
    *type = KindToInterfaceCode(r->Type());
    *notFound = 0;
    return 0L;
  });
}

long KGS_GetLocalIndex(unsigned long globalIndex, long* type, unsigned long* localIndex) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    *type = KindToInterfaceCode(gm->Type(globalIndex));
    *localIndex = globalIndex;
    return 0L;
  });
}

long KGS_GetGlobalIndex(long /*type*/, unsigned long localIndex, unsigned long* globalIndex) {
  *globalIndex = localIndex;
  return 0;
}

long KGS_GetTypeAndLayer(unsigned long id, long* type, long* layer) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    *type = KindToInterfaceCode(gm->Type(id));
    *layer = gm->GetLayer(id);
    return 0L;
  });
}

long KGS_SetTransient(unsigned long id, long transient) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    ID* r = gm->Id(id);
    if (r == nullptr) return 1L;
    r->SetTransient(transient != 0);
    return 0L;
  });
}

long KGS_IsTransient(unsigned long id) {
  return Guarded(0L, [&] {
    Store gm;
    const ID* r = gm->Id(id);
    return r != nullptr && r->Transient() ? 1L : 0L;
  });
}

long KGS_SetLayer(unsigned long id, long layer) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    gm->SetLayer(id, static_cast<int>(layer));
    return 0L;
  });
}

// ---------------------------------------------------------------- counting and listing

long KGS_GetNumObjectsOfType(long type, long pair[2]) {
  if (type == GT_ALL) return 1;
  return Guarded(Unspecified(), [&] {
    Store gm;
    pair[0] = 22222;
    pair[1] = gm->SizeOfType(InterfaceCodeToKind(type));
    return 0L;
  });
}

long KGS_GetNumObjectsOfTypeAndLayer(long type, long layer, long* count) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    const int kind = InterfaceCodeToKind(type);
    if (type != GT_ALL && layer != -1)
      *count = gm->SizeOfTypeOfLayer(kind, static_cast<int>(layer));
    else if (type != GT_ALL)
      *count = static_cast<long>(gm->ListObjects(kind).size());
    else if (layer != -1)
      *count = gm->SizeOfLayer(static_cast<int>(layer));
    else
      *count = static_cast<long>(gm->ListAll().size());
    return 0L;
  });
}

long KGS_GetObjectsOfTypeAndLayer(long type, long layer, tGeoIDList* objects, tIDList* layers) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    *objects = tGeoIDList{0, nullptr, nullptr, nullptr};
    *layers = tIDList{0, nullptr};
    const ID_ptr_list list = Select(gm.get(), type, layer);
    const long n = static_cast<long>(list.size());
    if (n == 0) return 0L;
    tGeoIDList out{n, nullptr, nullptr, nullptr};
    try {
      out.types = NewArray<long>(n, kModule);
      out.localIDs = NewArray<long>(n, kModule);
      out.globalIDs = NewArray<long>(n, kModule);
    } catch (...) {
      MemFreeF2(&out.types, kModule, __LINE__);
      MemFreeF2(&out.localIDs, kModule, __LINE__);
      throw;
    }
    tIDList ids{0, nullptr};
    try {
      FillIds(list, &ids, layers);
    } catch (...) {
      MemFreeF2(&out.types, kModule, __LINE__);
      MemFreeF2(&out.localIDs, kModule, __LINE__);
      MemFreeF2(&out.globalIDs, kModule, __LINE__);
      throw;
    }
    long i = 0;
    for (const ID_ptr& p : list) {
      out.types[i] = KindToInterfaceCode(p->Type());
      out.localIDs[i] = out.globalIDs[i] = static_cast<long>(p->Identifier());
      ++i;
    }
    MemFreeF2(&ids.ids, kModule, __LINE__);
    *objects = out;
    return 0L;
  });
}

long KGS_GetLocalIndicesOfType(long type, tIDList* ids) {
  if (type == GT_ALL) return 1;
  return Guarded(Unspecified(), [&] {
    Store gm;
    *ids = tIDList{0, nullptr};
    ID_ptr_list list = gm->ListObjects(InterfaceCodeToKind(type));
    convert_list(list, ids);
    return 0L;
  });
}

long KGS_GetGlobalIndicesOfType(long type, tIDList* ids, tNameList* names) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    *ids = tIDList{0, nullptr};
    *names = tNameList{0, nullptr};
    const ID_ptr_list list =
        type == GT_ALL ? gm->ListAll() : gm->ListObjects(InterfaceCodeToKind(type));
    const long n = static_cast<long>(list.size());
    if (n == 0) return 0L;
    char** texts = NewArray<char*>(n, kModule);
    long i = 0;
    try {
      for (const ID_ptr& p : list) texts[i++] = NewString(p->Name(), kModule);
      FillIds(list, ids, nullptr);
    } catch (...) {
      for (long k = 0; k < i; ++k) StrFreeF2(&texts[k], kModule, __LINE__);
      MemFreeF2(&texts, kModule, __LINE__);
      throw;
    }
    names->count = static_cast<int>(n);
    names->names = texts;
    return 0L;
  });
}

// ---------------------------------------------------------------- deletion

long KGS_DeleteByName(const char* name) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    if (name == nullptr) return 0L;
    if (ID* r = gm->Id(std::string(name))) gm->DeleteObject(r);
    return 0L;
  });
}

long KGS_DeleteAllOfType(long type) {
  if (type == GT_ALL) return 1;
  return Guarded(Unspecified(), [&] {
    Store gm;
    gm->DeleteType(InterfaceCodeToKind(type));
    return 0L;
  });
}

// ---------------------------------------------------------------- colour materials

long KGS_GetColorMaterial(long /*type*/, unsigned long id, const ColorMaterial** material) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    *material = nullptr;
    tKorvelMaterial m{0, 0, 0, 0, 0, 0, 0};
    if (gm->GetKorvelMaterial(id, m) != 0) return 0L;
    if (CMU_ColorKorvelMaterial(&m, &g_material) != 0) return 1L;
    *material = CMU_GetConstCM(g_material);
    return 0L;
  });
}

long KGS_SetColorMaterial(long /*type*/, unsigned long id, const ColorMaterial* material) {
  return Guarded(Unspecified(), [&] {
    tKorvelMaterial m{0, 0, 0, 0, 0, 0, 0};
    if (CM_GetKorvelMaterial(material, &m) != 0) return 1L;
    Store gm;
    gm->SetKorvelMaterial(id, m);
    return 0L;
  });
}

// ---------------------------------------------------------------- groups

long KGS_AddToGroup(unsigned long member, unsigned long group) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    ID* g = gm->Id(group);
    if (g == nullptr || g->Type() != KORVEL_GROUP)
      return static_cast<long>(KVSERR_INVALID_PARAMETER);
    ID* m = gm->Id(member);
    if (m == nullptr) return 0L;
    gm->AddToGroup(g, m);
    return gm->GetGroupID(m) == g ? 0L : static_cast<long>(KVSERR_INVALID_PARAMETER);
  });
}

long KGS_RemoveFromGroup(unsigned long member, unsigned long group) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    gm->RemoveFromGroup(group, member);
    return 0L;
  });
}

long KGS_GetChildren(unsigned long group, tIDList* children) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    *children = tIDList{0, nullptr};
    ID_ptr_list list = gm->ListObjectsOfGroup(group);
    convert_list(list, children);
    return 0L;
  });
}

long KGS_GetNumChildren(unsigned long group, long recursive, long* objects, long* groups) {
  return Guarded(Unspecified(), [&] {
    *objects = 0;
    *groups = 0;
    Store gm;
    gm->CountGroupMembersPerType(group, recursive != 0, objects, groups);
    return 0L;
  });
}

long KGS_GetFather(unsigned long id, unsigned long* fatherLocal, unsigned long* fatherGlobal,
                   char** fatherName) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    const ID* r = gm->Id(id);
    const ID* g = r != nullptr ? gm->GetGroupID(r) : nullptr;
    *fatherLocal = *fatherGlobal = g != nullptr ? g->Identifier() : 0;
    *fatherName = NewString(g != nullptr ? g->Name() : std::string(), kModule);
    return 0L;
  });
}

long KGS_GetFatherAndRoot(unsigned long id, unsigned long* father, char** fatherName,
                          unsigned long* root, char** rootName, long* isTopLevel) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    const ID* r = gm->Id(id);
    const ID* g = r != nullptr ? gm->GetGroupID(r) : nullptr;
    if (g == nullptr) {
      *isTopLevel = 1;
      *fatherName = nullptr;
      *rootName = nullptr;
      return 0L;
    }
    const ID* top = gm->GetRootID(r);
    if (top == nullptr) top = g;
    char* fn = NewString(g->Name(), kModule);
    try {
      *rootName = NewString(top->Name(), kModule);
    } catch (...) {
      StrFreeF2(&fn, kModule, __LINE__);
      throw;
    }
    *fatherName = fn;
    *father = g->Identifier();
    *root = top->Identifier();
    *isTopLevel = 0;
    return 0L;
  });
}

// ---------------------------------------------------------------- transforms and checks

long KGS_Translate(long type, unsigned long id, t3DVector offset) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    gm->TranslateEntity(id, offset.x, offset.y, offset.z);
    FollowSurface(gm.get(), type, id);
    return 0L;
  });
}

long KGS_Scale(long /*type*/, unsigned long id, t3DPoint centre, t3DVector factors) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    gm->ScaleEntity(id, centre.x, centre.y, centre.z, factors.x, factors.y, factors.z);
    return 0L;
  });
}

long KGS_Reflect(long type, unsigned long id, t3DPoint point, t3DVector normal) {
  return Guarded(Unspecified(), [&] {
    // The plane's point nearest the origin; dividing by |n|² keeps it on the
    // plane for a normal that is not of unit length.
    const double nn = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
    const double d = point.x * normal.x + point.y * normal.y + point.z * normal.z;
    const double s = nn > 0.0 ? d / nn : 0.0;
    Store gm;
    gm->ReflectEntity(id, s * normal.x, s * normal.y, s * normal.z, normal.x, normal.y, normal.z);
    FollowSurface(gm.get(), type, id);
    return 0L;
  });
}

long KGS_Transform(long type, unsigned long id, const double matrix[12]) {
  return Guarded(Unspecified(), [&] {
    const double m[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                         matrix[6], matrix[8], matrix[9], matrix[10]};
    const double t[3] = {matrix[3], matrix[7], matrix[11]};
    Store gm;
    gm->TransformEntity(id, m, t);
    FollowSurface(gm.get(), type, id);
    return 0L;
  });
}

long KGS_RotateAroundAxis(unsigned long id, double ax, double ay, double az, double angle) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    gm->RotateEntity(id, angle, ax, ay, az);
    if (gm->Type(id) == KORVEL_BSPLINE_SURFACE) gm->ReCalcAllEdges(id);
    return 0L;
  });
}

long KGS_Rotate(long type, unsigned long id, long axis, double angle) {
  const char* local = axis == AOR_LOCAL_LONGITUDINAL  ? "AOR_LOCAL_LONGITUDINAL"
                      : axis == AOR_LOCAL_FRONTAL     ? "AOR_LOCAL_FRONTAL"
                      : axis == AOR_LOCAL_TRANSVERSAL ? "AOR_LOCAL_TRANSVERSAL"
                                                      : nullptr;
  if (local != nullptr) {
    std::cerr << "ERROR: Trying to rotate a geometric object round axis " << local
              << " with function KGS_Rotate !!!" << std::endl;
    return -1;
  }
  if (axis != AOR_GLOBAL_X && axis != AOR_GLOBAL_Y && axis != AOR_GLOBAL_Z) return 1;
  return Guarded(Unspecified(), [&] {
    Store gm;
    gm->RotateEntity(id, angle, axis == AOR_GLOBAL_X ? 1.0 : 0.0, axis == AOR_GLOBAL_Y ? 1.0 : 0.0,
                     axis == AOR_GLOBAL_Z ? 1.0 : 0.0);
    FollowSurface(gm.get(), type, id);
    return 0L;
  });
}

long KGS_IgnoreTransform(long type, unsigned long id) {
  if (type == GT_CONS || type == GT_GROUP) return 1;
  if (type != GT_BSPLINE_SURFACE) return 0;
  return Guarded(Unspecified(), [&] {
    Store gm;
    return gm->GetAllFacesOfSurface(id).empty() ? 0L : 1L;
  });
}

long KGS_Check(long /*type*/, unsigned long id, long level, long flag) {
  return Guarded(Unspecified(), [&] {
    Store gm;
    gm->CheckEntity(id, static_cast<int>(level), flag != 0);
    return 0L;
  });
}

}  // extern "C"

// ---------------------------------------------------------------- SAT files

long KGS_SaveToFile(const char* path, long major, long minor) {
  return Guarded(1, [&] {
    Store gm;
    return gm->SaveSAT(path, static_cast<int>(major), static_cast<int>(minor)) == 0 ? 0L : 1L;
  });
}

long KGS_SaveToKorvel38File(const char* path) {
  long version[2];
  GetSaveSATVersion(2, version);
  return KGS_SaveToFile(path, version[0], version[1]);
}

long KGS_SaveObjectToFile(const char* path, unsigned long id, long major, long minor) {
  return Guarded(1, [&] {
    Store gm;
    ID_ptr_list list;
    if (ID* r = gm->Id(id)) list.push_back(ID_ptr(r));
    return gm->SaveObjectsToSAT(path, list, static_cast<int>(major), static_cast<int>(minor)) == 0
               ? 0L
               : 1L;
  });
}

long KGS_SaveObjectsToFile(const char* path, const tIDList* ids, long major, long minor) {
  return Guarded(1, [&] {
    Store gm;
    ID_ptr_list list;
    for (long i = 0; ids != nullptr && ids->ids != nullptr && i < ids->count; ++i)
      if (ID* r = gm->Id(static_cast<unsigned long>(ids->ids[i]))) list.push_back(ID_ptr(r));
    return gm->SaveObjectsToSAT(path, list, static_cast<int>(major), static_cast<int>(minor)) == 0
               ? 0L
               : 1L;
  });
}

long KGS_SaveLayersToFile(const char* path, const tIDList* layers, long major, long minor) {
  return Guarded(1, [&] {
    Store gm;
    std::vector<int> numbers;
    for (long i = 0; layers != nullptr && layers->ids != nullptr && i < layers->count; ++i)
      numbers.push_back(static_cast<int>(layers->ids[i]));
    return gm->SaveGivenLayersToSAT(numbers.data(), static_cast<int>(numbers.size()), path,
                                    static_cast<int>(major), static_cast<int>(minor)) == 0
               ? 0L
               : 1L;
  });
}

void freeIgnoredGeometriesStruct(tIgnoredGeometries* list) {
  if (list == nullptr || list->count == 0) return;
  for (long i = 0; list->entries != nullptr && i < list->count; ++i) {
    StrFreeF2(&list->entries[i].name, "kgsfunc", __LINE__);
    StrFreeF2(&list->entries[i].type, "kgsfunc", __LINE__);
    StrFreeF2(&list->entries[i].reason, "kgsfunc", __LINE__);
  }
  MemFreeF2(&list->entries, "kgsfunc", __LINE__);
  list->entries = nullptr;
  list->count = 0;
}

namespace {
int g_lastLoadCause = 0;
}  // namespace

const char* KGS_LastLoadCause(void) {
  return g_lastLoadCause != 0 ? find_err_mess(g_lastLoadCause) : "";
}

long KGS_LoadFromFile(const char* path, tGeoIDList* objects, tIDList* groups,
                      tIgnoredGeometries* ignored) {
  g_lastLoadCause = 0;
  if (objects == nullptr || groups == nullptr) return KVSERR_NULL_POINTER;
  *objects = tGeoIDList{0, nullptr, nullptr, nullptr};
  *groups = tIDList{0, nullptr};
  if (path == nullptr || FileExists(path) != 1) return 2;
  // Only a regular file: a pipe would wait for a writer for ever, a device
  // such as /dev/zero never ends.
  struct stat st {};
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 1;
  return Guarded(3, [&] {
    Store gm;
    ID_ptr_list made, made_groups;
    ID_rename_map* map = nullptr;
    std::list<tBadEntityDescription> bad;
    const long result = gm->LoadSAT(path, made, made_groups, map, bad);
    if (result == 3) g_lastLoadCause = GEOMETRY_MANAGER::LastRestoreError();
    delete map;
    if (ignored != nullptr) {
      *ignored = tIgnoredGeometries{nullptr, 0};
      if (!bad.empty()) {
        ignored->entries = NewArray<tIgnoredGeometry>(static_cast<long>(bad.size()), "kgsfunc");
        for (const tBadEntityDescription& d : bad) {
          tIgnoredGeometry& e = ignored->entries[ignored->count++];
          e.name = NewString(d.name, "kgsfunc");
          e.type = NewString(d.type_name, "kgsfunc");
          e.layer = d.layer;
          e.reason = NewString(d.message, "kgsfunc");
        }
      }
    }
    if (result != 0) return result;
    convert_geo_list(made, objects);
    convert_list(made_groups, groups);
    return 0L;
  });
}

long KGS_MergeFiles(long count, const char** files, const char* target, long major, long minor) {
  return Guarded(1, [&] {
    struct Merge {
      GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::ExemplarForMerge();
      ~Merge() { gm->Lose(); }
    } merge;
    for (long i = 0; files != nullptr && i < count; ++i) {
      ID_ptr_list made, made_groups;
      ID_rename_map* map = nullptr;
      std::list<tBadEntityDescription> bad;
      if (files[i] != nullptr) merge.gm->LoadSAT(files[i], made, made_groups, map, bad);
      delete map;
    }
    return merge.gm->SaveSAT(target, static_cast<int>(major), static_cast<int>(minor)) == 0 ? 0L
                                                                                            : 1L;
  });
}
