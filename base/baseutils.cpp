#include "base/baseutils.h"

#include <cstring>
#include <type_traits>

#include "base/memory.h"
#include "base/str.h"

namespace {

long g_application = 0;
long g_branch_solution = 0;

template <class T>
void Free(T** p) {
  if (*p) MemFreeF2(p, __FILE__, __LINE__);
}

void FreeString(char** s) {
  if (*s) StrFreeF2(s, __FILE__, __LINE__);
}

// Frees every string of an owned array of `n` owned strings, then the array.
void FreeStrings(char*** names, int n) {
  if (*names)
    for (int i = 0; i < n; ++i) FreeString(&(*names)[i]);
  Free(names);
}

template <class T>
void FreeRows(T*** rows, int n) {
  if (*rows)
    for (int i = 0; i < n; ++i) Free(&(*rows)[i]);
  Free(rows);
}

void ClearRef(kvs_geometry_object_ref* ref) {
  FreeString(&ref->objName);
  std::memset(ref, 0, sizeof(*ref));
}

template <class T>
void Clear(T* p) {
  std::memset(p, 0, sizeof(*p));
}

void DestroyPolyCurve(tPolyCurve* c) {
  if (c->numOfSegments <= 0) return;
  Free(&c->limits);
  if (c->segments)
    for (int i = 0; i < c->numOfSegments; ++i) {
      Free(&c->segments[i].weights);
      Free(&c->segments[i].denominator);
    }
  Free(&c->segments);
  c->numOfSegments = 0;
  c->polyType = BT_POLYNOMIAL;
}

void DestroyPolySurface(tPolySurface* s) {
  if (s->numOfSegmentsU <= 0 || s->numOfSegmentsV <= 0) return;
  Free(&s->limitsS);
  Free(&s->limitsT);
  if (s->segments) {
    for (int i = 0; i < s->numOfSegmentsU; ++i) {
      tPolySurfacePatch* row = s->segments[i];
      if (row)
        for (int j = 0; j < s->numOfSegmentsV; ++j) {
          FreeRows(&row[j].weights, row[j].ordU);
          FreeRows(&row[j].denominators, row[j].ordU);
        }
      Free(&s->segments[i]);
    }
    Free(&s->segments);
  }
  s->numOfSegmentsU = 0;
  s->numOfSegmentsV = 0;
  s->polyType = BT_POLYNOMIAL;
}

void DestroyBSplineCurve(tBSplineCurve* c) {
  if (c->numOfKnots <= 0 || c->numOfControlPts <= 0) return;
  Free(&c->knots);
  Free(&c->controlPts);
  Free(&c->weights);
  Clear(c);
  c->bspType = BT_POLYNOMIAL;
}

void DestroyCons(tCurveOnSurface* c) {
  Free(&c->knots);
  Free(&c->ctrlPoints);
  Free(&c->weights);
  ClearRef(&c->actualSurface);
  ClearRef(&c->sekCurveId);
  Clear(c);
}

void DestroyFace(tFace* f) {
  if (f->boundaries) {
    for (int i = 0; i < f->numOfBoundaries; ++i) {
      tFaceBoundary& b = f->boundaries[i];
      if (b.curveOnSurfaceParts)
        for (int j = 0; j < b.numOfCurveOnSurface; ++j)
          FreeString(&b.curveOnSurfaceParts[j].curveOnSurfaceId.objName);
      Free(&b.curveOnSurfaceParts);
    }
    Free(&f->boundaries);
  }
  ClearRef(&f->actualSurface);
  f->numOfBoundaries = 0;
}

void DestroyTriangleList(tTriangleListData* t) {
  if (t->numOfPoints <= 0 || t->numOfTriangles <= 0) return;
  Free(&t->listOfPoints);
  Free(&t->listOfTriangles);
  Free(&t->listOfNormals);
  Free(&t->listOfTexCoords);
  FreeString(&t->textureFile);
  Clear(t);
}

// Frees the listed string members of `count` entries of type T, then the
// entry block.  The members are given as pointers to members, in the order
// in which they are released.
template <class T, class... M>
void FreeEntries(void** entries, int count, M... members) {
  if (*entries) {
    T* e = static_cast<T*>(*entries);
    for (int i = 0; i < count; ++i) (FreeString(&(e[i].*members)), ...);
  }
  Free(entries);
}

int DestroyRestrictions(tRestrictionList* r) {
  const int n = r->count;
  int rc = 0;
  switch (r->type) {
    case RT_POINT_FIXATION:
      FreeEntries<tFixRestri>(&r->entries, n, &tFixRestri::bodyPointName, &tFixRestri::condition);
      break;
    case RT_LIMIT_SURF_POINT:
    case RT_LIMIT_SURF_SKIN_SURF:
    case RT_LIMIT_SURF_LIN_BODYPART:
      FreeEntries<tOrDistRestri>(&r->entries, n, &tOrDistRestri::condition,
                                 &tOrDistRestri::bodyObjectName, &tOrDistRestri::geomObjName);
      break;
    case RT_TARGET_POINT:
    case RT_TARGET_SKIN_SURF:
    case RT_TARGET_LIN_BODYPART:
      FreeEntries<tTargetRestri>(&r->entries, n, &tTargetRestri::condition,
                                 &tTargetRestri::bodyObjectName, &tTargetRestri::geomObjName);
      break;
    case RT_JOINT_FIXATION:
      FreeEntries<tJointFixRestri>(&r->entries, n, &tJointFixRestri::jointName,
                                   &tJointFixRestri::condition);
      break;
    case RT_BALANCE:
      FreeEntries<tBalanceRestri>(&r->entries, n, &tBalanceRestri::condition);
      break;
    case RT_ORIENTATION:
      FreeEntries<tObjOrientRestri>(&r->entries, n, &tObjOrientRestri::elementName,
                                    &tObjOrientRestri::condition);
      break;
    case RT_TORSO_ANGLE:
      FreeEntries<tTorsoAngleRestri>(&r->entries, n, &tTorsoAngleRestri::condition);
      break;
    case RT_LUMBAR_CURVATURE:
    case RT_LUMBAR_SPINE_FIXATION:
      FreeEntries<tLumbarRestri>(&r->entries, n, &tLumbarRestri::condition);
      break;
    case 20858:  // force couplings
      FreeEntries<tForceCouplingRestri>(&r->entries, n, &tForceCouplingRestri::condition,
                                        &tForceCouplingRestri::bodyPointName,
                                        &tForceCouplingRestri::geomObjName);
      break;
    case RT_POINT_TARGET_W_TANGENT:
    case RT_GRIP_MODE:
    case RT_PELVIS:
    case RT_TARGET_SKIN_SURF_W_TANGENT:
    case RT_EXT_GRIP:
      // No entry layout known here: the entries are left to the caller.
      rc = KVSERR_NOT_YET_IMPLEMENTED;
      break;
    default:  // 20854 and everything outside the range
      rc = KVSERR_INVALID_PARAMETER;
      break;
  }
  Clear(r);
  return rc;
}

bool IsListType(int type) {
  return type >= LT_POINT_COORDINATES && type <= LT_EQUILIBRATION_INFO && type != 30004 &&
         type != 30007 && type != 30014;
}

}  // namespace

