// Geometry object utilities: copies, faces, distances, directions and
// planes from edit texts.
#include "app/geometry/geoutil2.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/kvgeoutil.h"
#include "base/memory.h"
#include "base/refroutines.h"
#include "base/str.h"
#include "geom/groupobjects.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kLookup = 23;
constexpr int kUnreadable = 43;
constexpr int kUnknownName = 132;
// Upper limit in characters for the name of a copy; CopyOne cuts a longer one down to this before
// the store sees it.
constexpr std::size_t kNameRoom = 256;

// Owns the id array that a store query allocates and frees it on every way out of the function.
// Copying is deleted because two holders of one array would free it twice.
struct PlainIds {
  tIDList list{0, nullptr};
  PlainIds() = default;
  PlainIds(const PlainIds&) = delete;
  PlainIds& operator=(const PlainIds&) = delete;
  ~PlainIds() { MemFreeF2(&list.ids, __FILE__, __LINE__); }
};

// A taken name counts as success too: the object then exists, but under another name than the one
// asked for. Callers that go on by name must therefore use the name given back, as CopyOne does
// through its last argument.
bool Created(int rc) { return rc == kOk || rc == KV_GEO_NAME_TAKEN; }

// Turns the string the store hands out into a std::string and frees it at once; an object without
// a name gives an empty text.
std::string NameOf(unsigned long id) {
  char* name = nullptr;
  KGS_GetName(id, &name);
  std::string out = name ? name : "";
  StrFreeF2(&name, __FILE__, __LINE__);
  return out;
}

void SetRef(kvs_geometry_object_ref* ref, int type, long global, long local) {
  ref->typeOfObj = type;
  ref->objGlobalID = global;
  ref->objLocalID = static_cast<int>(local);
}

// A copy of the store object `id` on the construction layer with a
// generated name; 0 on failure.
long CopySupport(unsigned long id, unsigned long surfaceCopy, long surfaceCopyType, int* localOut) {
  // ScopedGeoObject releases the record's content on each return, so the early exits need no
  // clean-up of their own.
  ScopedGeoObject data;
  if (KGSU_GetData(id, &data.r) != 0) return 0;
  // A curve on surface must point at the copied surface before it is created; otherwise the copy
  // would still depend on the source's surface. Called with surfaceCopy 0, the curve keeps its old
  // reference.
  if (data.r.type == GT_CONS && surfaceCopy)
    SetRef(&data.r.data.cons.actualSurface, static_cast<int>(surfaceCopyType),
           static_cast<long>(surfaceCopy), static_cast<long>(surfaceCopy));
  long global = 0, local = 0;
  if (!Created(KV_UtilCreateGeoObjectWithName(&data.r, KV_LAYER_KIND_CONSTRUCTION, &global, &local,
                                              nullptr, 0)))
    return 0;
  if (localOut) *localOut = static_cast<int>(local);
  return global;
}

