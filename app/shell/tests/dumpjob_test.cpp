// DumpWorkspaces in a batch job of the program: with no workspace the job's
// picture is drawn offscreen and shows the manikin it created.
#include <png.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/tests/startup_fixture.h"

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
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(image.width, 1024u);
  EXPECT_EQ(image.height, 768u);
  int foreground = 0;
  for (std::size_t k = 0; k + 2 < rgb.size(); k += 3)
    if (rgb[k] != 0 || rgb[k + 1] != 0 || rgb[k + 2] != 51) ++foreground;
  EXPECT_GT(foreground, 10000);
}

}  // namespace