extern "C" {

int DestroyBSplineSurfaceCont(tBSplineSurface* s) {
  if (!s || s->numOfKnotsU <= 0 || s->numOfKnotsV <= 0 || s->numOfControlPtsU <= 0 ||
      s->numOfControlPtsV <= 0)
    return 0;
  Free(&s->knotsU);
  Free(&s->knotsV);
  FreeRows(&s->controlPts, s->numOfControlPtsU);
  FreeRows(&s->weights, s->numOfControlPtsU);
  Clear(s);
  s->bspType = BT_POLYNOMIAL;
  return 0;
}

int DestroyGeoObjCont(kvs_geometry_object* obj) {
  if (!obj) return KVSERR_NULL_POINTER;
  FreeString(&obj->name);
  switch (obj->type) {
    case GT_POINT:
      Clear(&obj->data.point);
      break;
    case GT_LINE:
    case GT_LINE_SEGMENT:
      Clear(&obj->data.line);
      break;
    case GT_CIRCLE:
      Clear(&obj->data.circle);
      break;
    case GT_PLANE:
      Clear(&obj->data.plane);
      break;
    case GT_SPHERE:
      Clear(&obj->data.sphere);
      break;
    case GT_POLYLINE:
      if (obj->data.polyline.numOfPoints > 0) {
        Free(&obj->data.polyline.points);
        obj->data.polyline.numOfPoints = 0;
      }
      break;
    case GT_POLYNOMIAL_CURVE:
      DestroyPolyCurve(&obj->data.polyCurve);
      break;
    case GT_POLYNOMIAL_SURFACE:
      DestroyPolySurface(&obj->data.polySurface);
      break;
    case GT_BSPLINE_CURVE:
      DestroyBSplineCurve(&obj->data.bsplineCurve);
      break;
    case GT_BSPLINE_SURFACE:
      DestroyBSplineSurfaceCont(&obj->data.bsplineSurface);
      break;
    case GT_CONS:
      DestroyCons(&obj->data.cons);
      break;
    case GT_FACE:
      DestroyFace(&obj->data.face);
      break;
    case GT_TRIANGLE_LIST:
      DestroyTriangleList(&obj->data.triangleList);
      break;
    default:
      return KVSERR_UNKNOWN_GEOM_TYPE;
  }
  return 0;
}

int DestroyGeoObj(kvs_geometry_object** obj) {
  if (!obj || !*obj) return KVSERR_NULL_POINTER;
  const int rc = DestroyGeoObjCont(*obj);
  MemFreeF2(obj, __FILE__, __LINE__);
  return rc;
}

int DestroyListObjectCont(tListObject* list, int type) {
  if (!list) return KVSERR_NULL_POINTER;
  if (!IsListType(type)) return KVSERR_INVALID_PARAMETER;
  if (type == LT_EQUILIBRATION_INFO) {
    tEquilibrationInfo& e = list->equilibration;
    if (e.numCouplings <= 0) return 0;
    Free(&e.couplingIds);
    Free(&e.couplingForces);
    Free(&e.couplingMoments);
    e.numCouplings = 0;
    return 0;
  }
  const int n = list->count;
  if (n <= 0) return 0;
  switch (type) {
    case LT_POINT_COORDINATES:
      Free(&list->points.points);
      Clear(&list->points);
      break;
    case LT_POINT_NAMES:
      FreeStrings(&list->pointNames.genericNames, n);
      FreeStrings(&list->pointNames.individualNames, n);
      list->count = 0;
      break;
    case LT_POINTS_AND_NAMES:
      Free(&list->pointsAndNames.points);
      FreeStrings(&list->pointsAndNames.names, n);
      list->count = 0;
      break;
    case LT_JOINTS:
      Free(&list->joints.angles);
      Free(&list->joints.ids);
      list->count = 0;
      break;
    case LT_MANIKINS:
      Free(&list->manikins.ids);
      FreeStrings(&list->manikins.names, n);
      Clear(&list->manikins);
      break;
    case LT_NAMES:
      FreeStrings(&list->names.names, n);
      list->count = 0;
      break;
    case LT_IDS:
      Free(&list->ids.ids);
      Clear(&list->ids);
      break;
    case LT_RESTRICTIONS:
      return DestroyRestrictions(&list->restrictions);
    case LT_TARGET_LINES:
      Free(&list->targetLines.lines);
      Clear(&list->targetLines);
      break;
    case LT_BODYMEAS_W_STRINGS:
      Free(&list->bodyMeasStrings.values);
      FreeStrings(&list->bodyMeasStrings.names, n);
      list->count = 0;
      break;
    case LT_POINTS_AND_IDS:
      Free(&list->idPoints.points);
      Free(&list->idPoints.ids);
      list->count = 0;
      break;
    case LT_NAME_INDICES:
      Free(&list->nameIndices.indices);
      list->count = 0;
      break;
    case LT_TARGET_VECTORS:
      Free(&list->targetVectors.vectors);
      Clear(&list->targetVectors);
      break;
    case LT_ID_POLYLINES_AND_IDS: {
      tIDPolylineList& l = list->idPolylines;
      Free(&l.ids);
      if (l.polylines)
        for (int i = 0; i < n; ++i) {
          Free(&l.polylines[i].points);
          Free(&l.polylines[i].ids);
        }
      Free(&l.polylines);
      Clear(&l);
      break;
    }
    case LT_FORCES:
      Free(&list->forces.bodyPointIds);
      Free(&list->forces.forces);
      Free(&list->forces.forceIds);
      list->count = 0;
      break;
    case LT_COMPLEX_DISTANCES: {
      tComplexDistanceList& l = list->complexDistances;
      if (!l.entries) return 0;
      for (int i = 0; i < n; ++i) {
        FreeString(&l.entries[i].name);
        FreeString(&l.entries[i].element1);
        FreeString(&l.entries[i].element2);
      }
      Free(&l.entries);
      Clear(&l);
      break;
    }
    case LT_BODYMEAS_W_IDS:
      Free(&list->bodyMeasIds.values);
      Free(&list->bodyMeasIds.ids);
      Clear(&list->bodyMeasIds);
      break;
    case LT_BODYMEAS_LIMITS:
      Free(&list->bodyMeasLimits.ids);
      Free(&list->bodyMeasLimits.lower);
      Free(&list->bodyMeasLimits.upper);
      Clear(&list->bodyMeasLimits);
      break;
    case LT_ANGLES: {
      tAngleList& l = list->angles;
      if (!l.entries) return 0;
      for (int i = 0; i < n; ++i) {
        FreeString(&l.entries[i].name);
        FreeString(&l.entries[i].elements1);
        FreeString(&l.entries[i].elements2);
        FreeString(&l.entries[i].angleText);
      }
      Free(&l.entries);
      Clear(&l);
      break;
    }
    case LT_TAMBER_REFPOINTS: {
      tTamberRefPointList& l = list->tamberRefPoints;
      if (!l.points) return 0;
      for (int i = 0; i < n; ++i) FreeString(&l.points[i].name);
      Free(&l.points);
      Clear(&l);
      break;
    }
    case LT_RENDER_POINTS:
      Free(&list->renderPoints.points);
      list->count = 0;
      break;
    case LT_RENDER_LINES:
      Free(&list->renderLines.lines);
      list->count = 0;
      break;
    case LT_COLLISION_RESULTS: {
      tCollisionResultList& l = list->collisions;
      if (!l.pairs) return 0;
      for (int i = 0; i < n; ++i)
        if (l.pairs[i].kind == 1) FreeString(&l.pairs[i].third.objectName);
      Free(&l.pairs);
      list->count = 0;
      break;
    }
    case LT_DOUBLE_VALUES:
      Free(&list->doubleValues.values);
      Clear(&list->doubleValues);
      break;
  }
  return 0;
}

int DestroyListObject(tListObject** list, int type) {
  if (!list || !*list) return KVSERR_NULL_POINTER;
  const int rc = DestroyListObjectCont(*list, type);
  MemFreeF2(list, __FILE__, __LINE__);
  return rc;
}

int InitDataRecordCont(tDataRecord* rec) {
  Clear(rec);
  return 0;
}

int DestroyDataRecordCont(tDataRecord* rec) {
  if (rec->intCount > 0) Free(&rec->ints);
  if (rec->floatCount > 0) Free(&rec->floats);
  if (rec->doubleCount > 0) Free(&rec->doubles);
  if (rec->wordCount > 0) Free(&rec->words);
  Clear(rec);
  return 0;
}

int CopyDataRecordCont(tDataRecord* dst, const tDataRecord* src) {
  if (!dst || !src) return KVSERR_NULL_POINTER;
  *dst = *src;
  dst->ints = nullptr;
  dst->floats = nullptr;
  dst->doubles = nullptr;
  dst->words = nullptr;
  // Copies one array; false when its block cannot be had.
  auto copy = [](auto** to, const auto* from, int count) {
    if (count <= 0) return true;
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(*from);
    auto* block =
        static_cast<std::remove_reference_t<decltype(*to)>>(MemAlloc0F2(bytes, __FILE__, __LINE__));
    if (!block) return false;
    if (from) std::memcpy(block, from, bytes);
    *to = block;
    return true;
  };
  if (!copy(&dst->ints, src->ints, src->intCount) ||
      !copy(&dst->floats, src->floats, src->floatCount) ||
      !copy(&dst->doubles, src->doubles, src->doubleCount) ||
      !copy(&dst->words, src->words, src->wordCount))
    return KVSERR_OUT_OF_MEM;
  return 0;
}

long SetApplicationName(long id) {
  g_application = id;
  return g_application;
}

long GetApplicationName(void) { return g_application; }

long SetKorvelBranchSolution(long edition) {
  g_branch_solution = edition;
  return g_branch_solution;
}

long GetKorvelBranchSolution(void) { return g_branch_solution; }

}  // extern "C"
