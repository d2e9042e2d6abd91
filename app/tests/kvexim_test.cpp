// The target geometry exchange file read back into target objects: a task
// of every geometry kind written by the kernel comes back field by field,
// faces are rebuilt from the surface and curves before them without leaving
// store objects, and broken, damaged and truncated records are refused one
// by one with their lines.  Every test runs in a private working directory.
#include "app/posture/kvexim.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/posture/restrdef.h"
#include "app/tests/restriction_fixture.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

// A record as plain fields: the words (name, codes, integers, names of the
// target objects a reference names) and the numbers.
struct Fields {
  // Words are compared exactly and numbers within a tolerance, so a count or a reference that
  // comes back wrong cannot be hidden by rounding.
  std::vector<std::string> words;
  std::vector<double> numbers;
};

// The names of the target objects defined in one phase, by identifier.
std::map<long, std::string> g_ids;
// Refused definitions are listed here too, while g_ids holds only objects that got an identifier.
// Entry k belongs to entry k of g_fields.
std::vector<std::string> g_names;  // in order of definition
std::vector<Fields> g_fields;
std::vector<std::string> g_lines;
// The definition of this name gives g_failAnswer and defines nothing.
std::string g_failName;
// An answer of 0 imitates a kernel that reports success and still leaves the identifier at -1.
long g_failAnswer = 713;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Flattens an object into values that outlive it, since its arrays belong to the caller and may be
// gone after the call. Identifiers and addresses can differ between writing and reading, so
// references are replaced by names and triangle corners by their coordinates; that makes the two
// phases comparable.
Fields Dump(const kvs_geometry_object& o) {
  Fields f;
  auto w = [&](const std::string& s) { f.words.push_back(s); };
  auto i = [&](long n) { f.words.push_back(std::to_string(n)); };
  auto n = [&](double x) { f.numbers.push_back(x); };
  auto p = [&](const t3DPoint& q) { n(q.x), n(q.y), n(q.z); };
  auto ref = [&](const kvs_geometry_object_ref& r) {
    i(r.typeOfObj);
    // g_ids knows only what was defined earlier in the phase, so a curve dumped before its surface
    // would show "?" here.
    w(g_ids.count(r.objGlobalID) ? g_ids[r.objGlobalID] : "?");
  };
  w(Upper(o.name ? o.name : ""));
  i(o.type);
  const auto& d = o.data;
  switch (o.type) {
    case GT_POINT:
      p(d.point);
      break;
    case GT_LINE:
    case GT_LINE_SEGMENT:
      p(d.line.p1), p(d.line.p2);
      break;
    case GT_POLYLINE:
      i(d.polyline.numOfPoints);
      for (int k = 0; k < d.polyline.numOfPoints; ++k) p(d.polyline.points[k]);
      break;
    case GT_POLYNOMIAL_CURVE:
      i(d.polyCurve.numOfSegments);
      for (int s = 0; s < d.polyCurve.numOfSegments; ++s) {
        const tPolyCurveSegment& g = d.polyCurve.segments[s];
        i(g.order);
        for (int k = 0; k < g.order; ++k)
          n(g.weights[k].u), n(g.weights[k].v), n(g.weights[k].w), n(g.denominator[k]);
      }
      // There is one limit more than segments, hence the <=: two segments have limits at 0, 0.5
      // and 1.
      for (int k = 0; k <= d.polyCurve.numOfSegments; ++k) n(d.polyCurve.limits[k]);
      i(d.polyCurve.polyType);
      break;
    case GT_CIRCLE:
      n(d.circle.radius), n(d.circle.startAngle), n(d.circle.endAngle);
      p(d.circle.center), p(d.circle.majorAxis), p(d.circle.minorAxis);
      break;
    case GT_PLANE:
      n(d.plane.nx), n(d.plane.ny), n(d.plane.nz), n(d.plane.d);
      break;
    case GT_POLYNOMIAL_SURFACE: {
      const tPolySurface& s = d.polySurface;
      i(s.numOfSegmentsU), i(s.numOfSegmentsV);
      // The file carries one limit less than the record per direction.
      for (int k = 0; k < s.numOfSegmentsU; ++k) n(s.limitsS[k]);
      for (int k = 0; k < s.numOfSegmentsV; ++k) n(s.limitsT[k]);
      for (int a = 0; a < s.numOfSegmentsU; ++a) {
        for (int b = 0; b < s.numOfSegmentsV; ++b) {
          const tPolySurfacePatch& q = s.segments[a][b];
          i(q.ordU), i(q.ordV);
          for (int u = 0; u < q.ordU; ++u) {
            // An order of 0 in V leaves this loop without a pass, so the null weights of an empty
            // patch are never dereferenced.
            for (int v = 0; v < q.ordV; ++v) {
              const tCoefficient& c = q.weights[u][v];
              n(c.u), n(c.v), n(c.w), n(q.denominators[u][v]);
            }
          }
        }
      }
      i(s.polyType);
      break;
    }
    case GT_BSPLINE_CURVE: {
      const tBSplineCurve& c = d.bsplineCurve;
      i(c.bspType), i(c.order), i(c.numOfKnots), i(c.numOfControlPts);
      for (int k = 0; k < c.numOfKnots; ++k) n(c.knots[k]);
      for (int k = 0; k < c.numOfControlPts; ++k) p(c.controlPts[k]), n(c.weights[k]);
      n(c.tmin), n(c.tmax);
      break;
    }
    case GT_BSPLINE_SURFACE: {
      const tBSplineSurface& s = d.bsplineSurface;
      i(s.bspType), i(s.ordU), i(s.ordV), i(s.numOfKnotsU), i(s.numOfKnotsV);
      i(s.numOfControlPtsU), i(s.numOfControlPtsV);
      for (int k = 0; k < s.numOfKnotsU; ++k) n(s.knotsU[k]);
      for (int k = 0; k < s.numOfKnotsV; ++k) n(s.knotsV[k]);
      for (int a = 0; a < s.numOfControlPtsU; ++a) {
        for (int b = 0; b < s.numOfControlPtsV; ++b) p(s.controlPts[a][b]), n(s.weights[a][b]);
      }
      n(s.umin), n(s.umax), n(s.vmin), n(s.vmax);
      break;
    }
    case GT_CONS: {
      const tCurveOnSurface& c = d.cons;
      i(c.numKnots), i(c.numCtrlPoints), i(c.weights != nullptr), i(c.order);
      for (int k = 0; k < c.numKnots; ++k) n(c.knots[k]);
      for (int k = 0; k < c.numCtrlPoints; ++k) n(c.ctrlPoints[k].u), n(c.ctrlPoints[k].v);
      // Weights are optional: their presence went into the words above, and the test in the loop
      // condition keeps a null array untouched.
      for (int k = 0; c.weights && k < c.numCtrlPoints; ++k) n(c.weights[k]);
      n(c.sekCurveLower), n(c.sekCurveUpper);
      ref(c.actualSurface);
      break;
    }
    case GT_FACE:
      ref(d.face.actualSurface);
      i(d.face.numOfBoundaries);
      for (int b = 0; b < d.face.numOfBoundaries; ++b) {
        const tFaceBoundary& loop = d.face.boundaries[b];
        i(loop.numOfCurveOnSurface);
        for (int k = 0; k < loop.numOfCurveOnSurface; ++k) {
          ref(loop.curveOnSurfaceParts[k].curveOnSurfaceId);
          n(loop.curveOnSurfaceParts[k].curveOnSurfaceLower);
          n(loop.curveOnSurfaceParts[k].curveOnSurfaceUpper);
        }
      }
      break;
    case GT_TRIANGLE_LIST: {
      const tTriangleListData& t = d.triangleList;
      i(t.numOfTriangles), i(t.numOfPoints);
      for (int k = 0; k < t.numOfTriangles; ++k) {
        for (const t3DPoint* v : t.listOfTriangles[k].vertices) p(*v);
      }
      for (int k = 0; k < t.numOfPoints; ++k) p(t.listOfPoints[k]);
      break;
    }
    default:
      break;
  }
  return f;
}

