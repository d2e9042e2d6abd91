// The shipped CAD environment example end to end: `scripts/run-job
// examples/cad_environment.tcl OUTDIR`.  Its saved geometry data set is
// loaded back here and held against the cockpit file imported and moved
// directly through the store; its picture shows the red wheel and the green
// lever where the moved geometry projects in the default view.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/kvworkspace.h"
#include "app/shell/tests/startup_fixture.h"
#include "base/memory.h"
#include "geom/cad_import.h"
#include "geom/kgs.h"
#include "geom/measure.h"
#include "testsupport/png_file.h"
#include "testsupport/scoped_env.h"
#include "testsupport/view_projection.h"

namespace KORVEL_UNITY_ID {

using korvel_test::RepoDir;
using korvel_test::TempDir;

// The moves of the job: the wheel translated, the lever turned about z.
constexpr double kCadWheelMove[3] = {-40.0, 0.0, 30.0};
constexpr double kCadLeverTurn = 8.0;  // degrees
// The rim as examples/data/make_cockpit.cpp builds it.
constexpr double kCadRimCentre[3] = {520.0, 0.0, 480.0};
constexpr double kCadRimTilt = 25.0;  // degrees of the axis from the horizontal
constexpr double kCadRimMajor = 180.0, kCadRimMinor = 15.0;

struct CadBox {
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  double centre(int a) const { return (lo[a] + hi[a]) / 2; }
};

unsigned long CadObject(const char* name) {
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound) != 0 || notFound) return 0;
  return global;
}

bool CadBoxOf(const char* name, CadBox* box) {
  const unsigned long id = CadObject(name);
  return id && KGSU_CalcBoundingBox(1, &id, box->lo, box->hi) == 0;
}

void CadFree(tGeoIDList* objects, tIDList* groups) {
  MemFreeF2(&objects->types, __FILE__, __LINE__);
  MemFreeF2(&objects->localIDs, __FILE__, __LINE__);
  MemFreeF2(&objects->globalIDs, __FILE__, __LINE__);
  MemFreeF2(&groups->ids, __FILE__, __LINE__);
  objects->count = groups->count = 0;
}

// Applies `move` to every member of the group as the store moves objects.
template <typename Move>
bool CadMoveMembers(const char* group, Move move) {
  tGeoIDList members{0, nullptr, nullptr, nullptr};
  tIDList fathers{0, nullptr}, layers{0, nullptr};
  if (KGS_InquireGeomObjects(CadObject(group), KGS_SELECT_ALL, KGS_MATCH_EQUAL, 0, KGS_MATCH_EQUAL,
                             0, KGS_MEMBERS_ALL_LEVELS, &members, &fathers, &layers) != 0)
    return false;
  bool ok = members.count > 0;
  for (long k = 0; k < members.count; ++k) {
    const long type = members.types[k];
    const unsigned long local = static_cast<unsigned long>(members.localIDs[k]);
    if (KGS_IgnoreTransform(type, local) == 1) continue;
    ok = ok && move(type, local);
  }
  CadFree(&members, &fathers);
  MemFreeF2(&layers.ids, __FILE__, __LINE__);
  return ok;
}

// The colour's pixels: red (the wheel) or green (the lever), as drawn.
korvel_test::PixelBox CadColourBox(const korvel_test::Png& picture, int channel) {
  korvel_test::PixelBox box;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const unsigned char* p = &picture.rgb[3 * (static_cast<std::size_t>(y) * picture.width + x)];
      const int other = channel == 0 ? std::max(p[1], p[2]) : std::max(p[0], p[2]);
      if (p[channel] > 120 && other < 60) box.add(x, y);
    }
  return box;
}

struct CadEnvironmentJobScript {
  static constexpr const char* kScript = "cad_environment.tcl";
};
using CadEnvironmentJob = korvel_test::ExampleJobSuite<CadEnvironmentJobScript>;