// Copies one object; its global index, 0 when the copy failed.  *made the
// name the store gave it.
long CopyOne(unsigned long id, const char* name, long layer, const ColorMaterial* material,
             std::string* made) {
  long type = 0, objLayer = 0;
  // Groups are refused here because KV_CopyGeometry resolves them into their members and calls
  // this function for each member.
  if (KGS_GetTypeAndLayer(id, &type, &objLayer) != 0 || type == GT_GROUP) return 0;
  ScopedGeoObject data;
  if (KGS_GetData(type, id, &data.r) != 0) return 0;
  const std::string sourceName = NameOf(id);
  ColorMaterial* kept = nullptr;
  // Without a material from the caller the source's own is duplicated into kept. From here on
  // every return has to destroy kept, including the failure exits inside the face and curve
  // branches.
  if (!material) {
    const ColorMaterial* own = nullptr;
    if (KGS_GetColorMaterial(type, id, &own) == 0 && own) CMU_ColorCM(own, &kept);
  }
  // A face is only as independent as what it refers to, so its surface is copied first, then each
  // boundary curve onto that new surface, and the references in the record are rewritten as the
  // copies appear. A face with boundaries of 4 and 1 curves thus needs 6 supporting copies before
  // the face itself can be created.
  if (type == GT_FACE) {
    tFace& f = data.r.data.face;
    const unsigned long surface = static_cast<unsigned long>(f.actualSurface.objGlobalID);
    long surfaceType = 0, l = 0;
    KGS_GetTypeAndLayer(surface, &surfaceType, &l);
    int local = 0;
    const long surfaceCopy = CopySupport(surface, 0, 0, &local);
    if (!surfaceCopy) {
      CM_Destroy(&kept);
      return 0;
    }
    SetRef(&f.actualSurface, static_cast<int>(surfaceType), surfaceCopy, local);
    for (int b = 0; b < f.numOfBoundaries; ++b) {
      for (int c = 0; c < f.boundaries[b].numOfCurveOnSurface; ++c) {
        kvs_geometry_object_ref& ref = f.boundaries[b].curveOnSurfaceParts[c].curveOnSurfaceId;
        int curveLocal = 0;
        const long curve =
            CopySupport(static_cast<unsigned long>(ref.objGlobalID),
                        static_cast<unsigned long>(surfaceCopy), surfaceType, &curveLocal);
        if (!curve) {
          CM_Destroy(&kept);
          return 0;
        }
        SetRef(&ref, GT_CONS, curve, curveLocal);
      }
    }
  } else if (type == GT_CONS) {
    // A single curve on surface needs its surface copied as well. The reference keeps its type,
    // since the copy has the same one; only the two ids change.
    kvs_geometry_object_ref& ref = data.r.data.cons.actualSurface;
    int local = 0;
    const long surfaceCopy = CopySupport(static_cast<unsigned long>(ref.objGlobalID), 0, 0, &local);
    if (!surfaceCopy) {
      CM_Destroy(&kept);
      return 0;
    }
    ref.objGlobalID = surfaceCopy;
    ref.objLocalID = local;
  }
  // An empty or null name falls back to the source's name. The store may still choose another one,
  // as a taken name is accepted just below.
  std::string wanted = name && *name ? name : sourceName;
  if (wanted.size() > kNameRoom) wanted.resize(kNameRoom);
  long global = 0, local = 0;
  if (!Created(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&data.r, layer, &global, &local,
                                                        wanted.c_str(), 0))) {
    CM_Destroy(&kept);
    return 0;
  }
  if (material) {
    KV_SetColorLayer(global, layer, material);
  } else if (kept) {
    KV_SetColorLayer(global, -1, kept);
  }
  CM_Destroy(&kept);
  // Reports the name the object really got, which can differ from wanted; KV_CopyGeometry puts the
  // copy into its group by this name.
  if (made) *made = data.r.name ? data.r.name : NameOf(static_cast<unsigned long>(global));
  return global;
}

