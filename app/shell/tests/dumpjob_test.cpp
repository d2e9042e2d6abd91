// DumpWorkspaces in a batch job of the program: with no workspace the job's
// picture is drawn offscreen and shows the manikin it created and the
// geometry it loaded; the sight analysis's eye views keep the eye's angles
// square and hide what an opaque face hides.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/tests/cockpit_geometry.h"
#include "app/shell/tests/startup_fixture.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "testsupport/png_file.h"

namespace KORVEL_UNITY_ID {

// The picture's pixels that are not the background of the workspaces.
int Foreground(const korvel_test::Png& picture) {
  int foreground = 0;
  for (std::size_t k = 0; k + 2 < picture.rgb.size(); k += 3)
    if (picture.rgb[k] != 0 || picture.rgb[k + 1] != 0 || picture.rgb[k + 2] != 51) ++foreground;
  return foreground;
}

TEST(DumpJob, TheBatchPictureShowsTheManikin) {
  korvel_test::Installation inst;
  const auto& d = inst.dir();
  const std::string png = d.file("scene.png");
  // A manikin whose H-point sits at the origin, the centre of the default
  // view.
  const std::string job =
      d.write("job.tcl",
              "if {[CreateManikinFromTypology Man 0 20601 20561 {} 20322 20163 0 0 0 0 "
              "20383 20402 20422 21041 0 2012 21404 0] ne 0} { error create }\n"
              "if {[DumpWorkspaces {" +
                  png + "}] ne 0} { error dump }\n");
  ASSERT_EQ(inst.Run({job}, {}), 0) << inst.Log("stderr");
  const korvel_test::Png picture = korvel_test::ReadPng(png);
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(picture.width, 1024);
  EXPECT_EQ(picture.height, 768);
  EXPECT_GT(Foreground(picture), 10000);
}

// A geometry archive loaded by OpenGeometryArchiveSetNew is in the picture:
// with nothing else in the scene, the picture without the archive is all
// background and the one with it shows the plane and the segment.
TEST(DumpJob, TheBatchPictureShowsLoadedGeometry) {
  korvel_test::Installation inst;
  const auto& d = inst.dir();
  const std::string archives = d.file("archives");
  ASSERT_EQ(::mkdir(archives.c_str(), 0700), 0);
  {
    ASSERT_EQ(KGS_Init(), 0);
    unsigned long local = 0, plane = 0, segment = 0;
    long changed = 0;
    char* name = nullptr;
    ASSERT_EQ(KGS_Create(GT_PLANE, 0, "E1", &changed, &local, &plane, &name), 0);
    StrFreeF2(&name, __FILE__, __LINE__);
    ASSERT_EQ(set_Plane(plane, 1, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(KGS_Create(GT_LINE_SEGMENT, 0, "S1", &changed, &local, &segment, &name), 0);
    StrFreeF2(&name, __FILE__, __LINE__);
    const t3DPoint ends[2] = {{0, -300, -300}, {0, 300, 300}};
    ASSERT_EQ(set_LineSection(segment, &ends[0], &ends[1]), 0);
    ASSERT_EQ(KGS_SaveToFile((archives + "/cell.SAT").c_str(), -1, -1), 0);
    KGS_End();
  }
  auto picture = [&](const std::string& stem, bool open) {
    const std::string png = d.file(stem + ".png");
    const std::string job = d.write(
        stem + ".tcl",
        std::string(open ? "if {[OpenGeometryArchiveSetNew cell] ne 0} { error open }\n" : "") +
            "if {[DumpWorkspaces {" + png + "}] ne 0} { error dump }\n");
    EXPECT_EQ(inst.Run({job}, {"ARCHIVP=" + archives}), 0) << inst.Log("stderr");
    return korvel_test::ReadPng(png);
  };
  const korvel_test::Png empty = picture("empty", false);
  ASSERT_TRUE(empty.ok);
  EXPECT_EQ(Foreground(empty), 0);
  const korvel_test::Png loaded = picture("loaded", true);
  ASSERT_TRUE(loaded.ok);
  EXPECT_GT(Foreground(loaded), 1000);
}

// Pictures made in a loop keep the program's memory flat: the same manikin
// drawn again and again, and a new manikin for every picture (each picture
// used to keep its offscreen buffers, about 10 MB, and a manikin's drawing
// about 1 MB more).  The job prints its resident set size after each
// picture; the growth from rounds 6-10 to rounds 26-30 (the median of each,
// after the first pictures have filled the caches) is what is judged.
TEST(DumpJob, PicturesInALoopKeepTheMemoryFlat) {
  korvel_test::Installation inst;
  const auto& d = inst.dir();
  const std::string png = d.file("loop.png");
  const std::string job = d.write(
      "loop.tcl",
      "proc rss {} { set f [open /proc/[pid]/status]; set s [read $f]; close $f\n"
      "  regexp {VmRSS:\\s+(\\d+)} $s -> kb; return $kb }\n"
      "proc man {} { if {[CreateManikinFromTypology Man 0 20601 20561 {} 20322 20163 0 0 0 0 "
      "20383 20402 20422 21041 0 2012 21404 0] ne 0} { error create } }\n"
      "man\n"
      "for {set i 1} {$i <= 30} {incr i} {\n"
      "  if {[DumpWorkspaces {" + png + "}] ne 0} { error dump }\n"
      "  puts \"same [rss]\" }\n"
      "for {set i 1} {$i <= 30} {incr i} {\n"
      "  DeleteAllManikins; man\n"
      "  if {[DumpWorkspaces {" + png + "}] ne 0} { error dump }\n"
      "  puts \"new [rss]\" }\n");
  // Freed memory is used again at once also under the address sanitizer,
  // and from one arena, so that the resident size follows what is kept.
  std::string asan = "quarantine_size_mb=0";
  if (const char* value = std::getenv("ASAN_OPTIONS")) asan = std::string(value) + ":" + asan;
  ASSERT_EQ(inst.Run({job}, {"ASAN_OPTIONS=" + asan, "MALLOC_ARENA_MAX=1"}), 0)
      << inst.Log("stderr");
  std::istringstream out(inst.Log("stdout"));
  std::vector<long> same, fresh;
  std::string kind;
  long kb = 0;
  while (out >> kind >> kb) (kind == "same" ? same : fresh).push_back(kb);
  ASSERT_EQ(same.size(), 30u);
  ASSERT_EQ(fresh.size(), 30u);
  auto median = [](const std::vector<long>& rss, std::size_t from) {
    std::vector<long> five(rss.begin() + from, rss.begin() + from + 5);
    std::sort(five.begin(), five.end());
    return five[2];
  };
  // At most 8 MB over 20 pictures (400 kB a picture).
  for (const auto* rss : {&same, &fresh}) {
    const long early = median(*rss, 5), late = median(*rss, 25);
    EXPECT_LT(late - early, 8000) << (rss == &same ? "same" : "new") << " manikin: RSS " << early
                                  << " -> " << late << " kB";
  }
}

// The sight analysis's eye views and the batch picture of a scene of three
// OBJ squares in front of a seated man's eyes: red 200 mm square 500 mm
// before the eyes' midpoint across the line of sight, blue 100 mm square
// 800 mm away straight behind it, green 80 mm square 700 mm away 20 degrees
// to the left.  The squares are placed from the eye midpoint and fixation
// point this man's model data export gives; the pictures are checked against
// the squares projected from the eyes the job itself exports.
class EyeViewJob : public ::testing::Test {
 protected:
  using P3 = korvel_cockpit::P3;
  struct Square {
    const char* name;
    std::array<P3, 4> corners;
  };
  // One eye's picture with the eye and the fixation point the job
  // exported, and the box of the red square's pixels.
  struct EyePicture {
    korvel_test::Png png;
    P3 eye, fix;
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    int blue = 0;  // pixels in the blue square's colour
  };
  using TangentBox = std::array<std::array<double, 2>, 2>;  // {right, up} x {min, max}

  static P3 Cross(P3 a, P3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static P3 Unit(P3 a) { return (1.0 / korvel_cockpit::Norm(a)) * a; }

  static void SetUpTestSuite() {
    inst_ = new korvel_test::Installation;
    const auto& d = inst_->dir();
    // The squares stand before the eyes of the manikin as the posture
    // model's start posture puts them: a first job exports where they are.
    const std::string create =
        "if {[CreateManikinFromTypology Sight 0 20601 20561 {" + korvel_test::RepoDir() +
        "/runtime/data/posture_models/auto.pap} 20322 20163 0 0 0 0 20383 20402 "
        "20422 21041 0 2012 21404 Korvel] ne 0} { error create }\n";
    code_ = inst_->Run({d.write("where.tcl", create + "if {[ExportExp {" + d.file("where.exp") +
                                                     "}] ne 0} { error export }\n")});
    if (code_ != 0) {
      log_ = inst_->Log("stderr");
      return;
    }
    const std::map<std::string, P3> where =
        korvel_cockpit::ExportedPoints(korvel_test::ReadFile(d.file("where.exp")));
    if (!where.count("GAUL") || !where.count("GAUR") || !where.count("PFIX")) {
      code_ = -1;
      log_ = "the eyes or the fixation point not exported";
      return;
    }
    const P3 eye = 0.5 * (where.at("GAUL") + where.at("GAUR")), fix = where.at("PFIX");
    const P3 ahead = Unit(fix - eye), right = Unit(Cross(ahead, {0, 0, 1})),
             up = Cross(right, ahead);
    auto square = [&](const char* name, P3 centre, double half) {
      Square s{name, {}};
      const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int k = 0; k < 4; ++k)
        s.corners[k] = centre + (half * signs[k][0]) * right + (half * signs[k][1]) * up;
      return s;
    };
    const double turn = 20 * korvel_cockpit::kPi / 180;
    const P3 left = std::cos(turn) * ahead - std::sin(turn) * right;
    squares_ = {square("red", eye + 500.0 * ahead, 100), square("blue", eye + 800.0 * ahead, 50),
                square("green", eye + 700.0 * left, 40)};
    std::string obj = "mtllib scene.mtl\n", mtl;
    int vertex = 1;
    const char* colours[3] = {"1 0 0", "0 0 1", "0 1 0"};
    for (std::size_t i = 0; i < squares_.size(); ++i) {
      const Square& s = squares_[i];
      mtl += std::string("newmtl ") + s.name + "\nKa " + colours[i] + "\nKd " + colours[i] + "\n";
      obj += std::string("g ") + s.name + "\nusemtl " + s.name + "\n";
      for (const P3& p : s.corners)
        obj += "v " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) +
               "\n";
      obj += "f " + std::to_string(vertex) + " " + std::to_string(vertex + 1) + " " +
             std::to_string(vertex + 2) + " " + std::to_string(vertex + 3) + "\n";
      vertex += 4;
    }
    d.write("scene.mtl", mtl);
    const std::string scene = d.write("scene.obj", obj);
    auto job = [&](const std::string& stem, bool sight) {
      return d.write(stem + ".tcl",
                     create + "if {[ImportOBJ {" +
                         scene + "}] ne 0} { error import }\n" +
                         (sight ? "if {[DlgSightAnalysis] ne 0} { error sight }\n" : "") +
                         "if {[DumpWorkspaces {" + d.file(stem + ".png") +
                         "}] ne 0} { error dump }\n"
                         "if {[ExportExp {" +
                         d.file(stem + ".exp") + "}] ne 0} { error export }\n");
    };
    code_ = inst_->Run({job("eyes", true)});
    if (code_ == 0) code_ = inst_->Run({job("plain", false)});
    if (code_ != 0) log_ = inst_->Log("stderr");
  }
  static void TearDownTestSuite() {
    delete inst_;
    inst_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(code_, 0) << log_; }

  // A pixel's colour as one of the squares' (lit, so by its hue): r, g, b,
  // or 0 for anything else (the background is (0, 0, 51)).
  static char Hue(const korvel_test::Png& p, int x, int y) {
    const unsigned char* c = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
    const int r = c[0], g = c[1], b = c[2];
    if (r > 60 && r > 2 * g && r > 2 * b) return 'r';
    if (g > 60 && g > 2 * r && g > 2 * b) return 'g';
    if (b > 110 && b > 2 * r && b > 2 * g) return 'b';
    return 0;
  }
  // The tangent coordinates (right, up) of p seen from the eye looking at
  // the fixation point, up being the world's z made orthogonal.
  static std::array<double, 2> Tangent(P3 eye, P3 fix, P3 p) {
    const P3 ahead = Unit(fix - eye), right = Unit(Cross(ahead, {0, 0, 1})),
             up = Cross(right, ahead);
    const P3 q = p - eye;
    const double z = korvel_cockpit::Dot(q, ahead);
    return {korvel_cockpit::Dot(q, right) / z, korvel_cockpit::Dot(q, up) / z};
  }
  // The picture of eye k (1 left, 2 right).
  static EyePicture Picture(int k) {
    EyePicture e;
    const std::map<std::string, P3> points =
        korvel_cockpit::ExportedPoints(korvel_test::ReadFile(inst_->dir().file("eyes.exp")));
    if (!points.count("GAUL") || !points.count("GAUR") || !points.count("PFIX")) {
      ADD_FAILURE() << "the eyes or the fixation point not exported";
      return e;
    }
    e.eye = points.at(k == 1 ? "GAUL" : "GAUR");
    e.fix = points.at("PFIX");
    e.png = korvel_test::ReadPng(inst_->dir().file("eyes_" + std::to_string(k) + ".png"));
    const korvel_test::Png& p = e.png;
    e.x0 = p.width, e.y0 = p.height;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const char h = Hue(p, x, y);
        if (h == 'b') ++e.blue;
        if (h != 'r') continue;
        e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
        e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
      }
    return e;
  }
  // A square's tangent box seen from the picture's eye.
  static TangentBox Box(const EyePicture& e, const Square& s) {
    TangentBox t{{{1e9, -1e9}, {1e9, -1e9}}};
    for (const P3& c : s.corners) {
      const auto tc = Tangent(e.eye, e.fix, c);
      for (int a = 0; a < 2; ++a)
        t[a][0] = std::min(t[a][0], tc[a]), t[a][1] = std::max(t[a][1], tc[a]);
    }
    return t;
  }
  // Pixels per unit of tangent up, from the red square's height.
  static double Scale(const EyePicture& e) {
    const TangentBox t = Box(e, squares_[0]);
    return (e.y1 - e.y0 + 1) / (t[1][1] - t[1][0]);
  }

  static inline korvel_test::Installation* inst_ = nullptr;
  static inline int code_ = -1;
  static inline std::string log_;
  static inline std::vector<Square> squares_;
};

// Each eye's picture keeps the eye's angles square: the red square, seen
// straight on, spans as many pixels per unit of tangent across as up, and
// it stands where the projection from that eye (parallax included) puts it.
TEST_F(EyeViewJob, EyeViewsKeepTheEyesAnglesSquare) {
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k == 1 ? "left eye" : "right eye");
    const EyePicture e = Picture(k);
    ASSERT_TRUE(e.png.ok);
    ASSERT_GT(e.x1, e.x0);
    ASSERT_GT(e.y1, e.y0);
    const TangentBox t = Box(e, squares_[0]);
    const double width = t[0][1] - t[0][0], up = Scale(e);
    // Within two pixels over the square's width.
    EXPECT_NEAR(e.x1 - e.x0 + 1, up * width, 2.0)
        << (e.x1 - e.x0 + 1) << " x " << (e.y1 - e.y0 + 1) << " px";
    const double centre = (e.x0 + e.x1 + 1) / 2.0,
                 mine = e.png.width / 2.0 + up * (t[0][0] + t[0][1]) / 2;
    EXPECT_NEAR(centre, mine, 1.5);
  }
}

