// Leaks and double frees of the container functions show in the sanitizer
// build (leak checker and address checker); the tests here release every
// container twice, refill it and release it again.
#include "base/baseutils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/kgsconvutil.h"
#include "base/memory.h"
#include "base/str.h"

namespace KORVEL_UNITY_ID {

// Zeroed tracked block of n elements, as the producers allocate them.
template <class T>
T* Arr(int n) {
  // The zero fill is relied on further down: entries that a fill skips keep null pointers, which
  // the release functions have to step over. Both position macros expand here, so these blocks
  // carry this line as their origin and not that of the caller.
  return static_cast<T*>(MemAlloc0F2(n * sizeof(T), __FILE__, __LINE__));
}

// Containers take the result as a string they own. Strings passes the buffer of a temporary
// std::string, so the text has to be duplicated before that statement ends.
char* Str(const char* s) { return StrNewF2(s, __FILE__, __LINE__); }

// Strings(3, "g") yields g0, g1 and g2 in four blocks: the pointer array and three texts. A
// release has to free the texts first, because the array holds the only pointers to them.
char** Strings(int n, const char* stem) {
  char** names = Arr<char*>(n);
  for (int i = 0; i < n; ++i) names[i] = Str((stem + std::to_string(i)).c_str());
  return names;
}

// The name is the only memory a reference owns, and a null name makes one that owns nothing. The
// ids are nonzero so that a reference left uncleared shows up when IsEmpty compares a whole
// payload with zero.
kvs_geometry_object_ref Ref(int type, const char* name) {
  kvs_geometry_object_ref r{};
  r.typeOfObj = type;
  r.objLocalID = 4;
  r.objGlobalID = 7;
  r.objName = name ? Str(name) : nullptr;
  return r;
}

template <class T>
bool AllZero(const T& v) {
  // The comparison goes by bytes, so padding counts and -0.0 fails although it equals 0.0. It
  // suits structs whose memory was cleared as a whole beforehand, as Fill and the list tests do.
  static const T zero{};
  return std::memcmp(&v, &zero, sizeof(T)) == 0;
}

// Fills `o` (cleared before) with a complete object of `type`, every owned
// member allocated.
void Fill(kvs_geometry_object* o, int type) {
  // Old pointers are overwritten here without being freed, so an object must be destroyed or hold
  // nothing before it is filled again. Clearing everything also gives IsEmpty defined bytes in
  // members and padding that the switch leaves alone.
  std::memset(o, 0, sizeof(*o));
  o->type = type;
  // The name is set before the switch, so types without a payload own memory too. Their release
  // returns an error code and still has to free this string.
  o->name = Str("object");
  auto& d = o->data;
  switch (type) {
    case GT_POINT:
      d.point = {1, 2, 3};
      break;
    case GT_LINE:
    case GT_LINE_SEGMENT:
      d.line = {{1, 2, 3}, {4, 5, 6}};
      break;
    case GT_CIRCLE:
      d.circle = {2, 0, 90, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}};
      break;
    case GT_PLANE:
      d.plane = {0, 0, 1, 5};
      break;
    case GT_SPHERE:
      d.sphere = {{1, 2, 3}, 4};
      break;
    case GT_POLYLINE:
      d.polyline.numOfPoints = 3;
      d.polyline.points = Arr<t3DPoint>(3);
      break;
    case GT_POLYNOMIAL_CURVE: {
      tPolyCurve& c = d.polyCurve;
      c.numOfSegments = 2;
      c.polyType = BT_RATIONAL;
      // There is one limit more than there are segments: 2 segments lie between 3 limits. Each
      // segment then has its own two arrays, sized by its order of 3.
      c.limits = Arr<double>(3);
      c.segments = Arr<tPolyCurveSegment>(2);
      for (int i = 0; i < 2; ++i) c.segments[i] = {3, Arr<tCoefficient>(3), Arr<double>(3)};
      break;
    }
    case GT_POLYNOMIAL_SURFACE: {
      tPolySurface& s = d.polySurface;
      s.numOfSegmentsU = 2;
      s.numOfSegmentsV = 3;
      s.polyType = BT_RATIONAL;
      s.limitsS = Arr<double>(3);
      s.limitsT = Arr<double>(4);
      s.segments = Arr<tPolySurfacePatch*>(2);
      for (int i = 0; i < 2; ++i) {
        s.segments[i] = Arr<tPolySurfacePatch>(3);
        for (int j = 0; j < 3; ++j) {
          tPolySurfacePatch& p = s.segments[i][j];
          // The orders differ from patch to patch, so a release has to read each patch's own ordU.
          // A patch takes 2 + 2·ordU blocks: the three patches with i = 0 need 6 each, those with
          // i = 1 need 8 each, 42 in all.
          p.ordU = 2 + i;
          p.ordV = 1 + j;
          p.weights = Arr<tCoefficient*>(p.ordU);
          p.denominators = Arr<double*>(p.ordU);
          for (int a = 0; a < p.ordU; ++a) {
            p.weights[a] = Arr<tCoefficient>(p.ordV);
            p.denominators[a] = Arr<double>(p.ordV);
          }
        }
      }
      break;
    }
    case GT_BSPLINE_CURVE: {
      tBSplineCurve& c = d.bsplineCurve;
      // The knot count is the number of control points plus the order: 4 + 3 = 7. The weights run
      // parallel to the control points, hence 4 of them.
      c = {BT_RATIONAL, 3, 7, Arr<double>(7), 4, Arr<t3DPoint>(4), Arr<double>(4), 0, 1};
      break;
    }
    case GT_BSPLINE_SURFACE: {
      tBSplineSurface& s = d.bsplineSurface;
      s.bspType = BT_RATIONAL;
      s.ordU = s.ordV = 2;
      // The same knot rule holds in each direction: 3 points + order 2 = 5 knots in U, and 2 + 2 =
      // 4 in V.
      s.numOfKnotsU = 5;
      s.knotsU = Arr<double>(5);
      s.numOfKnotsV = 4;
      s.knotsV = Arr<double>(4);
      s.numOfControlPtsU = 3;
      s.numOfControlPtsV = 2;
      // Points and weights are arrays of rows: numOfControlPtsU row pointers, each to a row of
      // numOfControlPtsV values. The rows have to be freed by the U count before the outer arrays
      // go.
      s.controlPts = Arr<t3DPoint*>(3);
      s.weights = Arr<double*>(3);
      for (int i = 0; i < 3; ++i) {
        s.controlPts[i] = Arr<t3DPoint>(2);
        s.weights[i] = Arr<double>(2);
      }
      s.umax = s.vmax = 1;
      break;
    }
    case GT_CONS: {
      tCurveOnSurface& c = d.cons;
      c.numKnots = 6;
      c.knots = Arr<double>(6);
      c.numCtrlPoints = 3;
      c.ctrlPoints = Arr<tParamPoint>(3);
      c.weights = Arr<double>(3);
      c.order = 3;
      // Both references carry a name of their own, so this payload owns two strings besides its
      // three arrays.
      c.actualSurface = Ref(GT_BSPLINE_SURFACE, "surface");
      c.sekCurveId = Ref(GT_BSPLINE_CURVE, "curve");
      c.sekCurveUpper = 1;
      break;
    }
    case GT_FACE: {
      tFace& f = d.face;
      f.numOfBoundaries = 2;
      f.boundaries = Arr<tFaceBoundary>(2);
      for (int i = 0; i < 2; ++i) {
        // The boundaries differ in length, 2 parts and 3 parts, so one boundary's count cannot
        // serve for the other. Only part 1 of each gets a reference; the remaining parts keep a
        // null name from the zeroed block.
        f.boundaries[i].numOfCurveOnSurface = 2 + i;
        f.boundaries[i].curveOnSurfaceParts = Arr<tCurveOnSurfacePart>(2 + i);
        // A named part: its name goes with the face (the sanitizer build
        // reports it otherwise).
        f.boundaries[i].curveOnSurfaceParts[1].curveOnSurfaceId = Ref(GT_CONS, "boundary");
      }
      f.actualSurface = Ref(GT_BSPLINE_SURFACE, "surface");
      break;
    }
    case GT_TRIANGLE_LIST: {
      tTriangleListData& t = d.triangleList;
      t.numOfTriangles = 2;
      t.listOfTriangles = Arr<t3DTriangle>(2);
      t.numOfPoints = 4;
      t.listOfPoints = Arr<t3DPoint>(4);
      t.numOfNormals = 4;
      t.listOfNormals = Arr<t3DVector>(4);
      t.numOfTexCoords = 4;
      // Texture coordinates come in pairs, so 4 of them take 8 doubles, while the count member
      // stays 4.
      t.listOfTexCoords = Arr<double>(8);
      t.textureFile = Str("skin.png");
      break;
    }
    default:  // GT_GROUP and unknown types: only the name
      break;
  }
}