// The data set holds the wheel and the lever where the store's own moves of
// the imported file put them, and the reference point where it was made.
TEST_F(CadEnvironmentJob, TheSavedGeometryLoadsBackMoved) {
  korvel_test::ScopedEnv rt("KORVEL_RT", RepoDir() + "/runtime");
  korvel_test::ScopedEnv local("LOCAL_DIR", std::nullopt);
  TempDir logs;
  tGeoIDList objects{0, nullptr, nullptr, nullptr};
  tIDList groups{0, nullptr};
  // The faces of a solid arrive named after it, "RIM(0)", "RIM(1)" ...
  auto faceBoxes = [](std::vector<std::string>* names, std::vector<CadBox>* boxes) {
    for (const char* solid : {"RIM", "LEVER"})
      for (int i = 0;; ++i) {
        const std::string name = std::string(solid) + "(" + std::to_string(i) + ")";
        CadBox box;
        if (!CadBoxOf(name.c_str(), &box)) break;
        names->push_back(name);
        boxes->push_back(box);
      }
  };
  std::vector<std::string> directNames, savedNames;
  std::vector<CadBox> direct, saved;

  ASSERT_EQ(KGS_Init(), 0);
  ASSERT_EQ(KGS_ImportIGESFile((RepoDir() + "/examples/data/cockpit.igs").c_str(),
                               logs.file("iges.log").c_str(), nullptr, nullptr, &objects, &groups),
            0);
  CadFree(&objects, &groups);
  CadBox before;
  ASSERT_TRUE(CadBoxOf("RIM", &before));
  const t3DVector offset{kCadWheelMove[0], kCadWheelMove[1], kCadWheelMove[2]};
  EXPECT_TRUE(CadMoveMembers(
      "RIM", [&](long type, unsigned long id) { return KGS_Translate(type, id, offset) == 0; }));
  const double angle = kCadLeverTurn * std::acos(-1.0) / 180.0;
  EXPECT_TRUE(CadMoveMembers("LEVER", [&](long, unsigned long id) {
    return KGS_RotateAroundAxis(id, 0, 0, 1, angle) == 0;
  }));
  CadBox moved;
  ASSERT_TRUE(CadBoxOf("RIM", &moved));
  faceBoxes(&directNames, &direct);
  KGS_End();

  ASSERT_EQ(KGS_Init(), 0);
  ASSERT_EQ(KGS_LoadFromFile(out_->file("data/geometry/CadEnvironment.SAT").c_str(), &objects,
                             &groups, nullptr),
            0);
  CadFree(&objects, &groups);
  faceBoxes(&savedNames, &saved);
  ASSERT_EQ(savedNames, directNames);
  EXPECT_GE(savedNames.size(), 4u);
  for (std::size_t k = 0; k < saved.size(); ++k)
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(saved[k].lo[a], direct[k].lo[a], 1e-6) << savedNames[k] << " axis " << a;
      EXPECT_NEAR(saved[k].hi[a], direct[k].hi[a], 1e-6) << savedNames[k] << " axis " << a;
    }
  // Moved at all: the wheel's box by the offset.
  for (int a = 0; a < 3; ++a)
    EXPECT_NEAR(moved.centre(a) - before.centre(a), kCadWheelMove[a], 1e-6) << a;
  const unsigned long point = CadObject("WHEEL_CENTRE");
  EXPECT_NE(point, 0u);
  CadBox p;
  ASSERT_TRUE(CadBoxOf("WHEEL_CENTRE", &p));
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(p.centre(a), kCadRimCentre[a], 1e-6);
  KGS_End();
}