// Records each definition (as the kernel receives it) and passes it on.
long Capture(long manikin, kvs_geometry_object* object, long* id) {
  // Dumped before the kernel is asked, so the fields are on record even when the definition is
  // refused.
  g_fields.push_back(Dump(*object));
  g_names.push_back(object->name ? object->name : "");
  // A forced refusal never reaches the kernel: the caller sees -1 and g_failAnswer, and no name
  // enters g_ids.
  if (!g_failName.empty() && g_failName == g_names.back()) {
    *id = -1;
    return g_failAnswer;
  }
  const long r = KVS_DefineTargetRestriObject(manikin, object, id);
  if (*id != -1) g_ids[*id] = g_names.back();
  return r;
}
void Collect(const char* line) { g_lines.push_back(line); }

// The tolerance is relative above 1 and absolute below it: 1000 may be off by 1e-6, 0.5 by 1e-9.
// The size check is an ASSERT because the loop indexes b by the length of a.
void ExpectSame(const Fields& a, const Fields& b, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(a.words, b.words);
  ASSERT_EQ(a.numbers.size(), b.numbers.size());
  for (std::size_t k = 0; k < a.numbers.size(); ++k) {
    EXPECT_NEAR(a.numbers[k], b.numbers[k], 1e-9 * std::max(1.0, std::fabs(a.numbers[k])))
        << "number " << k;
  }
}