// What a destroyed payload must look like.
bool IsEmpty(const kvs_geometry_object& o) {
  const auto& d = o.data;
  if (o.name) return false;
  // The type picks the branch after the release, so a release must leave it in place. The second
  // release of the same object depends on it as well.
  switch (o.type) {
    case GT_POINT:
      return AllZero(d.point);
    case GT_LINE:
    case GT_LINE_SEGMENT:
      return AllZero(d.line);
    case GT_CIRCLE:
      return AllZero(d.circle);
    case GT_PLANE:
      return AllZero(d.plane);
    case GT_SPHERE:
      return AllZero(d.sphere);
    case GT_POLYLINE:
      return AllZero(d.polyline);
    case GT_POLYNOMIAL_CURVE:
      // Fill sets BT_RATIONAL, so a kind that the release does not set back is noticed here. The
      // reset value is named outright instead of being taken for zero.
      return d.polyCurve.numOfSegments == 0 && !d.polyCurve.segments && !d.polyCurve.limits &&
             d.polyCurve.polyType == BT_POLYNOMIAL;
    case GT_POLYNOMIAL_SURFACE:
      return d.polySurface.numOfSegmentsU == 0 && d.polySurface.numOfSegmentsV == 0 &&
             !d.polySurface.limitsS && !d.polySurface.limitsT && !d.polySurface.segments &&
             d.polySurface.polyType == BT_POLYNOMIAL;
    case GT_BSPLINE_CURVE: {
      tBSplineCurve expected{};
      expected.bspType = BT_POLYNOMIAL;
      return std::memcmp(&d.bsplineCurve, &expected, sizeof(expected)) == 0;
    }
    case GT_BSPLINE_SURFACE: {
      // Comparing the whole struct also covers orders, counts and the parameter range: umax and
      // vmax, filled with 1, must be 0 again.
      tBSplineSurface expected{};
      expected.bspType = BT_POLYNOMIAL;
      return std::memcmp(&d.bsplineSurface, &expected, sizeof(expected)) == 0;
    }
    case GT_CONS:
      return AllZero(d.cons);
    case GT_FACE:
      return AllZero(d.face);
    case GT_TRIANGLE_LIST:
      return AllZero(d.triangleList);
    // The payload of such a type is unknown, so the name checked above is all that can be judged.
    default:
      return true;
  }
}

