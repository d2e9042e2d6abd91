/*
 * Checks the reader of the sight settings and the sight geometry against fixed result codes, entry
 * counts and coordinates. Settings() joins good entries, a polyline block and an optional tail
 * into one text, so that a case can spoil a single spot and keep the rest valid. One test feeds
 * such texts to the reader through a string stream; another reads the shipped file and checks the
 * field outlines in radians. The last two go from angle limits to an ellipse of directions, to
 * hits of a ray on a plane, and to point arrays the caller gives back through DOVA_DestroyPoints.
 */
#include "misc/sight/cognitive_sight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "base/memory.h"
#include "misc/sight/sight_geometry.h"

namespace KORVEL_UNITY_ID {

// The settings file with `names[i]` replacing entry i (1-based) and the
// given polyline block.
std::string Settings(const std::map<int, std::string>& rename, const std::string& polylines,
                     const std::string& tail = "") {
  // Entries 1 to 18, which stand ahead of the polyline block. Seven of them are stored as longs
  // and eleven as doubles, which gives the 7 and 11 in the case table. Adding, moving or removing
  // an entry changes those counts and the keys used for renaming.
  static const char* const before[] = {
      "REFLECTION_SMOOTH_POLYGONS = 1",
      "REFLECTION_USE_POLYGON_UV_PARAMETERS = 0",
      "REFLECTION_USE_PARENT_COLOR_FOR_RESOLVED_OBJECTS = 1",
      "REFLECTION_TESSELLATION_SETTINGS = 1 2 3",
      "DIRECT_VISION_ANALYSIS_SMOOTH_POLYGONS = 1",
      "DIRECT_VISION_ANALYSIS_USE_POLYGON_UV_PARAMETERS = 0",
      "DIRECT_VISION_ANALYSIS_USE_PARENT_COLOR_FOR_RESOLVED_OBJECTS = 1",
      "DIRECT_VISION_ANALYSIS_TESSELLATION_SETTINGS = 1 2 3",
      "DIRECT_VISION_ANALYSIS_EYE_MINIMUM_DISTANCES = 1 2",
      "DIRECT_VISION_ANALYSIS_SPHERE = 1 2 3 4",
      "ACUITY_ANALYSIS_SIGN_HEIGHTS = 1 2 3",
      "ACUITY_PLANE_OFFSET = 1",
      "MINIMUM_VISUAL_RANGE = 1 2 3 4",
      "SIGHT_VISUAL_RANGE_STEPS = 7",
      "SIGHT_VISUAL_RANGE_FAR_DISTANCE = 1",
      "SIGHT_OPTIMAL_VISUAL_RANGE = 1 2 3 4",
      "SIGHT_MAXIMAL_VISUAL_RANGE = 1 2 3 4",
      "SIGHT_VISUAL_FIELD_FAR_DISTANCE = 1",
  };
  // Entries 20 to 35. Number 19 is the polyline block, so a rename key of 19 has no effect. Three
  // of these go to the longs and 13 to the doubles, which brings a whole file to 10 and 24.
  static const char* const after[] = {
      "HUD_VIEW_TUNNEL_SAMPLING_FACTOR = 1",
      "HUD_INSTALLATION_SPACE_ROTATION_ANGLES = 1 2",
      "HUD_INSTALLATION_SPACE_CUBOID_OFFSETS = 1 2 3",
      "HUD_INSTALLATION_SPACE_CUBOID_X_FACTOR = 1",
      "HUD_INSTALLATION_SPACE_LCD_DEFAULT_HEIGHT = 1",
      "VISION_MOTION_ANALYSIS_ANGLE_SIZE = 1",
      "VISION_MOTION_ANALYSIS_ISOCRONES_MAX_ANGLE = 1",
      "OUTER_SIGHT_FIELD_SMOOTH_POLYGONS = 1",
      "OUTER_SIGHT_FIELD_TESSELLATION_SETTINGS = 1 2 3",
      "OUTER_SIGHT_RATING_SMOOTH_POLYGONS = 1",
      "OUTER_SIGHT_RATING_TESSELLATION_SETTINGS = 1 2 3",
      "OPTICAL_RESOLUTION_SMOOTH_POLYGONS = 1",
      "OPTICAL_RESOLUTION_STEP_SIZE = 1",
      "OPTICAL_RESOLUTION_EPSILONS = 1 2",
      "TRAFFIC_SCENERY_NONE_SPECIFIED_ROAD_OFFSET = 1",
      "DRIVEWAY_DELTAS = 1 2 3",
  };
  std::string s;
  for (int i = 0; i < 18; ++i) {
    auto it = rename.find(i + 1);
    s += (it != rename.end() ? it->second : std::string(before[i])) + "\n";
  }
  s += polylines;
  // A tail takes the place of entries 20 to 35, so its text follows the polylines directly.
  if (!tail.empty()) return s + tail;
  for (int i = 0; i < 16; ++i) {
    auto it = rename.find(i + 20);
    s += (it != rename.end() ? it->second : std::string(after[i])) + "\n";
  }
  return s;
}

// The block gives the number of polylines, then for each a "c" line with the name, the vertex
// count and one "v" line per vertex.
const char kFields[] =
    "2\nc SIGHT_OPTIMAL_VISUAL_FIELD\n3\nv 0 0\nv 10 0\nv 0 10\n"
    "c SIGHT_MAXIMAL_VISUAL_FIELD\n3\nv 0 0\nv 20 0\nv 0 20\n";

TEST(CognitiveSettings, ReaderCodes) {
  struct Case {
    const char* what;
    std::string text;
    DidezuduSettingsBase::tDidezuduSettingsReadMode mode;
    long code;
    std::size_t longs, doubles, polylines;
  };
  const auto all = DidezuduSettingsBase::READ_ALL;
  const auto fields = DidezuduSettingsBase::READ_VISUAL_FIELDS;
  // The counts show how far the reader came, since it keeps what it stored before a failure. With
  // entry 10 one value short, six longs (1 to 3, 5 to 7) and three doubles (4, 8, 9) remain. Mode
  // 1 stores neither kind, yet a wrong name at entry 4 still gives -1, so the entries ahead of the
  // fields are checked there too. A polyline of two vertices gives 10 instead of -1.
  const Case cases[] = {
      {"whole file", Settings({}, kFields), all, 0, 10, 24, 2},
      {"entry 4 renamed", Settings({{4, "REFLECTION_TESSELATION = 1 2 3"}}, kFields), all, -1, 3, 0,
       0},
      {"entry 4 renamed, mode 1", Settings({{4, "REFLECTION_TESSELATION = 1 2 3"}}, kFields),
       fields, -1, 0, 0, 0},
      {"mode 1 stops after both fields", Settings({}, kFields, "garbage = = ="), fields, 0, 0, 0,
       2},
      {"mode 0 reads on into the garbage", Settings({}, kFields, "garbage = = ="), all, -1, 7, 11,
       2},
      {"short polyline", Settings({}, "1\nc SIGHT_OPTIMAL_VISUAL_FIELD\n2\nv 0 0\nv 1 1\n"), all,
       10, 7, 11, 0},
      {"vertex without v", Settings({}, "1\nc X\n3\nv 0 0\nw 1 1\nv 2 2\n"), all, -1, 7, 11, 0},
      {"no equals sign", Settings({{1, "REFLECTION_SMOOTH_POLYGONS 1"}}, kFields), all, -1, 0, 0,
       0},
      {"name without blank", Settings({{2, "REFLECTION_USE_POLYGON_UV_PARAMETERS= 0"}}, kFields),
       all, -1, 1, 0, 0},
      {"too few values", Settings({{10, "DIRECT_VISION_ANALYSIS_SPHERE = 1 2 3"}}, kFields), all,
       -1, 6, 3, 0},
      {"empty", "", all, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    tLongMap longs;
    tDoublesMap doubles;
    tPolylineMap polylines;
    EXPECT_EQ(DidezuduSettingsBase::readParameterSettings(in, c.mode, polylines, &longs, &doubles),
              c.code)
        << c.what;
    EXPECT_EQ(longs.size(), c.longs) << c.what;
    EXPECT_EQ(doubles.size(), c.doubles) << c.what;
    EXPECT_EQ(polylines.size(), c.polylines) << c.what;
  }
  // Values land in their maps in file order.
  std::istringstream in(Settings({}, kFields));
  tLongMap longs;
  tDoublesMap doubles;
  tPolylineMap polylines;
  // A null map for the longs is accepted: those entries are read past and the doubles still
  // arrive.
  ASSERT_EQ(DidezuduSettingsBase::readParameterSettings(in, DidezuduSettingsBase::READ_ALL,
                                                        polylines, nullptr, &doubles),
            0);
  EXPECT_TRUE(longs.empty());
  EXPECT_EQ(doubles["DIRECT_VISION_ANALYSIS_SPHERE"], (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(doubles["ACUITY_PLANE_OFFSET"], (std::vector<double>{1}));
  // Index 1 is the vertex "v 20 0". The reader passes on the numbers as written, whereas the
  // outline functions in the next test give radians.
  EXPECT_EQ(polylines["SIGHT_MAXIMAL_VISUAL_FIELD"][1], (tAnglePair{20, 0}));
}

TEST(CognitiveSettings, ShippedFileAndOutlines) {
  tLongMap longs;
  tDoublesMap doubles;
  tPolylineMap polylines;
  ASSERT_EQ(DidezuduSettingsBase::readParameterSettings(longs, doubles, polylines), 0)
      << DidezuduSettingsBase::getFileName();
  // 18 entries ahead of the polylines and 16 after them make 34.
  EXPECT_EQ(longs.size() + doubles.size(), 34u);
  std::vector<tAnglePair> opt, max;
  ASSERT_EQ(DidezuduSightCalc::getOptimalBinocularVisualFieldPolarAngles(opt), 0);
  ASSERT_EQ(DidezuduSightCalc::getMaximumBinocularVisualFieldPolarAngles(max), 0);
  ASSERT_EQ(opt.size(), 37u);
  ASSERT_EQ(max.size(), 37u);
  const double deg = M_PI / 180;
  // The start values are in radians and lie beyond the expected limits, about 0.70 for 40 degrees
  // and -0.35 for -20, so points of the outline must replace them.
  double hi = -1, lo = 1, right = 0;
  for (const tAnglePair& p : max) {
    hi = std::max(hi, p.second);
    lo = std::min(lo, p.second);
    right = std::max(right, p.first);
  }
  EXPECT_NEAR(hi, 40 * deg, 1e-9);
  EXPECT_NEAR(lo, -20 * deg, 1e-9);
  EXPECT_NEAR(right, 35 * deg, 1e-9);
  EXPECT_NEAR(opt[0].first, 15 * deg, 1e-9);
  // The outline is closed: the last of the 37 points repeats the first, leaving 36 different
  // places.
  EXPECT_EQ(opt.front(), opt.back());
  EXPECT_EQ(DidezuduSettingsBase::checkPathForReadPermissions("/no/such/file"), 1);
  EXPECT_EQ(DidezuduSettingsBase::evaluatePath(""), "");
  // A variable that is not set stays in the path as text.
  EXPECT_EQ(DidezuduSettingsBase::evaluatePath("%NO_SUCH_VARIABLE_83%/x"),
            "%NO_SUCH_VARIABLE_83%/x");
}

TEST(CognitiveSight, EllipseAndIntersect) {
  std::vector<tAnglePair> a;
  // The limits come as horizontal minimum and maximum, then vertical minimum and maximum. A
  // reversed pair gives 2, whichever of the two it is.
  EXPECT_EQ(DidezuduSightCalc::calculateEllipsePolarAngles(0.5, -0.5, -0.3, 0.3, a), 2);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(DidezuduSightCalc::calculateEllipsePolarAngles(-0.5, 0.5, 0.3, -0.3, a), 2);
  // A range not centred on the line of sight: the extreme angles are the
  // limits themselves.
  ASSERT_EQ(DidezuduSightCalc::calculateEllipsePolarAngles(-0.2, 0.6, -0.1, 0.5, a), 0);
  ASSERT_EQ(a.size(), 181u);
  double hmin = 9, hmax = -9, vmin = 9, vmax = -9;
  for (const tAnglePair& p : a) {
    hmin = std::min(hmin, p.first), hmax = std::max(hmax, p.first);
    vmin = std::min(vmin, p.second), vmax = std::max(vmax, p.second);
  }
  // The extremes are picked from 181 sampled points, hence tolerances far wider than for the exact
  // coordinates below.
  EXPECT_NEAR(hmin, -0.2, 1e-3);
  EXPECT_NEAR(hmax, 0.6, 1e-3);
  EXPECT_NEAR(vmin, -0.1, 2e-3);
  EXPECT_NEAR(vmax, 0.5, 2e-3);

  t3DPoint p{};
  // The plane is z = 1. A ray from the origin along (1, 0, 1) meets it at (1, 0, 1), and a hit
  // returns 1.
  EXPECT_EQ(DidezuduSightCalc::intersect({0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 1}, p), 1);
  EXPECT_NEAR(p.x, 1, 1e-15);
  // A ray parallel to the plane returns 0; one that runs within it, here from (5, 5, 1), returns
  // 2.
  EXPECT_EQ(DidezuduSightCalc::intersect({0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, p), 0);
  EXPECT_EQ(DidezuduSightCalc::intersect({0, 0, 1}, {0, 0, 1}, {5, 5, 1}, {1, 0, 0}, p), 2);
}

TEST(CognitiveSight, VisualFieldOnAPlane) {
  const t3DPoint eye{0, 0, 0}, target{1, 0, 0}, plane{1, 0, 0};
  const t3DVector up{0, 0, 1}, normal{1, 0, 0};
  int count = -1;
  // The pointer starts out non-null without pointing to an array, so the call has to overwrite it
  // and must not use its old value.
  t3DPoint* points = reinterpret_cast<t3DPoint*>(&count);
  ASSERT_EQ(DOVA_ComputeOptVisualField(&eye, &target, &up, &plane, &normal, -0.5, 0.5, -0.3, 0.3,
                                       &count, &points),
            0);
  ASSERT_EQ(count, 181);
  EXPECT_NEAR(points[0].x, 1, 1e-12);
  // The outline starts at the horizontal maximum: a ray turned by 0.5 meets the plane x = 1 at y =
  // tan 0.5, about 0.546.
  EXPECT_NEAR(points[0].y, std::tan(0.5), 1e-12);
  EXPECT_NEAR(points[0].z, 0, 1e-12);
  EXPECT_NEAR(points[180].y, points[0].y, 1e-12);
  EXPECT_NEAR(points[180].z, points[0].z, 1e-12);
  // A quarter round: straight up by tan 0.3.
  EXPECT_NEAR(points[45].y, 0, 1e-12);
  EXPECT_NEAR(points[45].z, std::tan(0.3), 1e-12);
  EXPECT_EQ(DOVA_DestroyPoints(&points), 0);
  EXPECT_EQ(points, nullptr);

  // Failures leave the count at 0 and the array null.
  struct Case {
    double hmin, hmax;
    t3DVector normal;
    int code;
  };
  const Case cases[] = {
      {0.5, -0.5, {1, 0, 0}, 2},
      {-0.5, 0.5, {0, 0, 1}, 11},  // the first ray lies in the plane z = 0
  };
  for (const Case& c : cases) {
    count = 5;
    points = reinterpret_cast<t3DPoint*>(&count);
    EXPECT_EQ(DOVA_ComputeMaxVisualField(&eye, &target, &up, &eye, &c.normal, c.hmin, c.hmax, -0.3,
                                         0.3, &count, &points),
              c.code);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(points, nullptr);
  }
  const t3DPoint offPlane{0, 0, 5};
  // The plane z = 5 is parallel to the first ray, which is level, so there is no hit and the code
  // is 10, not 11.
  EXPECT_EQ(DOVA_ComputeOptVisualField(&eye, &target, &up, &offPlane, &up, -0.5, 0.5, -0.3, 0.3,
                                       &count, &points),
            10);
  EXPECT_EQ(DOVA_ComputeOptVisualField(nullptr, &target, &up, &plane, &normal, 0, 0, 0, 0, &count,
                                       &points),
            3);
  EXPECT_EQ(
      DOVA_ComputeOptVisualField(&eye, &target, &up, &plane, &normal, 0, 0, 0, 0, &count, nullptr),
      3);
  // A null argument is an error, but a pointer that is itself null counts as nothing to destroy
  // and gives 0.
  EXPECT_EQ(DOVA_DestroyPoints(nullptr), 3);
  t3DPoint* none = nullptr;
  EXPECT_EQ(DOVA_DestroyPoints(&none), 0);
}

}  // namespace KORVEL_UNITY_ID