// The exchange file has a fixed name without a directory, so each test moves into its own
// temporary directory. The hooks and the g_ variables are global and outlive a test: SetUp
// installs the hooks and empties the records, and TearDown has to take the hooks away again for
// the tests that follow.
class ExImTest : public RestrictionSceneTest {
 protected:
  void SetUp() override {
    RestrictionSceneTest::SetUp();
    char buffer[4096];
    old_ = getcwd(buffer, sizeof buffer) ? buffer : "";
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    Forget();
    KV_ExImSetDefineFunc(Capture);
    KV_ExImSetLineFunc(Collect);
  }
  void TearDown() override {
    KV_ExImSetDefineFunc(nullptr);
    KV_ExImSetLineFunc(nullptr);
    ResUtil_SetKernelOps(nullptr);
    g_failName.clear();
    g_failAnswer = 713;
    // The process has to leave the temporary directory here, because dir_ is destroyed only after
    // TearDown.
    EXPECT_EQ(chdir(old_.c_str()), 0);
    RestrictionSceneTest::TearDown();
  }
  // g_failName and g_failAnswer are left alone: Read calls this first, and a refusal set before
  // Read must still apply during it.
  static void Forget() {
    g_ids.clear();
    g_names.clear();
    g_fields.clear();
    g_lines.clear();
  }
  void Write(const std::string& text) { dir_.write("KorvelTargetGeometry.dat", text); }
  std::string File() { return korvel_test::TempDir::read(dir_.file("KorvelTargetGeometry.dat")); }
  // Reads `text` as the exchange file.
  KvExImSummary Read(const std::string& text) {
    Forget();
    Write(text);
    return KV_ExImRead(man_);
  }
  // Counted before and after a reading, this shows whether the store objects used to rebuild faces
  // were removed again.
  static long StoreObjects() {
    long count = 0;
    EXPECT_EQ(KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &count), 0);
    return count;
  }
  bool IsTarget(const std::string& name) {
    long id = -1;
    return KVS_GetTargetRestriObjectId(man_, name.c_str(), &id) == KVSERR_OK && id != -1;
  }

  korvel_test::TempDir dir_;
  std::string old_;
};

// A bad point count gives two lines, its own reason and then this one; a polyline that runs out of
// points gives this one alone.
const char* const kAbandonedPolyline =
    "#KVExIm# -> Reading PolyLine aborted. Skipping to next geometry";
const char* const kFaceAborted = "#KVExIm# -> Reading Face aborted. Skipping to next geometry";
const char* const kEnd = "#KVExIm# -> Reading aborted at end of file";

// A bilinear B-spline surface, two curves on it and a face of one boundary
// of both (as the kernel writes them).
const char* const kFaceGroup =
    "+++++\nsurf\n20309\n1\n2\n2\n4\n0\n0\n1\n1\n4\n0\n0\n1\n1\n2\n2\n"
    "0 0 0\n1\n0 10 0\n1\n10 0 0\n1\n10 10 5\n1\n0\n1\n0\n1\n"
    "+++++\nc1\n20310\n4\n0\n0\n1\n1\n2\n0.25 0.25\n0.75 0.25\n0\n2\n0\n0\n"
    "+++++\nc2\n20310\n4\n0\n0\n0.5\n0.5\n2\n0.75 0.25\n0.25 0.25\n0\n2\n0\n0\n"
    "+++++\nFACE1\n20311\n1\n2\n";