TEST(GeoObjects, EveryTypeIsReleasedAndCanBeFilledAgain) {
  const struct {
    int type;
    int rc;
  } cases[] = {
      {GT_POINT, 0},
      {GT_LINE, 0},
      {GT_POLYLINE, 0},
      {GT_POLYNOMIAL_CURVE, 0},
      {GT_CIRCLE, 0},
      {GT_PLANE, 0},
      {GT_POLYNOMIAL_SURFACE, 0},
      {GT_BSPLINE_CURVE, 0},
      {GT_BSPLINE_SURFACE, 0},
      {GT_CONS, 0},
      {GT_FACE, 0},
      {GT_GROUP, KVSERR_UNKNOWN_GEOM_TYPE},
      {GT_LINE_SEGMENT, 0},
      {GT_TRIANGLE_LIST, 0},
      {GT_SPHERE, 0},
      {GT_ALL, KVSERR_UNKNOWN_GEOM_TYPE},
      {4711, KVSERR_UNKNOWN_GEOM_TYPE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    kvs_geometry_object obj;
    Fill(&obj, c.type);
    const int first = DestroyGeoObjCont(&obj);
    const int second = DestroyGeoObjCont(&obj);  // finds nothing left to free
    // Fill drops whatever pointers are left, so anything the earlier releases missed turns into a
    // leak at this point.
    Fill(&obj, c.type);
    const int refilled = DestroyGeoObjCont(&obj);
    // The same through DestroyGeoObj on a producer's block.
    kvs_geometry_object* block = Arr<kvs_geometry_object>(1);
    Fill(block, c.type);
    // The address of the pointer is passed so that it can be set to null. For an unknown type the
    // error code comes back, yet the block has to be gone all the same.
    const int whole = DestroyGeoObj(&block);
    EXPECT_EQ(first, c.rc);
    EXPECT_EQ(second, c.rc);
    EXPECT_EQ(refilled, c.rc);
    EXPECT_EQ(whole, c.rc);
    EXPECT_EQ(block, nullptr);
    // This sees the state after the third release, the one that followed the refill.
    EXPECT_TRUE(IsEmpty(obj));
  }
  EXPECT_EQ(DestroyGeoObjCont(nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(DestroyGeoObj(nullptr), KVSERR_NULL_POINTER);
  kvs_geometry_object* none = nullptr;
  // A null address and the address of a null pointer are reported with the same code.
  EXPECT_EQ(DestroyGeoObj(&none), KVSERR_NULL_POINTER);
}

TEST(GeoObjects, PartlyFilledPayloads) {
  // A curve without segments keeps its arrays and its kind.
  kvs_geometry_object obj{};
  // numOfSegments stays 0 from the initialisation, and this count decides whether the release
  // touches the arrays at all.
  obj.type = GT_POLYNOMIAL_CURVE;
  obj.data.polyCurve.limits = Arr<double>(2);
  obj.data.polyCurve.polyType = BT_RATIONAL;
  EXPECT_EQ(DestroyGeoObjCont(&obj), 0);
  EXPECT_NE(obj.data.polyCurve.limits, nullptr);
  EXPECT_EQ(obj.data.polyCurve.polyType, BT_RATIONAL);
  // The release left this array with the caller, so it is freed here, before the next Fill
  // overwrites the pointer.
  MemFreeF2(&obj.data.polyCurve.limits, __FILE__, __LINE__);

  // A non-rational curve on a surface has no weights.
  Fill(&obj, GT_CONS);
  // Passing the pointer's address allows it to be reset. The release that follows relies on
  // finding null here, or it would free the weights twice.
  MemFreeF2(&obj.data.cons.weights, __FILE__, __LINE__);
  EXPECT_EQ(DestroyGeoObjCont(&obj), 0);
  EXPECT_TRUE(IsEmpty(obj));

  // A B-spline surface without knots in V is left alone.
  tBSplineSurface s{};
  // numOfKnotsV stays 0, which is enough for the release to leave the U knots as well, so the test
  // frees them itself.
  s.numOfKnotsU = 2;
  s.knotsU = Arr<double>(2);
  s.numOfControlPtsU = s.numOfControlPtsV = 1;
  EXPECT_EQ(DestroyBSplineSurfaceCont(&s), 0);
  EXPECT_NE(s.knotsU, nullptr);
  MemFreeF2(&s.knotsU, __FILE__, __LINE__);
  // Null counts as success here, whereas DestroyGeoObjCont reports KVSERR_NULL_POINTER for it.
  EXPECT_EQ(DestroyBSplineSurfaceCont(nullptr), 0);

  // A surface whose patch rows are missing releases what is there.
  Fill(&obj, GT_POLYNOMIAL_SURFACE);
  // This row has i = 1, so its three patches have ordU 3, and 3 × 8 = 24 blocks are freed from the
  // inside out before the row itself. The segment count stays 2, so the release meets a null row
  // and still has to free row 0.
  tPolySurfacePatch* row = obj.data.polySurface.segments[1];
  for (int j = 0; j < 3; ++j) {
    for (int a = 0; a < row[j].ordU; ++a) {
      MemFreeF2(&row[j].weights[a], __FILE__, __LINE__);
      MemFreeF2(&row[j].denominators[a], __FILE__, __LINE__);
    }
    MemFreeF2(&row[j].weights, __FILE__, __LINE__);
    MemFreeF2(&row[j].denominators, __FILE__, __LINE__);
  }
  MemFreeF2(&obj.data.polySurface.segments[1], __FILE__, __LINE__);
  EXPECT_EQ(DestroyGeoObjCont(&obj), 0);
  EXPECT_TRUE(IsEmpty(obj));
}

TEST(GeoObjects, ConvertedStoreRecordsAreReleasedHere) {
  // Plain objects made from store records of every supported kind are
  // released by DestroyGeoObj (the sanitizer build checks that nothing stays).
  for (int type :
       {GT_POLYNOMIAL_CURVE, GT_POLYNOMIAL_SURFACE, GT_BSPLINE_CURVE, GT_BSPLINE_SURFACE}) {
    SCOPED_TRACE(type);
    // The kind decides two of the sizes below: 3 segments or 2 × 3 = 6 patches, and the
    // coefficient total. That total must agree with the orders set later: 2 + 3 + 4 = 9 for the
    // curve, 6 · 2 · 2 = 24 for the surface.
    const bool surface = type == GT_POLYNOMIAL_SURFACE;
    // Curve: 3 segments; surface: 2 × 3 patches.
    tGeoObjSizes sizes{4, 3, 2, surface ? 6 : 3, 2, 3, 7, 5, 4, surface ? 24 : 9};
    KGSGeoObj* rec = nullptr;
    // An assertion that ends the test is needed, because rec is dereferenced right below.
    ASSERT_EQ(CreateGeoObjKGS(type, &rec, &sizes), 0);
    if (type == GT_POLYNOMIAL_CURVE)
      for (int s = 0; s < 3; ++s) rec->data.curve.orders[s] = 2 + s;  // 9 coefficients
    if (surface)
      for (int p = 0; p < 6; ++p) {
        rec->data.surface.ordersU[p] = 2;  // 4 coefficients per patch
        rec->data.surface.ordersV[p] = 2;
      }
    kvs_geometry_object* obj = Arr<kvs_geometry_object>(1);
    EXPECT_EQ(KGSGeoObjToCGeoObj(rec, obj), 0);
    EXPECT_EQ(obj->type, type);
    // The record goes before the object made from it. If the object still pointed into the
    // record's arrays, the next release would free them a second time.
    EXPECT_EQ(DestroyGeoObjKGS(&rec), 0);
    // The contents are released on their own first, because IsEmpty needs the block to be alive.
    // DestroyGeoObj then meets an emptied object and has only the block left to free.
    EXPECT_EQ(DestroyGeoObjCont(obj), 0);
    EXPECT_TRUE(IsEmpty(*obj));
    EXPECT_EQ(DestroyGeoObj(&obj), 0);
  }
}

// ---- Lists ----

struct ListCase {
  int type;
  // Runs three times per case: on a cleared list, on a released one and on a zeroed block. It
  // overwrites pointers without freeing them, so the list must not own anything when it is called.
  std::function<void(tListObject*)> fill;
  bool keepsLeading = false;  // only the equilibration information
};

// The table holds only types and functions. Memory is allocated when a fill runs, so each call
// yields fresh blocks and the table itself owns none.
std::vector<ListCase> ListCases() {
  return {
      {LT_POINT_COORDINATES,
       [](tListObject* l) {
         l->points = {3, Arr<t3DPoint>(3)};
       }},
      {LT_POINT_NAMES,
       [](tListObject* l) {
         l->pointNames = {3, Strings(3, "g"), Strings(3, "i")};
       }},
      {LT_POINTS_AND_NAMES,
       [](tListObject* l) {
         l->pointsAndNames = {2, Arr<t3DPoint>(2), Strings(2, "p")};
       }},
      {LT_JOINTS,
       [](tListObject* l) {
         l->joints = {2, Arr<t3DAngle>(2), Arr<long>(2)};
       }},
      {LT_MANIKINS,
       [](tListObject* l) {
         l->manikins = {2, Arr<long>(2), Strings(2, "m")};
       }},
      {LT_NAMES,
       [](tListObject* l) {
         l->names = {4, Strings(4, "n")};
       }},
      {LT_IDS,
       [](tListObject* l) {
         l->ids = {5, Arr<long>(5)};
       }},
      {LT_TARGET_LINES,
       [](tListObject* l) {
         l->targetLines = {2, Arr<CLine>(2)};
       }},
      {LT_BODYMEAS_W_STRINGS,
       [](tListObject* l) {
         l->bodyMeasStrings = {2, Arr<double>(2), Strings(2, "b")};
       }},
      {LT_POINTS_AND_IDS,
       [](tListObject* l) {
         l->idPoints = {2, Arr<long>(2), Arr<t3DPoint>(2)};
       }},
      {LT_NAME_INDICES,
       [](tListObject* l) {
         l->nameIndices = {2, Arr<long>(2)};
       }},
      {LT_TARGET_VECTORS,
       [](tListObject* l) {
         l->targetVectors = {2, Arr<t3DVector>(2)};
       }},
      {LT_ID_POLYLINES_AND_IDS,
       [](tListObject* l) {
         l->idPolylines = {2, Arr<long>(2), Arr<tIDPolyline>(2)};
         // Every polyline owns two arrays, so the list has two levels: 2 × 2 inner blocks have to
         // be freed before the outer array of polylines.
         for (int i = 0; i < 2; ++i)
           l->idPolylines.polylines[i] = {3, Arr<t3DPoint>(3), Arr<long>(3)};
       }},
      {LT_FORCES,
       [](tListObject* l) {
         l->forces = {2, Arr<long>(2), Arr<t3DVector>(2), Arr<long>(2)};
       }},
      {LT_COMPLEX_DISTANCES,
       [](tListObject* l) {
         l->complexDistances = {2, Arr<tComplexDistance>(2)};
         for (int i = 0; i < 2; ++i) {
           tComplexDistance& e = l->complexDistances.entries[i];
           e.name = Str("dist");
           e.element1 = Str("KO");
           e.element2 = i ? nullptr : Str("HAR");  // a missing string is skipped
         }
       }},
      {LT_BODYMEAS_W_IDS,
       [](tListObject* l) {
         l->bodyMeasIds = {2, Arr<long>(2), Arr<double>(2)};
       }},
      {LT_BODYMEAS_LIMITS,
       [](tListObject* l) {
         l->bodyMeasLimits = {2, Arr<long>(2), Arr<double>(2), Arr<double>(2)};
       }},
      {LT_ANGLES,
       [](tListObject* l) {
         l->angles = {2, Arr<tAngleEntry>(2)};
         for (int i = 0; i < 2; ++i)
           l->angles.entries[i] = {Str("a"), Str("e1"), Str("e2"), Str("12.5"), 12.5};
       }},
      {LT_TAMBER_REFPOINTS,
       [](tListObject* l) {
         l->tamberRefPoints = {2, Arr<tTamberRefPoint>(2)};
         for (int i = 0; i < 2; ++i) l->tamberRefPoints.points[i] = {7, Str("ref"), {1, 2, 3}};
       }},
      {LT_RENDER_POINTS,
       [](tListObject* l) {
         l->renderPoints = {2, Arr<t3DPoint>(2)};
       }},
      {LT_RENDER_LINES,
       [](tListObject* l) {
         l->renderLines = {2, Arr<CLine>(2)};
       }},
      {LT_COLLISION_RESULTS,
       [](tListObject* l) {
         l->collisions = {3, Arr<tCollisionPair>(3)};
         // The kind tells how `third` is to be read: a manikin number for 0, an object name for 1.
         // A release that ignored it would try to free the number 12 as a pointer.
         l->collisions.pairs[0].kind = 0;
         l->collisions.pairs[0].third.secondManikin = 12;  // not a name: not freed
         l->collisions.pairs[1].kind = 1;
         l->collisions.pairs[1].third.objectName = Str("table");
         // The name of this pair stays null from the zeroed block, so the right kind with a
         // missing name is covered as well.
         l->collisions.pairs[2].kind = 1;
       }},
      {LT_DOUBLE_VALUES,
       [](tListObject* l) {
         l->doubleValues = {4, Arr<double>(4)};
       }},
      {LT_EQUILIBRATION_INFO,
       [](tListObject* l) {
         tEquilibrationInfo& e = l->equilibration;
         e.equilibrationUsed = 1;
         // Of this list only the coupling arrays and their count are released. The plain values in
         // front must survive, and the test looks for this 9.81 afterwards.
         e.resultingForce.z = 9.81;
         e.numCouplings = 2;
         e.couplingIds = Arr<long>(2);
         e.couplingForces = Arr<t3DVector>(2);
         e.couplingMoments = Arr<t3DVector>(2);
       },
       true},
  };
}

TEST(ListObjects, EveryListTypeIsReleasedAndCanBeFilledAgain) {
  for (const ListCase& c : ListCases()) {
    SCOPED_TRACE(c.type);
    tListObject list;
    // The whole container is cleared, not just the part one list type uses, because the byte check
    // below runs to its end.
    std::memset(&list, 0, sizeof(list));
    c.fill(&list);
    const int first = DestroyListObjectCont(&list, c.type);
    const int second = DestroyListObjectCont(&list, c.type);
    // A shallow copy taken after both releases and before the refill, so the emptied state can
    // still be checked once the list has been used again.
    tListObject after_first = list;
    c.fill(&list);
    const int refilled = DestroyListObjectCont(&list, c.type);
    tListObject* block = Arr<tListObject>(1);
    c.fill(block);
    const int whole = DestroyListObject(&block, c.type);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(refilled, 0);
    EXPECT_EQ(whole, 0);
    EXPECT_EQ(block, nullptr);
    if (c.keepsLeading) {
      const tEquilibrationInfo& e = after_first.equilibration;
      EXPECT_EQ(e.numCouplings, 0);
      EXPECT_EQ(e.couplingIds, nullptr);
      EXPECT_EQ(e.couplingMoments, nullptr);
      EXPECT_EQ(e.equilibrationUsed, 1);
      EXPECT_EQ(e.resultingForce.z, 9.81);
    } else {
      // The count is 0 and every member after it (from the first pointer-
      // aligned slot on) null or zero.
      EXPECT_EQ(after_first.count, 0);
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&after_first);
      // With 8-byte pointers the scan starts at byte 8, since padding may lie between the count
      // and that slot. The first nonzero byte ends the test and its offset is printed.
      for (size_t b = sizeof(void*); b < sizeof(after_first); ++b) ASSERT_EQ(bytes[b], 0) << b;
    }
  }
}

TEST(ListObjects, EmptyUnknownAndNull) {
  // A count of zero or less leaves the container as it is.
  tIDList ids{0, Arr<long>(1)};
  // Only a lone tIDList lies behind the cast, so the release may touch no more than the member
  // that LT_IDS selects.
  EXPECT_EQ(DestroyListObjectCont(reinterpret_cast<tListObject*>(&ids), LT_IDS), 0);
  EXPECT_NE(ids.ids, nullptr);
  ids.count = -1;
  EXPECT_EQ(DestroyListObjectCont(reinterpret_cast<tListObject*>(&ids), LT_IDS), 0);
  EXPECT_NE(ids.ids, nullptr);
  MemFreeF2(&ids.ids, __FILE__, __LINE__);
  // Entry lists without their entry array are left as they are.
  tAngleList angles{2, nullptr};
  EXPECT_EQ(DestroyListObjectCont(reinterpret_cast<tListObject*>(&angles), LT_ANGLES), 0);
  // The count stays 2 here, unlike in a restriction list without entries, which is set to zero
  // completely.
  EXPECT_EQ(angles.count, 2);

  for (int type : {30000, 30004, 30007, 30014, 30029, 0}) {
    tListObject list{};
    EXPECT_EQ(DestroyListObjectCont(&list, type), KVSERR_INVALID_PARAMETER) << type;
  }
  // Not a list type: the block is freed all the same.
  tListObject* block = Arr<tListObject>(1);
  EXPECT_EQ(DestroyListObject(&block, 30004), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(DestroyListObjectCont(nullptr, LT_IDS), KVSERR_NULL_POINTER);
  EXPECT_EQ(DestroyListObject(nullptr, LT_IDS), KVSERR_NULL_POINTER);
  // The earlier call has set block to null, so this checks the address of a null pointer and
  // depends on that order.
  EXPECT_EQ(DestroyListObject(&block, LT_IDS), KVSERR_NULL_POINTER);
}

// Restriction entries of `type` with every string member set.
void* RestrictionEntries(int type, int n) {
  // Types that share an entry struct share a case. The release has to choose the same struct for a
  // type, because the places of the strings within an entry depend on it.
  switch (type) {
    case RT_POINT_FIXATION: {
      tFixRestri* e = Arr<tFixRestri>(n);
      for (int i = 0; i < n; ++i) e[i] = {Str("cond"), Str("H-Point"), {1, 2, 3}, 0, 20441, 5};
      return e;
    }
    case RT_LIMIT_SURF_POINT:
    case RT_LIMIT_SURF_SKIN_SURF:
    case RT_LIMIT_SURF_LIN_BODYPART: {
      tOrDistRestri* e = Arr<tOrDistRestri>(n);
      // Three strings per entry, so the list of 3 entries used in the test owns 9 texts besides
      // the entry block.
      for (int i = 0; i < n; ++i)
        e[i] = {Str("cond"), Str("body"), Str("roof"), {0, 0, 1}, 0, 10, 20441, 5};
      return e;
    }
    case RT_TARGET_POINT:
    case RT_TARGET_SKIN_SURF:
    case RT_TARGET_LIN_BODYPART: {
      tTargetRestri* e = Arr<tTargetRestri>(n);
      for (int i = 0; i < n; ++i) e[i] = {Str("cond"), Str("body"), Str("wheel"), 0, 0, 0, 5};
      return e;
    }
    case RT_JOINT_FIXATION: {
      tJointFixRestri* e = Arr<tJointFixRestri>(n);
      for (int i = 0; i < n; ++i) {
        e[i].condition = Str("");
        e[i].jointName = Str("knee");
      }
      return e;
    }
    case RT_BALANCE: {
      tBalanceRestri* e = Arr<tBalanceRestri>(n);
      for (int i = 0; i < n; ++i) e[i].condition = Str("c");
      return e;
    }
    case RT_ORIENTATION: {
      tObjOrientRestri* e = Arr<tObjOrientRestri>(n);
      for (int i = 0; i < n; ++i) {
        e[i].condition = Str("c");
        e[i].elementName = Str("HAR");
      }
      return e;
    }
    case RT_TORSO_ANGLE: {
      tTorsoAngleRestri* e = Arr<tTorsoAngleRestri>(n);
      for (int i = 0; i < n; ++i) e[i].condition = Str("c");
      return e;
    }
    case 20858: {
      tForceCouplingRestri* e = Arr<tForceCouplingRestri>(n);
      for (int i = 0; i < n; ++i) {
        e[i].condition = Str("c");
        e[i].bodyPointName = Str("PHPT");
        e[i].geomObjName = i ? nullptr : Str("wall");
      }
      return e;
    }
    default: {  // RT_LUMBAR_CURVATURE, RT_LUMBAR_SPINE_FIXATION
      tLumbarRestri* e = Arr<tLumbarRestri>(n);
      // Only the first entry gets a condition; the release has to pass over the null ones that
      // follow.
      for (int i = 0; i < n; ++i) e[i].condition = i ? nullptr : Str("c");
      return e;
    }
  }
}

TEST(ListObjects, RestrictionListsByEntryLayout) {
  for (int type : std::initializer_list<int>{
           RT_POINT_FIXATION, RT_LIMIT_SURF_POINT, RT_TARGET_POINT, RT_JOINT_FIXATION,
           RT_TARGET_SKIN_SURF, RT_LIMIT_SURF_SKIN_SURF, RT_BALANCE, RT_ORIENTATION, RT_TORSO_ANGLE,
           RT_LUMBAR_CURVATURE, RT_LUMBAR_SPINE_FIXATION, RT_LIMIT_SURF_LIN_BODYPART,
           RT_TARGET_LIN_BODYPART, 20858}) {
    SCOPED_TRACE(type);
    tRestrictionList list{3, type, RestrictionEntries(type, 3)};
    const int rc = DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_RESTRICTIONS);
    EXPECT_EQ(rc, 0);
    // Count, entry type and entry pointer must all be zero, so the type is wiped here although a
    // geometry object keeps its own.
    EXPECT_TRUE(AllZero(list));
  }
  // Without an entry array: cleared all the same.
  tRestrictionList bare{2, RT_BALANCE, nullptr};
  EXPECT_EQ(DestroyListObjectCont(reinterpret_cast<tListObject*>(&bare), LT_RESTRICTIONS), 0);
  EXPECT_TRUE(AllZero(bare));

  // Types whose entries are not known here: cleared, entries left alone.
  const struct {
    int type;
    int rc;
  } refused[] = {
      {RT_POINT_TARGET_W_TANGENT, KVSERR_NOT_YET_IMPLEMENTED},
      {RT_GRIP_MODE, KVSERR_NOT_YET_IMPLEMENTED},
      {RT_PELVIS, KVSERR_NOT_YET_IMPLEMENTED},
      {RT_TARGET_SKIN_SURF_W_TANGENT, KVSERR_NOT_YET_IMPLEMENTED},
      {RT_EXT_GRIP, KVSERR_NOT_YET_IMPLEMENTED},
      {20854, KVSERR_INVALID_PARAMETER},
      {20840, KVSERR_INVALID_PARAMETER},
      {20861, KVSERR_INVALID_PARAMETER},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.type);
    // A plain block stands in for entries of unknown layout. The pointer is kept in a separate
    // variable because the release clears the list, after which the block could not be reached
    // through it.
    void* entries = Arr<char>(64);
    tRestrictionList list{3, c.type, entries};
    EXPECT_EQ(DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_RESTRICTIONS), c.rc);
    EXPECT_TRUE(AllZero(list));
    MemFreeF2(&entries, __FILE__, __LINE__);  // still the caller's
  }
}