// Seen in the default view's direction at the picture's scale: the scale
// follows from the drawn width of the moved rim (a torus, whose outline is
// known in closed form), the offset from the rim's centre; the lever's
// drawn box is then where its turned box projects.
TEST_F(CadEnvironmentJob, ThePictureShowsTheWheelAndTheLeverWhereTheyWereMoved) {
  const korvel_test::Png picture = korvel_test::ReadPng(out_->file("cad_environment.png"));
  ASSERT_TRUE(picture.ok);
  ASSERT_EQ(picture.width, 1024);
  ASSERT_EQ(picture.height, 768);
  tWspContext context{};
  context.clientWidth = 1024;
  context.clientHeight = 768;
  KDS_ViewData3D view{};
  ASSERT_EQ(KV_InitDefaultView(&context, &view), 0);
  const korvel_test::ViewProjection projection = korvel_test::ViewProjection::Of(view);

  const korvel_test::PixelBox rim = CadColourBox(picture, 0), lever = CadColourBox(picture, 1);
  ASSERT_FALSE(rim.empty());
  ASSERT_FALSE(lever.empty());

  const double pi = std::acos(-1.0), tilt = kCadRimTilt * pi / 180.0;
  const double axis[3] = {-std::cos(tilt), 0, std::sin(tilt)};
  double centre[3];
  for (int a = 0; a < 3; ++a) centre[a] = kCadRimCentre[a] + kCadWheelMove[a];
  auto dot = [](const double* x, const double* y) {
    return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
  };
  // The drawn rim, its faces filled, spans along a view-plane axis w the
  // half width of its outline: its centre circle's half width along w and
  // the tube's radius beyond it.
  auto halfWidth = [&](const double* w) {
    return kCadRimMajor * std::sqrt(std::max(0.0, 1 - dot(axis, w) * dot(axis, w))) + kCadRimMinor;
  };
  const double uHalf = halfWidth(projection.u), vHalf = halfWidth(projection.v);
  const double width = rim.right + 1 - rim.left, height = rim.bottom + 1 - rim.top;
  // Pixels per millimetre, and the rim's proportions at that scale.
  const double scale = width / (2 * uHalf);
  EXPECT_NEAR(height / scale / 2, vHalf, 2 / scale) << width << " x " << height << " px";

  // The pixel of a world point: the rim's centre is the drawn rim's centre.
  const double rimCol = (rim.left + rim.right + 1) / 2, rimRow = (rim.top + rim.bottom + 1) / 2;
  auto pixel = [&](const double* x, double* col, double* row) {
    const double d[3] = {x[0] - centre[0], x[1] - centre[1], x[2] - centre[2]};
    *col = rimCol + scale * dot(d, projection.u);
    *row = rimRow - scale * dot(d, projection.v);
  };
  // The lever turned about z: shaft from its foot upward, the knob above.
  const double turn = kCadLeverTurn * pi / 180.0;
  auto turned = [&](double x, double y, double z, double* out) {
    out[0] = std::cos(turn) * x - std::sin(turn) * y;
    out[1] = std::sin(turn) * x + std::cos(turn) * y;
    out[2] = z;
  };
  double foot[3], top[3], knobLow[3], knobHigh[3];
  turned(380, -300, 0, foot);
  turned(380, -300, 220, top);
  turned(380, -300, 210, knobLow);
  turned(380, -300, 250, knobHigh);
  korvel_test::PixelBox expected;
  const double up[3] = {0, 0, 1};
  auto addDisc = [&](const double* c, double radius, const double* normal) {
    // The outline of a circle: its extreme points along the view-plane axes.
    for (const double* w : {projection.u, projection.v}) {
      const double s = radius * std::sqrt(std::max(0.0, 1 - dot(normal, w) * dot(normal, w)));
      for (int sign : {-1, 1}) {
        double p[3];
        for (int a = 0; a < 3; ++a) p[a] = c[a] + sign * s * w[a];
        double col = 0, row = 0;
        pixel(p, &col, &row);
        expected.add(col, row);
      }
    }
  };
  addDisc(foot, 10.0, up);
  addDisc(top, 10.0, up);
  addDisc(knobLow, 20.0, up);
  addDisc(knobHigh, 20.0, up);
  const double tolerance = 4.0;
  EXPECT_NEAR(lever.left, expected.left, tolerance);
  EXPECT_NEAR(lever.right + 1, expected.right, tolerance);
  EXPECT_NEAR(lever.top, expected.top, tolerance);
  EXPECT_NEAR(lever.bottom + 1, expected.bottom, tolerance);
}

// A job reaches the installation's converter programs: the exports of an
// imported file answer 0 and write their files.  Exports whose converter
// fails (the file's name is taken by a folder) answer their failure.
// Whatever the outcome, no converter's log stays in TEMP.
TEST(ConverterJob, ExportsRunTheBuildsConvertersAndLeaveNoLogs) {
  TempDir out;
  const std::string job = out.write("export.tcl",
                                    "set f [open [file join $env(TEMP) results.txt] w]\n"
                                    "puts $f [ImportIGES [file join $env(KORVEL_ROOT) examples "
                                    "data cockpit.igs]]\n"
                                    "puts $f [ExportVDAFS [file join $env(TEMP) a.vda]]\n"
                                    "puts $f [ExportIGES [file join $env(TEMP) a.igs]]\n"
                                    "file mkdir [file join $env(TEMP) taken.vda] "
                                    "[file join $env(TEMP) taken.igs]\n"
                                    "puts $f [ExportVDAFS [file join $env(TEMP) taken.vda]]\n"
                                    "puts $f [ExportIGES [file join $env(TEMP) taken.igs]]\n"
                                    "close $f\n");
  ASSERT_EQ(korvel_test::RunJobScript({job, out.path()}), 0) << out.path();
  const std::string results = korvel_test::ReadFile(out.file("results.txt"));
  EXPECT_EQ(results.substr(0, 6), "0\n0\n0\n") << results;
  EXPECT_EQ(results.find("\n0\n", 5), std::string::npos) << "a failed export answered 0";
  EXPECT_FALSE(korvel_test::ReadFile(out.file("a.vda")).empty());
  EXPECT_FALSE(korvel_test::ReadFile(out.file("a.igs")).empty());
  for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("igeswriter", 0) == 0 || name.rfind("vdawriter", 0) == 0)
      ADD_FAILURE() << name << " left in TEMP";
  }
}

}  // namespace KORVEL_UNITY_ID