TEST_F(ExImTest, EveryKindWrittenByTheKernelComesBackAsItWasDefined) {
  // The task's geometry in the store besides the scene's point, plane and
  // face on its patch: a lower-case name comes back in upper case.
  const unsigned long line = Make(GT_LINE, "LINE");
  ASSERT_EQ(set_Line(line, &kPoint, &kCorner[1]), 0);
  const unsigned long segment = Make(GT_LINE_SEGMENT, "SEGMENT");
  ASSERT_EQ(set_LineSection(segment, &kCorner[0], &kCorner[3]), 0);
  const unsigned long polyline = Make(GT_POLYLINE, "pipe_1");
  ASSERT_EQ(set_Polygon(polyline, 4, kCorner), 0);
  const unsigned long arc = Make(GT_CIRCLE, "ARC");
  ASSERT_EQ(set_Arc(arc, 10, 20, 30, 50, 1, 0, 0, 0, 1, 0, 0, M_PI / 2), 0);
  const unsigned long curve = Make(GT_BSPLINE_CURVE, "CURVE");
  const double knots[6] = {0, 0, 0, 1, 1, 1};
  const t3DPoint control[3] = {{0, 0, 0}, {500, 250, 0}, {1000, 0, 125}};
  const double weights[3] = {1, 0.5, 1};
  ASSERT_EQ(set_BSplineCurve(curve, 3, 1, 6, knots, control, weights), 0);
  const unsigned long mesh = Make(GT_TRIANGLE_LIST, "MESH");
  t3DPoint corners[4] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 100, 50}};
  t3DTriangle triangles[2] = {};
  for (int k = 0; k < 3; ++k) {
    // The triangles share the corner array by address: the first takes corners 0, 1, 2 and the
    // second 3, 2, 1.
    triangles[0].vertices[k] = &corners[k];
    triangles[1].vertices[k] = &corners[3 - k];
  }
  tTriangleListData meshData{2, triangles, 4, corners, 0, nullptr, 0, nullptr, nullptr};
  ASSERT_EQ(set_TriangleMesh(mesh, &meshData), 0);

  // Written by the kernel as the task's rows hand their geometry over.
  const std::vector<const char*> rows = {"POINT", "LINE",  "SEGMENT", "pipe_1", "ARC",
                                         "PLANE", "CURVE", "MESH",    "FACE"};
  {
    // The kernel writes the file while EXPORT_KV_TARGET_GEOM is set. The block ends both settings
    // before the reading phase sets them the other way round.
    korvel_test::ScopedEnv exporting("EXPORT_KV_TARGET_GEOM", std::string("1"));
    korvel_test::ScopedEnv importing("IMPORT_KV_TARGET_GEOM", std::nullopt);
    tResUtilKernelOps ops{};
    ops.defineTargetObject = Capture;
    ResUtil_SetKernelOps(&ops);
    // The geometry of each row passes through Capture on its way to the kernel, which records what
    // was handed over and so what the file should give back.
    for (const char* row : rows) ResUtil_InsertGeometryIntoKvs(man_, row);
    ResUtil_SetKernelOps(nullptr);
    // The polynomial kinds, which the store does not build: the kernel
    // refuses them and writes them all the same.
    tCoefficient c0[2] = {{1, 2, 3}, {4, 5, 6}}, c1[3] = {{0.5, 0, 0}, {0, 0.25, 0}, {1, 1, 1}};
    double d0[2] = {1, 0.5}, d1[3] = {1, 1, 2};
    tPolyCurveSegment segments[2] = {{2, c0, d0}, {3, c1, d1}};
    double limits[3] = {0, 0.5, 1};
    kvs_geometry_object poly{};
    poly.name = const_cast<char*>("PolyCurve");
    poly.type = GT_POLYNOMIAL_CURVE;
    poly.data.polyCurve = {2, segments, limits, BT_RATIONAL};
    long id = 0;
    Capture(man_, &poly, &id);
    tCoefficient r0[2] = {{1, 0, 0}, {0, 1, 0}}, r1[2] = {{0, 0, 1}, {1, 1, 1}};
    tCoefficient* patchWeights[2] = {r0, r1};
    double e0[2] = {1, 2}, e1[2] = {3, 4};
    double* patchDenominators[2] = {e0, e1};
    // The second patch has order 0 in V and null arrays, so writer and reader have to go by the
    // orders and not by the pointers.
    tPolySurfacePatch patches[2] = {{2, 2, patchWeights, patchDenominators},
                                    {1, 0, nullptr, nullptr}};
    tPolySurfacePatch* patchRow = patches;
    // Each direction has one limit more than segments; as the last is not in the file, Dump
    // compares only 0.125 for s and 0 and 2 for t.
    double sLimits[2] = {0.125, 1}, tLimits[3] = {0, 2, 4};
    kvs_geometry_object surface{};
    surface.name = const_cast<char*>("PolySurf");
    surface.type = GT_POLYNOMIAL_SURFACE;
    surface.data.polySurface = {1, 2, sLimits, tLimits, &patchRow, BT_POLYNOMIAL};
    Capture(man_, &surface, &id);
    // A point after it: the surface that no face takes is handed over alone.
    kvs_geometry_object last{};
    last.name = const_cast<char*>("Last");
    last.type = GT_POINT;
    last.data.point = {0.5, -0.25, 8};
    Capture(man_, &last, &id);
  }
  const std::vector<Fields> originals = g_fields;
  std::vector<std::string> names = g_names;
  // Nine rows, five objects that FACE brings along and three defined by hand make 17.
  ASSERT_EQ(names.size(), 17u);  // the face with its surface and four curves

  // Read back: the kernel forgets its targets, the file is asked for.
  ASSERT_EQ(KVS_DelAllTargetRestriObject(), KVSERR_OK);
  const long before = StoreObjects();
  Forget();
  {
    korvel_test::ScopedEnv importing("IMPORT_KV_TARGET_GEOM", std::string("1"));
    korvel_test::ScopedEnv exporting("EXPORT_KV_TARGET_GEOM", std::nullopt);
    // This row name asks for the exchange file instead of geometry from the store; the definitions
    // still arrive in Capture through the hook set in SetUp.
    EXPECT_EQ(ResUtil_InsertGeometryIntoKvs(man_, "KVIMPORTGEOM"), 0);
  }
  for (std::string& n : names) n = Upper(n);
  EXPECT_EQ(g_names, names);
  ASSERT_EQ(g_fields.size(), originals.size());
  for (std::size_t k = 0; k < originals.size(); ++k)
    ExpectSame(g_fields[k], originals[k], names[k]);
  // The targets of the writing phase were deleted, so a name found here was defined from the file.
  for (const char* n : {"POINT", "PIPE_1", "ARC", "PATCH", "FACE_C3", "FACE", "LAST"})
    EXPECT_TRUE(IsTarget(n)) << n;
  // One progress line per record, nothing refused; the store holds what it
  // held, the scene's face and its curves among it.
  const long progress = std::count_if(g_lines.begin(), g_lines.end(), [](const std::string& l) {
    return l.rfind("************** now importing geom: ", 0) == 0;
  });
  EXPECT_EQ(progress, 17);
  EXPECT_EQ(g_lines.size(), 17u);
  EXPECT_EQ(StoreObjects(), before);
  // The file holds a curve named FACE_C0 as well. Still finding cons_[0] under that name in the
  // store shows that removing the temporary objects spared the scene's own curve.
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName("FACE_C0", &local, &type, &global, &notFound);
  EXPECT_EQ(notFound, 0);
  EXPECT_EQ(global, cons_[0]);

  // With both variables set the file is not read.
  Forget();
  korvel_test::ScopedEnv importing("IMPORT_KV_TARGET_GEOM", std::string("1"));
  korvel_test::ScopedEnv exporting("EXPORT_KV_TARGET_GEOM", std::string("1"));
  ResUtil_InsertGeometryIntoKvs(man_, "KVIMPORTGEOM");
  EXPECT_TRUE(g_names.empty());
  EXPECT_TRUE(g_lines.empty());
}

