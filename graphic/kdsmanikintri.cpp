// Manikin triangle sets: the triangle lists of the skin, the bones and the
// attached objects (the kernel's) and of the collision objects (built here
// from the kernel's meshes), their colour materials per material index, the
// element index that groups the triangles by body element and material, and
// the material-name index map.
#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "base/korvelpartnames.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmanikin_detail.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"

using namespace kds_manikin;

// Maps each material description to its index within one triangle list. C callers get it as a
// pointer from KDS_ManMap_MatIndexMap_Create and hand it back to KDS_ManMap_MatIndexMap_Delete.
struct KDS_ManMap_MatIndexMap {
  std::map<std::string, int32_t> indices;
};

namespace kds_manikin {
// Reads the material files of a set's triangle list into its slots
// (kdsmanikinmtl.cpp).
int32_t loadMaterialFiles(long manikin, TriangleSet* set);
}  // namespace kds_manikin

namespace {

// Walks the capacity, not materialCount, because a later list with fewer materials lowers the
// count while the slots behind it still hold materials. Resetting both numbers makes a second call
// harmless.
void destroyMaterials(TriangleSet* set) {
  for (int32_t i = 0; i < set->materialCapacity; ++i) {
    if (set->materials[i] != nullptr) CM_Destroy(&set->materials[i]);
  }
  delete[] set->materials;
  set->materials = nullptr;
  set->materialCapacity = 0;
  set->materialCount = 0;
}

int32_t loadMaterials(long manikin, TriangleSet* set) {
  if (set->triangles == nullptr) return 1;
  const long count = KVS_GetNumTriangleMaterials(manikin, set->triangles);
  if (count <= 0) return KDS_OK;
  if (count > set->materialCapacity) {
    // The five spare slots save a new array when the next list is slightly larger: a count of 10
    // gives 15 slots, and a later list with 13 materials fits.
    const int32_t capacity = static_cast<int32_t>(count) + 5;
    auto* grown = new (std::nothrow) ColorMaterial*[capacity]();
    if (grown == nullptr) return KDS_OK;
    // Moves the pointers, not the materials, so materials already set stay at their index and
    // address. The new slots behind them are null from the value initialisation.
    for (int32_t i = 0; i < set->materialCapacity; ++i) grown[i] = set->materials[i];
    delete[] set->materials;
    set->materials = grown;
    set->materialCapacity = capacity;
  }
  set->materialCount = static_cast<int32_t>(count);
  return loadMaterialFiles(manikin, set);
}

// The set that holds a global material index, and the index within it.
TriangleSet* setOfIndex(KDS_Manikin rec, int32_t index, int32_t* local) {
  if (index < 0) return nullptr;
  int32_t rest = index;
  // Global indices run through the current skin, then the bones, then the attached objects, so
  // they shift when currentSkin points to another set. With 4, 3 and 2 materials, index 5 gives
  // local index 1 in the bones, and index 9 gives null with local left unwritten.
  for (TriangleSet* s : {rec->currentSkin, &rec->bones, &rec->attached}) {
    if (s->triangles == nullptr) continue;
    if (rest < s->materialCount) {
      *local = rest;
      return s;
    }
    rest -= s->materialCount;
  }
  return nullptr;
}

// Element coordinate system of a collision mesh's body element.
struct Frame {
  // Origin and axes as the kernel reports them; transformMeshes uses the axes as the columns of
  // its rotation.
  t3DPoint o;
  t3DVector x, y, z;
};

// A mesh carries a part number while the kernel wants its own element id, so the way leads over
// the generic part name: part number to name, name to element id, id to coordinate system.
int32_t frameOf(long manikin, long partId, Frame* f) {
  const char* name = getGenericPartNameByID(static_cast<int>(partId));
  if (name == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  long element = 0;
  if (KVS_MapName2Id(manikin, MPM_ELEMENT, name, &element) != KVSERR_OK) return KDS_ERR_KVSCALL;
  if (KVS_GetElementCoordSys(manikin, element, &f->o, &f->x, &f->y, &f->z) != KVSERR_OK) {
    return KDS_ERR_KVSCALL;
  }
  return KDS_OK;
}

// Mesh points (local coordinates) into world points, in mesh order.
int32_t transformMeshes(long manikin, const tCollisionMeshList* meshes,
                        tShadingPointWithNormale* out) {
  Frame f{};
  // Counts on across all meshes, so out needs room for the sum of their numOfPoints.
  // buildCollision allocates that sum and updateCollision compares against it first.
  long p = 0;
  for (long m = 0; m < meshes->numOfMeshes; ++m) {
    const tCollisionMesh& mesh = meshes->meshes[m];
    // Neighbouring meshes of one part share the frame already fetched, which saves two kernel
    // calls. The test for m == 0 comes first because there is no previous mesh to compare with.
    if (m == 0 || mesh.partId != meshes->meshes[m - 1].partId) {
      const int32_t r = frameOf(manikin, mesh.partId, &f);
      if (r != KDS_OK) return r;
    }
    for (long i = 0; i < mesh.numOfPoints; ++i, ++p) {
      const tShadingPointWithNormale& l = mesh.points[i];
      tShadingPointWithNormale& w = out[p];
      // World point = origin + x axis * l.x + y axis * l.y + z axis * l.z. With origin (10,0,0)
      // and x axis (0,1,0), the local point (2,0,0) becomes (10,2,0).
      w.x = f.o.x + f.x.x * l.x + f.y.x * l.y + f.z.x * l.z;
      w.y = f.o.y + f.x.y * l.x + f.y.y * l.y + f.z.y * l.z;
      w.z = f.o.z + f.x.z * l.x + f.y.z * l.y + f.z.z * l.z;
      // Normals are directions: they are rotated like the points but must not be shifted by the
      // origin.
      w.nx = f.x.x * l.nx + f.y.x * l.ny + f.z.x * l.nz;
      w.ny = f.x.y * l.nx + f.y.y * l.ny + f.z.y * l.nz;
      w.nz = f.x.z * l.nx + f.y.z * l.ny + f.z.z * l.nz;
    }
  }
  return KDS_OK;
}

// For lists that buildCollision allocated with new; the kernel's lists go through
// KVS_DeleteTriangleList instead. A half-built list is fine, since its missing arrays are null.
void freeOwnList(tTriangleList* list) {
  if (list == nullptr) return;
  delete[] list->triangles;
  delete[] list->points;
  delete[] list->texCoords;
  delete list;
}

}  // namespace

namespace kds_manikin {

// Loads a kernel triangle list for the render objects that kind selects: 0 all, 1 skin, 2 bones, 3
// attached objects. The order is fixed: the old list goes first, then the new list is stored, and
// materials and index are derived from it.
int32_t fillSet(KDS_Manikin rec, TriangleSet* set, int32_t kind) {
  KDS_DispManRenderObjInfo* info = nullptr;
  int32_t r = KDS_DispMan_GetRenderObjInfo(rec->dispMan, &info);
  if (r != KDS_OK) return r;
  tNameList all{};
  const tNameList* names = nullptr;
  switch (kind) {
    case 0:
      // Only a view of the display manager's name array, so there is nothing to free here.
      all.count = info->count;
      all.names = info->names;
      names = &all;
      break;
    case 1:
      names = &info->skinObjects;
      break;
    case 2:
      names = &info->boneObjects;
      break;
    case 3:
      names = &info->attachedObjects;
      break;
    default:
      return KDS_ERR_INVALID_TYPE;
  }
  // With no objects of this kind the call succeeds and leaves the set as it was, without marking
  // it built.
  if (names->count == 0) return KDS_OK;
  if (set->triangles != nullptr) {
    // Must run before set->kind is overwritten below, because kind decides how the old list is
    // freed.
    r = releaseTriangles(set);
    if (r != KDS_OK) return r;
  }
  tTriangleList* list = nullptr;
  if (KVS_InitTriangleListSpecific(rec->manikin, names, &list) != KVSERR_OK) {
    // A list handed back along with an error belongs to nobody yet, so it is deleted here.
    if (list != nullptr) KVS_DeleteTriangleList(&list);
    return KDS_ERR_KVSCALL;
  }
  set->triangles = list;
  // Not the kind parameter: in the set, 0 means that the kernel owns the list's memory and 1 that
  // buildCollision allocated it.
  set->kind = 0;
  set->passKnown = 0;
  r = loadMaterials(rec->manikin, set);
  if (r != KDS_OK) return r;
  r = buildIndex(set);
  if (r != KDS_OK) return r;
  // Set last, so that an error while loading materials or building the index does not mark the set
  // as built.
  set->built = 1;
  return KDS_OK;
}

// Frees the list the way set->kind demands. If the kernel refuses, the pointer and built are kept.
// Materials and index stay in the set, but the index points into the freed list until buildIndex
// has run again.
int32_t releaseTriangles(TriangleSet* set) {
  if (set->kind == 0) {
    if (set->triangles != nullptr && KVS_DeleteTriangleList(&set->triangles) != KVSERR_OK) {
      return KDS_ERR_KVSCALL;
    }
  } else {
    freeOwnList(set->triangles);
  }
  set->triangles = nullptr;
  set->built = 0;
  return KDS_OK;
}

// Materials and index are freed even when the list could not be released; that error is still
// returned.
int32_t releaseSet(TriangleSet* set) {
  const int32_t r = releaseTriangles(set);
  destroyMaterials(set);
  delete set->index;
  set->index = nullptr;
  return r;
}

// Sorts pointers to the triangles by body element and material and notes for each element the
// range it covers, so one element can be drawn without searching the list.
int32_t buildIndex(TriangleSet* set) {
  if (set->triangles == nullptr) return 1;
  const tTriangleList* list = set->triangles;
  // A list without a triangle array is in order if it also counts no triangles; the index is then
  // not touched.
  if (list->triangles == nullptr) return list->numOfTriangles != 0 ? 1 : KDS_OK;
  if (set->index == nullptr) {
    set->index = new (std::nothrow) ElementIndex();
    if (set->index == nullptr) return KDS_ERR_MEMORY_ALLOC;
  }
  ElementIndex& ix = *set->index;
  std::fill(ix.present, ix.present + kElements, 0);
  std::fill(ix.first, ix.first + kElements, -1);
  std::fill(ix.last, ix.last + kElements, -1);
  ix.sorted.clear();
  ix.sorted.reserve(static_cast<std::size_t>(list->numOfTriangles));
  // The sort moves these pointers and leaves the triangles in place. They point into the list's
  // array, so the index is valid only as long as that list lives.
  for (long t = 0; t < list->numOfTriangles; ++t) ix.sorted.push_back(&list->triangles[t]);
  // Stable: triangles with equal keys keep their list order, so every run
  // draws them alike.
  std::stable_sort(ix.sorted.begin(), ix.sorted.end(),
                   [](const tSkinTriangle* a, const tSkinTriangle* b) {
                     if (a->partId != b->partId) return a->partId < b->partId;
                     return a->materialIndex < b->materialIndex;
                   });
  // first and last are inclusive positions in sorted. Part ids 2, 2, 5 give first[2] = 0, last[2]
  // = 1 and first[5] = last[5] = 2; elements without triangles keep -1.
  for (std::size_t p = 0; p < ix.sorted.size(); ++p) {
    const long e = ix.sorted[p]->partId;
    // Triangles with a part id outside the table stay in sorted but belong to no range. Sorting
    // puts them at the ends, so they do not split the range of another element.
    if (e < 0 || e >= kElements) continue;
    if (ix.present[e]) {
      ix.last[e] = static_cast<int32_t>(p);
    } else {
      ix.first[e] = ix.last[e] = static_cast<int32_t>(p);
      ix.present[e] = 1;
    }
  }
  return KDS_OK;
}

// A null material empties the slot. A filled slot is copied into, which keeps the address of its
// material, and an empty one gets a new material.
int32_t setMaterial(TriangleSet* set, int32_t index, const ColorMaterial* material) {
  if (set->materials == nullptr || index < 0 || index >= set->materialCount) {
    return KDS_ERR_INVALID_DATA;
  }
  // A reference, so that CM_Destroy and CM_CreateFromCM change the entry in the array itself.
  ColorMaterial*& slot = set->materials[index];
  if (slot != nullptr) {
    if (material != nullptr) {
      if (CM_Copy(material, slot) != 0) return KDS_ERR_COLORMATERIAL;
    } else if (CM_Destroy(&slot) != 0) {
      return KDS_ERR_COLORMATERIAL;
    }
  } else {
    if (material == nullptr) return KDS_OK;
    if (CM_CreateFromCM(material, &slot) != 0 || slot == nullptr) return KDS_ERR_COLORMATERIAL;
  }
  // The new material may differ in texture or transparency, so setPass has to decide again.
  set->passKnown = 0;
  return KDS_OK;
}

// Chooses the drawing pass and caches it: 2 as soon as one material has neither texture nor
// transparency, 1 when all filled slots have one or the other. One textured and one plain material
// give 2.
int32_t setPass(TriangleSet* set) {
  auto opaque = [](const ColorMaterial* c) {
    return CM_GetTextureFilename(c) == nullptr && CM_IsTransparent(c) != 1;
  };
  bool anySlot = false;
  bool opaqueSlot = false;
  for (int32_t i = 0; i < set->materialCount && set->materials != nullptr; ++i) {
    if (set->materials[i] == nullptr) continue;
    anySlot = true;
    if (opaque(set->materials[i])) opaqueSlot = true;
  }
  if (anySlot) {
    set->pass = opaqueSlot ? 2 : 1;
  } else {
    const ColorMaterial* d =
        set->elementFlags != nullptr ? set->elementFlags->defaultMaterial : nullptr;
    // Reads as (no default material or an opaque one) ? 2 : 1, since || binds tighter than the
    // conditional.
    set->pass = d == nullptr || opaque(d) ? 2 : 1;
  }
  set->passKnown = 1;
  return set->pass;
}

// Counts the meshes' triangles and points, allocates one list for all of them, and fills it with
// world points and redirected triangles. The old list is replaced only once the new one is
// complete, so errors up to then leave the set unchanged.
int32_t buildCollision(KDS_Manikin rec) {
  TriangleSet* set = &rec->collision;
  tCollisionMeshList* meshes = nullptr;
  if (KVS_GetCollisionObjects(rec->manikin, 1, 10, &meshes) != KVSERR_OK || meshes == nullptr) {
    return KDS_ERR_KVSCALL;
  }
  long triangles = 0, points = 0;
  for (long m = 0; m < meshes->numOfMeshes; ++m) {
    triangles += meshes->meshes[m].numOfTriangles;
    points += meshes->meshes[m].numOfPoints;
  }
  // Value initialisation leaves both arrays null, which the check below and freeOwnList rely on. A
  // count of zero also leaves its array null without being an error.
  auto* list = new (std::nothrow) tTriangleList();
  if (list != nullptr && triangles > 0) {
    list->triangles = new (std::nothrow) tSkinTriangle[triangles]();
  }
  if (list != nullptr && points > 0) {
    list->points = new (std::nothrow) tShadingPointWithNormale[points]();
  }
  if (list == nullptr || (triangles > 0 && list->triangles == nullptr) ||
      (points > 0 && list->points == nullptr)) {
    freeOwnList(list);
    KVS_DeleteTriangleMesh(&meshes);
    return KDS_ERR_MEMORY_ALLOC;
  }
  list->numOfTriangles = triangles;
  list->numOfPoints = points;
  int32_t r = transformMeshes(rec->manikin, meshes, list->points);
  if (r == KDS_OK) {
    long t = 0, base = 0;
    for (long m = 0; m < meshes->numOfMeshes; ++m) {
      const tCollisionMesh& mesh = meshes->meshes[m];
      for (long i = 0; i < mesh.numOfTriangles; ++i, ++t) {
        tSkinTriangle& out = list->triangles[t];
        for (int v = 0; v < 3; ++v) {
          // Turns the vertex pointer into an index within its mesh and then into a pointer into
          // the joint array. If the first mesh has 100 points, point 7 of the second becomes
          // list->points[107]. A vertex outside its mesh becomes null.
          const long at = mesh.triangles[i].vertices[v] - mesh.points;
          out.vertices[v] = at >= 0 && at < mesh.numOfPoints ? &list->points[base + at] : nullptr;
          out.texCoordRefs[v] = nullptr;
        }
        out.partId = mesh.partId;
        // One material for all, so the stable sort in buildIndex groups by element alone and keeps
        // the mesh order within it.
        out.materialIndex = 0;
      }
      base += mesh.numOfPoints;
    }
  }
  // The meshes are released on success and on error alike; an earlier error takes precedence over
  // one from the release.
  if (KVS_DeleteTriangleMesh(&meshes) != KVSERR_OK && r == KDS_OK) r = KDS_ERR_KVSCALL;
  if (r != KDS_OK) {
    freeOwnList(list);
    return r;
  }
  // The old list must go while set->kind still describes it; kind 1 then marks the new one as
  // allocated here.
  releaseTriangles(set);
  set->kind = 1;
  set->triangles = list;
  r = buildIndex(set);
  if (r != KDS_OK) return r;
  set->built = 1;
  return KDS_OK;
}

// Moves the collision objects to the current posture by overwriting the points in place. The
// triangles' vertex pointers and the index stay valid, so neither is rebuilt.
int32_t updateCollision(KDS_Manikin rec) {
  TriangleSet* set = &rec->collision;
  tCollisionMeshList* meshes = nullptr;
  if (KVS_GetCollisionObjects(rec->manikin, 1, 10, &meshes) != KVSERR_OK || meshes == nullptr) {
    return KDS_ERR_KVSCALL;
  }
  long points = 0;
  for (long m = 0; m < meshes->numOfMeshes; ++m) points += meshes->meshes[m].numOfPoints;
  int32_t r = KDS_OK;
  // The mesh request must match the one in buildCollision, since points are assigned by position
  // alone. A different total means the list no longer fits, and it is left untouched.
  if (set->triangles == nullptr || points != set->triangles->numOfPoints) {
    r = KDS_ERR_INVALID_POINT_NUMBER;
  } else {
    r = transformMeshes(rec->manikin, meshes, set->triangles->points);
  }
  if (KVS_DeleteTriangleMesh(&meshes) != KVSERR_OK && r == KDS_OK) r = KDS_ERR_KVSCALL;
  return r;
}

}  // namespace kds_manikin

extern "C" {

// Takes a global index as setOfIndex counts it. An index that no set holds is accepted without
// effect, whereas the matching query reports KDS_ERR_INVALID_DATA.
int32_t KDS_Manikin_SetIndexColorMaterial(KDS_Manikin rec, int32_t index,
                                          const ColorMaterial* material) {
  const int32_t r = check(rec);
  if (r != KDS_OK) return r;
  int32_t local = 0;
  TriangleSet* set = setOfIndex(rec, index, &local);
  if (set == nullptr || set->materials == nullptr) return KDS_OK;
  return setMaterial(set, local, material);
}

// Returns the material in effect for a global index: the slot's own, or the manikin's default with
// isDefault = 1 when the slot is empty. The pointer refers to the manikin's own material, so the
// caller must not destroy it.
int32_t KDS_Manikin_GetIndexColorMaterial(KDS_Manikin rec, int32_t index,
                                          const ColorMaterial** material, int32_t* isDefault) {
  const int32_t r = check(rec);
  if (r != KDS_OK) return r;
  if (material == nullptr || isDefault == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  int32_t local = 0;
  TriangleSet* set = setOfIndex(rec, index, &local);
  if (set == nullptr) return KDS_ERR_INVALID_DATA;
  const ColorMaterial* own = set->materials != nullptr ? set->materials[local] : nullptr;
  *isDefault = own == nullptr ? 1 : 0;
  *material = own != nullptr ? own : rec->elementFlags->defaultMaterial;
  return KDS_OK;
}

int32_t KDS_Manikin_SetDefaultColorMaterial(KDS_Manikin rec, const ColorMaterial* material) {
  if (KDS_IntUtil_IsStarted() == 0) return KDS_ERR_NOT_INITIALIZED;
  if (material == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // The default material must not have a texture.
  if (CM_GetTextureFilename(material) != nullptr) return KDS_ERR_INVALID_DATA;
  const int32_t r = check(rec);
  if (r != KDS_OK) return r;
  if (CM_Copy(material, rec->elementFlags->defaultMaterial) != 0) return KDS_ERR_COLORMATERIAL;
  // setPass falls back on the default material when a set has no material of its own, so the
  // cached passes of these sets are no longer reliable.
  for (TriangleSet* s : {&rec->skinPlain, &rec->skinStandard, &rec->niceSkin[0], &rec->niceSkin[1],
                         &rec->bones, &rec->attached}) {
    s->passKnown = 0;
  }
  rec->stale |= kSurfaceBits;
  return KDS_OK;
}

const char* KDS_Manikin_GetMaterialName(KDS_Manikin rec, int32_t index) {
  if (check(rec) != KDS_OK) return nullptr;
  int32_t local = 0;
  TriangleSet* set = setOfIndex(rec, index, &local);
  if (set == nullptr) return nullptr;
  return KVS_GetTriangleMaterialDescr(rec->manikin, set->triangles, local);
}

// The indices count within the given list, not across the sets as in setOfIndex. Materials without
// a description are left out. triangleList must point to a tTriangleList, since the cast cannot
// check it.
KDS_ManMap_MatIndexMap* KDS_ManMap_MatIndexMap_Create(long manikinId, const void* triangleList) {
  if (triangleList == nullptr) return nullptr;
  const auto* list = static_cast<const tTriangleList*>(triangleList);
  auto* map = new (std::nothrow) KDS_ManMap_MatIndexMap();
  if (map == nullptr) return nullptr;
  try {
    const long count = KVS_GetNumTriangleMaterials(manikinId, list);
    for (long i = 0; i < count; ++i) {
      const char* d = KVS_GetTriangleMaterialDescr(manikinId, list, i);
      if (d == nullptr) continue;
      map->indices.emplace(d, static_cast<int32_t>(i));  // the lowest index stays
    }
  } catch (...) {
    delete map;
    return nullptr;
  }
  return map;
}

// Needs the complete description in the same spelling; -1 stands for no match as well as for a
// null argument.
int32_t KDS_ManMap_MatIndexMap_Find(const KDS_ManMap_MatIndexMap* map, const char* description) {
  if (map == nullptr || description == nullptr) return -1;
  const auto it = map->indices.find(description);
  return it != map->indices.end() ? it->second : -1;
}

// Clears the caller's pointer as well, so a repeated call does nothing.
void KDS_ManMap_MatIndexMap_Delete(KDS_ManMap_MatIndexMap** map) {
  if (map == nullptr || *map == nullptr) return;
  delete *map;
  *map = nullptr;
}

}  // extern "C"
