// DumpWorkspaces in a batch job of the program: with no workspace the job's
// picture is drawn offscreen and shows the manikin it created and the
// geometry it loaded.

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace KORVEL_UNITY_ID