// A number of an edit text: true when it reads as one.
bool ReadNumber(const char* text, double* value) {
  // The whole text has to be a number, blanks and tabs around it aside: " 12.5 " reads as 12.5,
  // while "12.5mm", "" and "inf" are refused. On refusal *value is left as it was, which lets
  // KV_GetPlaneFromETs keep its preset 0.
  if (!text) return false;
  while (*text == ' ' || *text == '\t') ++text;
  if (!*text) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (!end || *end || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

}  // namespace

extern "C" {

int KV_UtilCreateFaceWithNameOnAnyLayer(kvs_geometry_object* surface, int outerCount,
                                        kvs_geometry_object* outerCurves, int innerCount,
                                        kvs_geometry_object* innerCurves, long layer,
                                        long* globalIndex, long* localIndex, const char* name,
                                        int replace, int undo) {
  if (!surface || outerCount < 0 || innerCount < 0 || (outerCount && !outerCurves) ||
      (innerCount && !innerCurves) || !globalIndex || !localIndex)
    return 3;
  long surfaceGlobal = 0, surfaceLocal = 0;
  int rc = KV_UtilCreateGeoObjectWithName(surface, KV_LAYER_KIND_CONSTRUCTION, &surfaceGlobal,
                                          &surfaceLocal, nullptr, 0);
  if (!Created(rc)) return rc;
  // The result is not tested: an error stays in the open record and comes out when the caller
  // closes it with KV_GeoUndoSetUndo.
  if (undo) KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(surfaceGlobal));
  kvs_geometry_object face{};
  face.type = GT_FACE;
  // Boundary 0 takes all outer curves and inner curve k goes to boundary k + 1. With 4 outer and 2
  // inner curves there are three boundaries holding 4, 1 and 1 parts. The memory is zeroed, so
  // boundaries not yet reached hold count 0 and a null pointer if a partly built face has to be
  // destroyed.
  face.data.face.numOfBoundaries = innerCount + 1;
  face.data.face.boundaries = static_cast<tFaceBoundary*>(MemAlloc0F2(
      static_cast<std::size_t>(innerCount + 1) * sizeof(tFaceBoundary), __FILE__, __LINE__));
  if (!face.data.face.boundaries) return 8;
  SetRef(&face.data.face.actualSurface, surface->type, surfaceGlobal, surfaceLocal);
  auto boundary = [&](int b, int count) {
    tFaceBoundary& fb = face.data.face.boundaries[b];
    fb.numOfCurveOnSurface = count;
    fb.curveOnSurfaceParts =
        count ? static_cast<tCurveOnSurfacePart*>(
                    MemAlloc0F2(static_cast<std::size_t>(count) * sizeof(tCurveOnSurfacePart),
                                __FILE__, __LINE__))
              : nullptr;
    // No outer curves is a legal case: the parts pointer is then null without being an allocation
    // failure.
    return count == 0 || fb.curveOnSurfaceParts;
  };
  bool allocated = boundary(0, outerCount);
  for (int b = 1; allocated && b <= innerCount; ++b) allocated = boundary(b, 1);
  if (!allocated) {
    DestroyGeoObjCont(&face);
    return 8;
  }
  // Redirects the caller's curve to the new surface, creates it, and only then enters its ids in
  // the face, since they do not exist earlier.
  auto curve = [&](kvs_geometry_object* c, tCurveOnSurfacePart* part) {
    SetRef(&c->data.cons.actualSurface, surface->type, surfaceGlobal, surfaceLocal);
    long g = 0, l = 0;
    const int r = KV_UtilCreateGeoObjectWithName(c, KV_LAYER_KIND_CONSTRUCTION, &g, &l, nullptr, 0);
    if (!Created(r)) return r;
    if (undo) KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(g));
    SetRef(&part->curveOnSurfaceId, GT_CONS, g, l);
    const tCurveOnSurface& cs = c->data.cons;
    // The part spans the curve's whole knot range: knots 0, 0, 1, 2, 2 give the limits 0 and 2. A
    // curve without knots gives 0 and 0.
    part->curveOnSurfaceLower = cs.numKnots > 0 && cs.knots ? cs.knots[0] : 0.0;
    part->curveOnSurfaceUpper = cs.numKnots > 0 && cs.knots ? cs.knots[cs.numKnots - 1] : 0.0;
    return kOk;
  };
  for (int k = 0; k < outerCount; ++k) {
    rc = curve(&outerCurves[k], &face.data.face.boundaries[0].curveOnSurfaceParts[k]);
    if (rc != kOk) {
      DestroyGeoObjCont(&face);
      return rc;
    }
  }
  for (int k = 0; k < innerCount; ++k) {
    rc = curve(&innerCurves[k], &face.data.face.boundaries[k + 1].curveOnSurfaceParts[0]);
    if (rc != kOk) {
      DestroyGeoObjCont(&face);
      return rc;
    }
  }
  rc = KV_UtilCreateGeoObjectWithNameOnAnyLayer(&face, layer, globalIndex, localIndex, name,
                                                replace);
  // Frees only the boundary arrays built here, whether or not the creation succeeded; the surface
  // and curve records remain the caller's.
  DestroyGeoObjCont(&face);
  return rc;
}

int KV_CopyGeometry(const char* sourceName, const char* newName, long layer,
                    const ColorMaterial* material, char** outName, long* outGlobal) {
  // Both outputs are preset, so an error return never leaves the caller with an undefined pointer
  // or index.
  if (outName) *outName = nullptr;
  if (outGlobal) *outGlobal = 0;
  if (!sourceName) return kUnknownName;
  unsigned long local = 0, id = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(sourceName, &local, &type, &id, &notFound) != 0 || notFound)
    return kUnknownName;
  PlainIds objects;
  if (KGSU_GetObjectsOfGroup(id, KGSU_MASK_ALL_TYPES, &objects.list) != 0 ||
      objects.list.count == 0)
    return kLookup;
  unsigned long group = 0;
  // The number of objects found decides, not the type of the source: a group with a single member
  // is copied like a single object, without a new group, and newName then goes to that copy.
  if (objects.list.count > 1) {
    long changed = 0;
    unsigned long groupLocal = 0;
    char* unique = nullptr;
    if (KGS_CreateGeoObjectEntry(GT_GROUP, newName ? newName : "", layer, 0, 1, &changed,
                                 &groupLocal, &group, &unique) != 0) {
      StrFreeF2(&unique, __FILE__, __LINE__);
      return kLookup;
    }
    // The name string either passes to the caller, who frees it, or is freed here.
    if (outName) {
      *outName = unique;
    } else {
      StrFreeF2(&unique, __FILE__, __LINE__);
    }
    if (material) KV_SetColorLayer(static_cast<long>(group), layer, material);
    long ids[1] = {static_cast<long>(group)};
    const tGeoIDList none{0, nullptr, nullptr, nullptr};
    const tIDList one{1, ids};
    KV_AddObjectsToEnvironment(&none, &one);
    if (outGlobal) *outGlobal = static_cast<long>(group);
  }
  // The sources first: copies join the store while we walk.
  const std::vector<long> sources(objects.list.ids, objects.list.ids + objects.list.count);
  for (long source : sources) {
    std::string made;
    // Members of a group are copied with a null name, so each asks for its source's name; newName
    // already belongs to the group.
    const long copy = CopyOne(static_cast<unsigned long>(source), group ? nullptr : newName, layer,
                              material, &made);
    if (!copy) continue;
    if (group) {
      KV_AddElementToGeoGroup(made.c_str(), static_cast<long>(group));
    } else {
      if (outName) *outName = StrNewF2(made.c_str(), __FILE__, __LINE__);
      if (outGlobal) *outGlobal = copy;
    }
  }
  // Also returned when no copy succeeded. For a single source *outGlobal is then still 0 and
  // *outName null, which is how a caller can tell.
  return kOk;
}