// Each eye's picture hides what the red face hides: every pixel inside the
// blue square's projection (two pixels in from its edges) shows the red
// face, and no pixel shows the blue square's colour.
TEST_F(EyeViewJob, EyeViewsHideWhatAnOpaqueFaceHides) {
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k == 1 ? "left eye" : "right eye");
    const EyePicture e = Picture(k);
    ASSERT_TRUE(e.png.ok);
    ASSERT_GT(e.y1, e.y0);
    const TangentBox b = Box(e, squares_[1]);
    const double s = Scale(e), w = e.png.width / 2.0, h = e.png.height / 2.0;
    int inside = 0, red = 0;
    for (int y = static_cast<int>(h - s * b[1][1]) + 2; y <= static_cast<int>(h - s * b[1][0]) - 2;
         ++y)
      for (int x = static_cast<int>(w + s * b[0][0]) + 2;
           x <= static_cast<int>(w + s * b[0][1]) - 2; ++x, ++inside)
        if (Hue(e.png, x, y) == 'r') ++red;
    EXPECT_GT(inside, 100);
    EXPECT_EQ(red, inside);
    EXPECT_EQ(e.blue, 0);
  }
}

// The batch picture draws the faces filled in their materials' colours:
// the red square covers an area, not only its outline.
TEST_F(EyeViewJob, TheBatchPictureFillsTheFaces) {
  const korvel_test::Png p = korvel_test::ReadPng(inst_->dir().file("plain.png"));
  ASSERT_TRUE(p.ok);
  int x0 = p.width, x1 = -1, y0 = p.height, y1 = -1, red = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (Hue(p, x, y) == 'r') {
        ++red;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  ASSERT_GT(x1 - x0, 10);
  ASSERT_GT(y1 - y0, 10);
  // The square is seen as a parallelogram in its box: drawn as an outline,
  // it would light fewer pixels than its box's perimeter, 2 (w + h).
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  EXPECT_GT(red, 4 * (w + h)) << w << " x " << h;
}

}  // namespace KORVEL_UNITY_ID
