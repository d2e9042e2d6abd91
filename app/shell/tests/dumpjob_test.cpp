// DumpWorkspaces in a batch job of the program: with no workspace the job's
// picture is drawn offscreen and shows the manikin it created.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/tests/startup_fixture.h"
#include "testsupport/png_file.h"

namespace {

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
  const std::vector<unsigned char>& rgb = picture.rgb;
  int foreground = 0;
  for (std::size_t k = 0; k + 2 < rgb.size(); k += 3)
    if (rgb[k] != 0 || rgb[k + 1] != 0 || rgb[k + 2] != 51) ++foreground;
  EXPECT_GT(foreground, 10000);
}

}  // namespace