int KV_CalcDistance(unsigned long a, unsigned long b, t3DPoint* onA, t3DPoint* onB,
                    double* distance) {
  long typeA = 0, typeB = 0, layer = 0;
  if (KGS_GetTypeAndLayer(a, &typeA, &layer) != 0 || KGS_GetTypeAndLayer(b, &typeB, &layer) != 0)
    return kFailed;
  const long archA = KGS_GtmpArchAddGeomObject(typeA, a);
  const long archB = KGS_GtmpArchAddGeomObject(typeB, b);
  // Negative means failure, so index 0 is valid. If only one object got into the archive it is
  // taken out again before leaving.
  if (archA < 0 || archB < 0) {
    if (archA >= 0) KGS_GtmpArchDeleteObject(static_cast<unsigned long>(archA));
    if (archB >= 0) KGS_GtmpArchDeleteObject(static_cast<unsigned long>(archB));
    return kFailed;
  }
  const int stop = !onA && !onB ? 1 : 0;
  double dx = 0, dy = 0, dz = 0, d = 0, pax = 0, pay = 0, paz = 0, pbx = 0, pby = 0, pbz = 0;
  unsigned long pointA = 0, pointB = 0;
  const long rc = KGS_GtmpArchCompDistance(
      static_cast<unsigned long>(archA), static_cast<unsigned long>(archB), stop, &dx, &dy, &dz, &d,
      &pointA, &pointB, &pax, &pay, &paz, &pbx, &pby, &pbz);
  // Both entries go before the result is tested, so a failed computation leaves nothing behind in
  // the archive.
  KGS_GtmpArchDeleteObject(static_cast<unsigned long>(archA));
  KGS_GtmpArchDeleteObject(static_cast<unsigned long>(archB));
  if (rc != 0) return kFailed;
  // The computation may leave point objects in the archive too; 0 means there is none. The
  // coordinates were returned separately, so the points can go.
  if (pointA) KGS_GtmpArchDeleteObject(pointA);
  if (pointB) KGS_GtmpArchDeleteObject(pointB);
  if (onA) *onA = t3DPoint{pax, pay, paz};
  if (onB) *onB = t3DPoint{pbx, pby, pbz};
  if (distance) *distance = d;
  return kOk;
}

int KV_GetPlaneFromETs(DM_ID object, int convert, kvs_geometry_object* plane) {
  if (!plane) return kUnreadable;
  static const char* const kFields[4] = {"ET_a", "ET_b", "ET_c", "ET_d"};
  double v[4] = {0, 0, 0, 0};
  int read = 0;
  for (int k = 0; k < 4; ++k) {
    const DM_ID field = object ? BdmGetObjectID(0, object, kFields[k]) : 0;
    if (field && ReadNumber(BdmGetString(field, DMA_content, 0), &v[k])) ++read;
  }
  // One readable field is enough. The texts "1", "", "x" and "5" give the plane x = 5, with two
  // fields read.
  if (read == 0) return kUnreadable;
  if (!convert) {
    plane->data.plane = CPlane{v[0], v[1], v[2], v[3]};
    return kOk;
  }
  // Converts in records of its own and writes to the caller's only after success, so a normal that
  // is too short leaves plane unchanged.
  kvs_geometry_object normal{};
  normal.type = GT_PLANE;
  normal.data.plane = CPlane{v[0], v[1], v[2], v[3]};
  kvs_geometry_object result{};
  result.type = GT_PLANE;
  if (rbrenaC(&normal, &result) != 0) return kFailed;
  plane->type = GT_PLANE;
  plane->data.planePV = result.data.planePV;
  return kOk;
}

}  // extern "C"