TEST_F(ExImTest, AFaceIsBuiltOnTheSurfaceAndCurvesBeforeIt) {
  const long before = StoreObjects();
  // The fields after the type are the radius, the start and end angle, the centre and the two
  // axes; the angles stand in degrees.
  const std::string arc = "+++++\npipe_1\n20305\n50\n0\n90\n1 2 3\n1 0 0\n0 1 0\n";
  const KvExImSummary s = Read(arc + kFaceGroup);
  // Surface and curves are held until the face is read, yet reach the kernel in file order with
  // the surface first, since the later parts refer to the earlier ones.
  EXPECT_EQ(g_names, (std::vector<std::string>{"PIPE_1", "SURF", "C1", "C2", "FACE1"}));
  EXPECT_EQ(s.abandoned, 0);
  EXPECT_EQ(StoreObjects(), before);
  for (const char* n : {"SURF", "C1", "C2", "FACE1"}) EXPECT_TRUE(IsTarget(n)) << n;
  ASSERT_EQ(g_fields.size(), 5u);
  // The arc reaches the kernel in its degrees (read as radians, then
  // converted back for the kernel).
  EXPECT_NEAR(g_fields[0].numbers[1], 0.0, 1e-12);
  EXPECT_NEAR(g_fields[0].numbers[2], 90.0, 1e-12);
  // The curves name the surface, the face both curves with their first and
  // last knots as limits.
  EXPECT_EQ(g_fields[2].words.back(), "SURF");
  const Fields& face = g_fields[4];
  EXPECT_EQ(face.words, (std::vector<std::string>{"FACE1", "20311", "20309", "SURF", "1", "2",
                                                  "20310", "C1", "20310", "C2"}));
  // C1 has the knots 0, 0, 1, 1 and C2 has 0, 0, 0.5, 0.5, so the limits are 0 to 1 and 0 to 0.5.
  // The face record itself holds no limits, just the counts 1 and 2.
  EXPECT_EQ(face.numbers, (std::vector<double>{0, 1, 0, 0.5}));
}

// The kernel's refusal of any part of a face abandons it; the store copies
// go again whatever the outcome.
TEST_F(ExImTest, ARefusedPartOfAFaceAbandonsIt) {
  // Names are in upper case because that is how the reader hands them over, and Capture compares
  // them unchanged. The rows follow the order of building, surface, curve, face, so the refusal
  // moves further along the group.
  const struct {
    const char* refused;
    long answer;  // 0: success claimed, nothing defined
    const char* line;
  } cases[] = {
      // The curves' surface is then no target object to refer to.
      {"SURF", 0,
       "#KVExIm# -> Creating Face aborted. Failed to convert target obj (cons)(0). Skipping to "
       "next geometry"},
      {"SURF", 713,
       "#KVExIm# -> Creating Face aborted. Failed to define target obj (surf). Skipping to next "
       "geometry"},
      {"C2", 713,
       "#KVExIm# -> Creating Face aborted. Failed to define target obj (cons)(0). Skipping to "
       "next geometry"},
      {"FACE1", 713,
       "#KVExIm# -> Creating Face aborted. Failed to define target obj (face)(0). Skipping to "
       "next geometry"},
  };
  const long before = StoreObjects();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    g_failName = c.refused;
    g_failAnswer = c.answer;
    // The group is read twice to show that a refusal leaves nothing behind that would change the
    // next face: the second one must fail at the same step with the same lines, hence the counts
    // of 2.
    const KvExImSummary s = Read(std::string(kFaceGroup) + kFaceGroup);
    EXPECT_EQ(s.abandoned, 2);
    EXPECT_EQ(std::count(g_lines.begin(), g_lines.end(), c.line), 2);
    EXPECT_EQ(std::count(g_lines.begin(), g_lines.end(), kFaceAborted), 2);
    // Nothing after the refused part is asked for.
    EXPECT_EQ(g_names.back(), c.refused);
    EXPECT_EQ(StoreObjects(), before);
  }
}