// ---- Data records ----

TEST(DataRecords, InitCopyDestroy) {
  tDataRecord src;
  // Every byte is set to a nonzero pattern, so a member that the initialisation skips is noticed.
  // The pointers are garbage at this stage, so it must not try to free them.
  std::memset(&src, 0x5a, sizeof(src));
  EXPECT_EQ(InitDataRecordCont(&src), 0);
  EXPECT_TRUE(AllZero(src));

  src.intCapacity = 2;
  src.intCount = 2;
  src.ints = Arr<int32_t>(2);
  src.ints[1] = 42;
  src.floatCount = 1;
  src.floats = Arr<float>(1);
  src.floats[0] = 1.5f;
  src.wordCapacity = 3;
  src.wordCount = 3;
  src.words = Arr<double>(3);
  src.words[2] = -7;
  src.tailBytes = 5;
  // Left uninitialised on purpose: the copy has to treat the target as raw memory and must not
  // free or read what it finds there.
  tDataRecord dst;
  const int rc = CopyDataRecordCont(&dst, &src);
  // The copy owns its own arrays: changing the source leaves it as it was.
  src.ints[1] = 0;
  src.words[2] = 0;
  // The values are read out now, because both records are released before the checks and their
  // arrays are gone by then.
  const int32_t copied_int = dst.ints[1];
  const double copied_word = dst.words[2];
  const bool separate = dst.ints != src.ints && dst.words != src.words;
  // The source has no doubles, and the copy must show that as a null pointer.
  const bool no_doubles = dst.doubles == nullptr;
  const long tail = dst.tailBytes;
  DestroyDataRecordCont(&src);
  EXPECT_EQ(DestroyDataRecordCont(&dst), 0);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(copied_int, 42);
  EXPECT_EQ(copied_word, -7);
  EXPECT_TRUE(separate);
  EXPECT_TRUE(no_doubles);
  EXPECT_EQ(tail, 5);
  EXPECT_TRUE(AllZero(dst));

  // All counts 0: the long members are copied, the arrays are null.
  tDataRecord empty{};
  empty.intCapacity = 9;
  // The pointer leads to a local object, so freeing it would be an error. With a count of 0 the
  // copy must neither follow it nor take it over, while the capacity of 9 is still carried across.
  empty.ints = reinterpret_cast<int32_t*>(&empty);  // not owned: count 0
  ASSERT_EQ(CopyDataRecordCont(&dst, &empty), 0);
  EXPECT_EQ(dst.intCapacity, 9);
  EXPECT_EQ(dst.ints, nullptr);
  EXPECT_EQ(CopyDataRecordCont(nullptr, &empty), KVSERR_NULL_POINTER);
}

TEST(ProcessNumbers, ApplicationAndEdition) {
  // The first two checks expect the starting value 0, so they hold only if nothing earlier in the
  // process has set these numbers.
  EXPECT_EQ(GetKorvelBranchSolution(), 0);
  EXPECT_EQ(GetApplicationName(), 0);
  EXPECT_EQ(SetApplicationName(1), 1);
  EXPECT_EQ(SetKorvelBranchSolution(3), 3);
  // Both numbers are read back after both were set, with different values 1 and 3, so a shared
  // storage place would show.
  EXPECT_EQ(GetApplicationName(), 1);
  EXPECT_EQ(GetKorvelBranchSolution(), 3);
  // The numbers outlive the test, so they go back to 0 for tests that run later and for a repeated
  // run of this one.
  SetApplicationName(0);
  SetKorvelBranchSolution(0);
}

}  // namespace KORVEL_UNITY_ID
