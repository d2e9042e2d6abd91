// The shipped landmark example end to end: `scripts/run-job
// examples/landmark_manikin.tcl OUTDIR` creates a manikin from the
// measurement examples/data/landmark_subject.csv by the macro command
// CreateLandmarksBasedManikin.  The report header names the new manikin's
// gender, which is the subject's; the picture shows a standing figure.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/tests/startup_fixture.h"
#include "testsupport/png_file.h"
#include "testsupport/scoped_env.h"
#include "testsupport/view_projection.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ReadFile;
using korvel_test::RepoDir;
using korvel_test::TempDir;

// The value of the first "key;value" line of a semicolon-separated text.
std::string LandmarkField(const std::string& text, const std::string& key) {
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(key + ";", 0) != 0) continue;
    std::string value = line.substr(key.size() + 1);
    return value.substr(0, value.find(';'));
  }
  return "";
}

struct LandmarkManikinJobScript {
  static constexpr const char* kScript = "landmark_manikin.tcl";
};
using LandmarkManikinJob = korvel_test::ExampleJobSuite<LandmarkManikinJobScript>;

TEST_F(LandmarkManikinJob, TheNewManikinHasTheSubjectsSex) {
  const std::string subject =
      LandmarkField(ReadFile(RepoDir() + "/examples/data/landmark_subject.csv"), "GENDER");
  ASSERT_TRUE(subject == "FEMALE" || subject == "MALE") << subject;
  const std::string header = ReadFile(out_->file("landmark_manikin_header.csv"));
  ASSERT_FALSE(header.empty());
  // The report's texts for the two genders (runtime/dialog).
  EXPECT_EQ(LandmarkField(header, "Gender"), subject == "FEMALE" ? "woman" : "man") << header;
  const std::string protocol = ReadFile(out_->file("landmark_manikin_protocol.txt"));
  EXPECT_EQ(protocol.rfind("Protocol of Landmark Based Manikin Creation\n", 0), 0u);
  EXPECT_NE(protocol.find("------ End of Protocol File ------"), std::string::npos);
}

// The manikin is on display: drawn, framed (no pixel on the border) and
// standing (the drawing taller than wide).
TEST_F(LandmarkManikinJob, ThePictureShowsTheStandingManikin) {
  const korvel_test::Png picture = korvel_test::ReadPng(out_->file("landmark_manikin.png"));
  ASSERT_TRUE(picture.ok);
  ASSERT_EQ(picture.width, 1024);
  ASSERT_EQ(picture.height, 768);
  const unsigned char background[3] = {0, 0, 51};
  const korvel_test::PixelBox drawn =
      korvel_test::ForegroundBox(picture.rgb, picture.width, picture.height, background);
  ASSERT_FALSE(drawn.empty());
  EXPECT_GT(drawn.left, 0);
  EXPECT_GT(drawn.top, 0);
  EXPECT_LT(drawn.right, picture.width - 1);
  EXPECT_LT(drawn.bottom, picture.height - 1);
  EXPECT_GT(drawn.bottom - drawn.top, 1.5 * (drawn.right - drawn.left));
  int foreground = 0;
  for (std::size_t k = 0; k + 2 < picture.rgb.size(); k += 3)
    if (picture.rgb[k] != 0 || picture.rgb[k + 1] != 0 || picture.rgb[k + 2] != 51) ++foreground;
  EXPECT_GT(foreground, 10000);
}

}  // namespace KORVEL_UNITY_ID