// Records the reader refuses or skips, and what it reads after them.
TEST_F(ExImTest, BrokenAndDamagedRecordsAreRefusedOneByOne) {
  // A good record placed after a bad one: P is handed over only if the reader found the next
  // separator and went on from there.
  const std::string point = "+++++\nP\n20301\n1 2 3\n";
  const std::string cut = "Error reading BSplineSurface. numOfKnotsU was illegal";
  const std::string bspSurfaceBroken = "+++++\nS\n20309\n1\n2\n2\n-1\n";
  // Each file has to give exactly these names and lines. A bad count or coordinate costs its own
  // record, and P after it still arrives; an unknown type ends the reading, so P does not. A bad
  // curve also costs the surface and curves waiting for a face. The face cases replace the last
  // two counts of kFaceGroup, one boundary and two curves: asking for three curves fails because
  // only two were read.
  const struct {
    const char* what;
    std::string file;
    std::vector<std::string> handed;
    std::vector<std::string> lines;  // beside the progress lines
  } cases[] = {
      {"empty file", "", {}, {}},
      {"blanks only", " \n\t\n", {}, {}},
      {"polyline -1, then the next record",
       "+++++\nL\n20303\n-1\n" + point,
       {"P"},
       {"#KVExIm# -> Error reading PolyLine. numOfPoints was illegal", kAbandonedPolyline}},
      {"a count below -1",
       "+++++\nL\n20303\n-7\n0 0 0\n" + point,
       {"P"},
       {"#KVExIm# -> Error reading PolyLine. numOfPoints was illegal", kAbandonedPolyline}},
      {"a count the file cannot hold",
       "+++++\nL\n20303\n1000000\n0 0 0\n1 1 1\n" + point,
       {"P"},
       {"#KVExIm# -> Error reading PolyLine. numOfPoints was illegal", kAbandonedPolyline}},
      {"a count that is no number",
       "+++++\nL\n20303\nthree\n" + point,
       {"P"},
       {"#KVExIm# -> Error reading PolyLine. numOfPoints was illegal", kAbandonedPolyline}},
      {"too few points before the next record",
       "+++++\nL\n20303\n3\n0 0 0\n1 1 1\n" + point,
       {"P"},
       {kAbandonedPolyline}},
      {"a coordinate that is no number",
       "+++++\nQ\n20301\n1 x 3\n" + point,
       {"P"},
       {"#KVExIm# -> Reading Point aborted. Skipping to next geometry"}},
      {"a coordinate that is not finite",
       "+++++\nQ\n20301\n1 nan 3\n" + point,
       {"P"},
       {"#KVExIm# -> Reading Point aborted. Skipping to next geometry"}},
      {"a polynomial curve's order -1",
       "+++++\nC\n20304\n1\n-1\n" + point,
       {"P"},
       {"#KVExIm# -> Error reading PolyCurve. order was illegal",
        " #KVExIm# ->Reading PolyCurve aborted. Skipping to next geometry"}},
      {"a B-spline surface's knot count -1",
       bspSurfaceBroken + point,
       {"P"},
       {cut, "#KVExIm# -> Reading BSplineSurface aborted. Skipping to next geometry"}},
      {"a group and code 0 are skipped", "+++++\nG\n20312\n+++++\nZ\n0\n" + point, {"P"}, {}},
      {"an unknown type ends the reading",
       "+++++\nU\n20399\n1 2 3\n" + point,
       {},
       {"#KVExIm# -> Unknown geometry type 20399. Reading aborted"}},
      {"a face without a surface before it",
       "+++++\nF\n20311\n1\n2\n" + point,
       {"P"},
       {"#KVExIm# -> Reading Face aborted. Previous data missing. Skipping to next geometry"}},
      {"a face needing more curves than were read",
       std::string(kFaceGroup).replace(std::string(kFaceGroup).rfind("1\n2\n"), 4, "1\n3\n"),
       {},
       {"#KVExIm# -> Reading Face aborted. Previous data missing. Skipping to next geometry"}},
      {"a face of three boundaries",
       std::string(kFaceGroup).replace(std::string(kFaceGroup).rfind("1\n2\n"), 4, "3\n1\n1\n0\n"),
       {},
       {kFaceAborted}},
      {"a broken curve takes the surface and curves read with it",
       std::string(kFaceGroup)
           .replace(std::string(kFaceGroup).find("20310\n4\n"), 8,
                    "20310\n-1\n+++++\nX\n20310\n4\n"),
       {},
       {"#KVExIm# -> Error reading Cons. numKnots was illegal",
        "#KVExIm# -> Reading Face aborted. Previous data missing. Skipping to next geometry"}},
      {"a surface after a surface: the first goes alone",
       "+++++\nS1\n20309\n1\n2\n2\n0\n0\n0\n0\n0\n0\n0\n0\n" + std::string(kFaceGroup),
       {"S1", "SURF", "C1", "C2", "FACE1"},
       {}},
      {"a surface left pending at the end is not handed over",
       "+++++\nS1\n20309\n1\n2\n2\n0\n0\n0\n0\n0\n0\n0\n0\n",
       {},
       {}},
      {"a triangle corner that is not a point of the list",
       "+++++\nM\n20314\n1\n3\n0 0 0\n1 0 0\n0 2 0\n0 0 0\n1 0 0\n0 1 0\n" + point,
       {"P"},
       {"#KVExIm# -> Reading TriangleList aborted. Skipping to next geometry"}},
      {"a weight count other than the control points'",
       "+++++\nW\n20310\n2\n0\n1\n2\n0 0\n1 1\n1\n1\n2\n0\n1\n" + point,
       {"P"},
       {"#KVExIm# -> Error reading Cons. numCtrlPoints was illegal",
        "#KVExIm# -> Reading Cons aborted. Skipping to next geometry"}},
      {"the end of the file inside a record", point + "+++++\nQ\n20301\n1 2\n", {"P"}, {kEnd}},
      {"the end of the file after a name", point + "+++++\nQ\n", {"P"}, {kEnd}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const KvExImSummary s = Read(c.file);
    // Even an empty file counts as opened; a missing one gives false, as the next test shows.
    EXPECT_TRUE(s.opened);
    EXPECT_EQ(g_names, c.handed);
    std::vector<std::string> lines;
    for (const std::string& l : g_lines)
      if (l.rfind("************** now importing geom: ", 0) != 0) lines.push_back(l);
    EXPECT_EQ(lines, c.lines);
    // Memory has to follow the file size and not the counts in it. The polyline claiming 1000000
    // points stands in a file of 54 bytes, so allocated may reach 64 * 54 + 4096 = 7552 at the
    // most; the count has to be checked against the rest of the file before an array is made for
    // it.
    EXPECT_LE(s.allocated, 64 * s.fileSize + 4096);
  }
}

TEST_F(ExImTest, NamesAreUpperCaseAndBoundedAndAMissingFileIsOneLine) {
  // Names are cut at 511 characters. The other 89 have to be read past as well, or they would be
  // taken for the type code and the record would be lost.
  const std::string longName(600, 'q');
  Read("+++++\n" + longName + "\n20301\n1 2 3\n+++++\nAnother\n20301\n4 5 6\n");
  ASSERT_EQ(g_names.size(), 2u);
  EXPECT_EQ(g_names[0], std::string(511, 'Q'));
  EXPECT_EQ(g_names[1], "ANOTHER");
  ExpectSame(g_fields[1], Fields{{"ANOTHER", "20301"}, {4, 5, 6}}, "ANOTHER");

  Forget();
  ASSERT_EQ(std::remove("KorvelTargetGeometry.dat"), 0);
  // Called directly because Read would write the file again.
  const KvExImSummary s = KV_ExImRead(man_);
  EXPECT_FALSE(s.opened);
  EXPECT_EQ(g_lines, std::vector<std::string>{"#KVExIm# -> Unable to open file !!"});
  EXPECT_TRUE(g_names.empty());
}

// A polynomial surface of one row of three segments is read whole.
TEST_F(ExImTest, APolynomialSurfaceOfOneRowOfThreeIsReadWhole) {
  // One segment by three. The single 0 is the one limit of the first direction and 0, 1, 2 are
  // those of the second; each segment then gives its orders 1 and 2 and two points, each with a
  // denominator.
  std::string file = "+++++\nPS\n20307\n1\n3\n0\n0\n1\n2\n";
  for (int k = 0; k < 3; ++k)
    file += "1\n2\n" + std::to_string(k) + " 0 0\n1\n0 " + std::to_string(k) + " 0\n0.5\n";
  file += "1\n+++++\nP\n20301\n1 2 3\n";
  Read(file);
  ASSERT_EQ(g_names, (std::vector<std::string>{"PS", "P"}));
  const Fields& f = g_fields[0];
  EXPECT_EQ(f.words,
            (std::vector<std::string>{"PS", "20307", "1", "3", "1", "2", "1", "2", "1", "2", "1"}));
  // Four limits, then three segments of two points with four numbers each: 4 + 24 = 28.
  ASSERT_EQ(f.numbers.size(), 4u + 3 * 8);
  // This is index 25: past the 4 limits, two segments of 8 and the first point of 4, then one
  // further to v. The loop wrote k there, so the third segment gives 2.
  EXPECT_EQ(f.numbers[4 + 2 * 8 + 4 + 1], 2.0);  // the last segment's second point
  EXPECT_EQ(f.numbers.back(), 0.5);
}

// Cut after any line, a kernel-written file hands over the records before
// the cut and refuses the one it cuts.
TEST_F(ExImTest, ATruncatedFileIsRefusedRecordByRecord) {
  {
    korvel_test::ScopedEnv exporting("EXPORT_KV_TARGET_GEOM", std::string("1"));
    korvel_test::ScopedEnv importing("IMPORT_KV_TARGET_GEOM", std::nullopt);
    t3DPoint pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}};
    double knots[4] = {0, 0, 1, 1}, weights[2] = {1, 1};
    // The corners point into pts, the same list the mesh object gets below, because a corner has
    // to be a point of the list.
    t3DTriangle triangle{{&pts[0], &pts[2], &pts[1]}, {}, {}};
    std::vector<kvs_geometry_object> all(6);
    for (kvs_geometry_object& o : all) o = {};
    all[0].type = GT_POINT;
    all[0].data.point = {1, 2, 3};
    all[1].type = GT_POLYLINE;
    all[1].data.polyline = {3, pts};
    all[2].type = GT_CIRCLE;
    all[2].data.circle = {5, 0, 45, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}};
    all[3].type = GT_BSPLINE_CURVE;
    all[3].data.bsplineCurve = {BT_POLYNOMIAL, 2, 4, knots, 2, pts, weights, 0, 1};
    all[4].type = GT_TRIANGLE_LIST;
    all[4].data.triangleList.numOfTriangles = 1;
    all[4].data.triangleList.listOfTriangles = &triangle;
    all[4].data.triangleList.numOfPoints = 3;
    all[4].data.triangleList.listOfPoints = pts;
    all[5].type = GT_PLANE;
    all[5].data.plane = {0, 0, 1, 2};
    std::vector<std::string> names = {"R0", "R1", "R2", "R3", "R4", "R5"};
    for (std::size_t k = 0; k < all.size(); ++k) {
      all[k].name = &names[k][0];
      long id = 0;
      // Goes straight to the kernel and not through Capture, since just the file it writes is
      // wanted here.
      KVS_DefineTargetRestriObject(man_, &all[k], &id);
    }
  }
  // Kept in memory because each Read below overwrites the file.
  const std::string full = File();
  // The offsets where each record ends (the next separator, or the end).
  std::vector<std::size_t> ends;
  // The search starts at 1 to pass over the separator of the first record at 0. Every hit is where
  // one record ends and the next begins, five in all, and the file size closes the sixth.
  for (std::size_t at = full.find("+++++", 1); at != std::string::npos;
       at = full.find("+++++", at + 1))
    ends.push_back(at);
  ends.push_back(full.size());
  ASSERT_EQ(ends.size(), 6u);
  // Each cut falls right after a newline and cut + 1 is the length that is kept, so lines stay
  // whole while a record may lose any number of its last lines.
  for (std::size_t cut = full.find('\n'); cut != std::string::npos;
       cut = full.find('\n', cut + 1)) {
    SCOPED_TRACE(cut);
    const KvExImSummary s = Read(full.substr(0, cut + 1));
    std::vector<std::string> expected;
    bool inside = false;
    for (std::size_t r = 0; r < ends.size(); ++r) {
      // A record is complete if it ends within the kept length. The first that does not is inside
      // only if some of it was kept. With cut + 1 equal to ends[0], record 0 is whole and nothing
      // of record 1 remains, so no refusal is expected; one line more, just the separator, and
      // record 1 must be abandoned.
      if (ends[r] <= cut + 1) {
        expected.push_back("R" + std::to_string(r));
      } else {
        inside = r == 0 || ends[r - 1] < cut + 1;
        break;
      }
    }
    EXPECT_EQ(g_names, expected);
    EXPECT_EQ(s.abandoned, inside ? 1 : 0);
    // The cut record ends at the end of the file, or at a count the rest
    // of the file cannot hold.
    const std::string last = g_lines.empty() ? "" : g_lines.back();
    const std::string tail = " aborted. Skipping to next geometry";
    const bool refused =
        last == kEnd || (last.size() > tail.size() &&
                         last.compare(last.size() - tail.size(), tail.size(), tail) == 0);
    // This checks both ways: a cut on a record boundary must not end with a refusal, and a cut
    // inside a record must.
    EXPECT_EQ(refused, inside) << last;
  }
}

}  // namespace KORVEL_UNITY_ID
