// The encoder's parameter file: what is taken, what is refused, and the
// ffmpeg arguments a good file gives.
#include "tools/mpegenc/mpegenc_par.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <vector>

#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace {

// A parameter file as the movie writer writes it, line by line.
std::vector<std::string> goodLines() {
  // The entries stand in file order, so line N is element N - 1. Tests that change one line rely
  // on all the others being acceptable.
  return {"MPEG created by KORVEL",
          "/tmp/walk_wsp_%d",
          "-",
          "-",
          "-",
          "NUL",
          "2",
          "3",
          "0",
          "00:00:00:00",
          "12",
          "3",
          "1",
          "0",
          "352",
          "288",
          "8",
          "3",
          "5760000.0",
          "150",
          "0",
          "1",
          "1",
          "4",
          "1",
          "1",
          "1",
          "5",
          "5",
          "5",
          "352",
          "288",
          "0",
          "0",
          "1 1 1",
          "0 0 0",
          "0 0 0",
          "0 0 0",
          "0 0 0",
          "0",
          "1",
          "0",
          "0",
          "0",
          "0",
          "0",
          "0",
          "0",
          "0",
          "0",
          "2 2 11 11",
          "1 1 3 3",
          "1 1 7 7",
          "1 1 7 7",
          "1 1 3 3"};
}

// Puts the line end after the last line too, so the 55 good lines give 55 line ends and an empty
// rest, which the reader does not count.
std::string join(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const std::string& l : lines) text += l + end;
  return text;
}

// Callers that only want the verdict leave out error; the reason then goes to a local string, as
// ReadParameters needs somewhere to write it.
bool read(const std::string& text, mpegenc::Parameters* p, std::string* error = nullptr) {
  std::string e;
  return mpegenc::ReadParameters(text.data(), text.size(), p, error ? error : &e);
}

TEST(MpegEncParameters, GoodFileGivesTheFfmpegArguments) {
  // Checks the sample itself first: with an entry lost or added, every later refusal could come
  // from the line count alone.
  ASSERT_EQ(goodLines().size(), 55u);
  for (const char* end : {"\n", "\r\n"}) {
    mpegenc::Parameters p;
    // For "\n" the second character is the terminating zero, which is how the message tells the
    // two line ends apart.
    ASSERT_TRUE(read(join(goodLines(), end), &p)) << "line end " << (end[1] ? "CRLF" : "LF");
    EXPECT_EQ(p.title, "MPEG created by KORVEL");
    EXPECT_EQ(p.pattern, "/tmp/walk_wsp_%d");
    const std::vector<std::string> expected = {"ffmpeg",
                                               "-nostdin",
                                               "-y",
                                               "-loglevel",
                                               "error",
                                               "-framerate",
                                               "25",
                                               "-start_number",
                                               "0",
                                               "-i",
                                               "/tmp/walk_wsp_%d.ppm",
                                               "-frames:v",
                                               "3",
                                               "-c:v",
                                               "mpeg1video",
                                               "-b:v",
                                               "5760000",
                                               "-g",
                                               "12",
                                               "-bf",
                                               "2",
                                               "-s",
                                               "352x288",
                                               "-f",
                                               "mpeg",
                                               "/tmp/out/walk.mpg"};
    EXPECT_EQ(mpegenc::FfmpegArguments(p, "/tmp/out/walk.mpg"), expected);
  }
  // Without the last line end the file is the same.
  std::string text = join(goodLines());
  // Removes the one "\n" that join added by default; the last line is then taken from the text
  // left over after the loop.
  text.pop_back();
  mpegenc::Parameters p;
  EXPECT_TRUE(read(text, &p));
}

TEST(MpegEncParameters, FrameRateCodes) {
  // Codes 1 and 6 lie just outside the accepted range and give an empty string.
  const std::vector<std::pair<int, std::string>> cases = {{2, "24"}, {3, "25"}, {4, "30000/1001"},
                                                          {5, "30"}, {1, ""},   {6, ""}};
  for (const auto& c : cases) EXPECT_EQ(mpegenc::FrameRate(c.first), c.second) << c.first;
}

// Names that ffmpeg would otherwise take as a protocol or an option.
TEST(MpegEncParameters, RelativeNamesStayFileNames) {
  EXPECT_EQ(mpegenc::LiteralPath("/abs/x%d.ppm"), "/abs/x%d.ppm");
  // Only a leading slash exempts a name, so a URL gets the prefix like any other relative name.
  EXPECT_EQ(mpegenc::LiteralPath("http://host/x%d.ppm"), "./http://host/x%d.ppm");
  EXPECT_EQ(mpegenc::LiteralPath("-i"), "./-i");
  EXPECT_EQ(mpegenc::LiteralPath("movie.mpg"), "./movie.mpg");
}

TEST(MpegEncParameters, RefusedFiles) {
  struct Case {
    int line;  // 1-based; 0: drop the last line; 56: add one
    std::string value;
  };
  // Each case breaks one rule, so a refusal points to that rule. Width 351 is in range but odd,
  // height 4096 is even but above 4094, "3.0" fails at the point, and the fourteen nines exceed
  // the twelve characters allowed before their value is looked at.
  const std::vector<Case> cases = {{0, ""},           {56, "extra"},
                                   {2, "/tmp/walk"},  {2, "/tmp/a%d%d"},
                                   {2, "/tmp/a%s%d"}, {2, "/tmp/100%"},
                                   {7, "1"},          {8, "0"},
                                   {8, "-3"},         {8, "three"},
                                   {8, "3.0"},        {9, "1"},
                                   {11, "0"},         {13, "2"},
                                   {15, "351"},       {15, "0"},
                                   {16, "4096"},      {16, ""},
                                   {18, "1"},         {18, "6"},
                                   {22, "2"},         {8, "99999999999999"}};
  for (const Case& c : cases) {
    std::vector<std::string> lines = goodLines();
    if (c.line == 0)
      lines.pop_back();
    else if (c.line == 56)
      lines.push_back(c.value);
    else
      lines[c.line - 1] = c.value;
    // Both are new for each case, so a reason left by an earlier case cannot satisfy the check on
    // error.
    mpegenc::Parameters p;
    std::string error;
    EXPECT_FALSE(read(join(lines), &p, &error)) << "line " << c.line << " '" << c.value << "'";
    EXPECT_FALSE(error.empty());
  }
  mpegenc::Parameters p;
  EXPECT_FALSE(read("", &p));
  // The explicit length keeps the NUL in the string, where a plain literal would end before it.
  // The text is a single line and is refused by the line count, before the pattern check.
  EXPECT_FALSE(read(std::string("\0\n", 2), &p));
}

TEST(MpegEncParameters, PercentSignsOfTheNameAreDoubled) {
  std::vector<std::string> lines = goodLines();
  lines[1] = "/tmp/100%%/walk_wsp_%d_2";
  mpegenc::Parameters p;
  ASSERT_TRUE(read(join(lines), &p));
  // Element 10 is the value after -i. The doubled percent sign must arrive there still doubled,
  // since ffmpeg itself reduces it to one.
  EXPECT_EQ(mpegenc::FfmpegArguments(p, "m.mpg")[10], "/tmp/100%%/walk_wsp_%d_2.ppm");
}

// The program itself: 17 for every parameter file it cannot take, and no
// movie written.
TEST(MpegEncProgram, RefusesBadParameterFilesWithExitCode17) {
  korvel_test::TempDir dir;
  std::vector<std::string> lines = goodLines();
  lines[17] = "9";
  const std::string bad = dir.write("bad.par", join(lines));
  const std::string movie = dir.file("m.mpg");
  EXPECT_EQ(korvel_test::RunTool({MPEGENC_PROGRAM, bad, movie}), 17);
  EXPECT_EQ(korvel_test::RunTool({MPEGENC_PROGRAM, dir.file("missing.par"), movie}), 17);
  // A wrong number of arguments ends in the same code as a bad parameter file.
  EXPECT_EQ(korvel_test::RunTool({MPEGENC_PROGRAM, bad}), 17);
  // A directory in place of the parameter file gives no usable text, so it must be refused with 17
  // as well.
  EXPECT_EQ(korvel_test::RunTool({MPEGENC_PROGRAM, dir.path(), movie}), 17);
  // Parameters are checked before the program creates anything beside the movie's name, so none of
  // the four runs may leave a movie.
  EXPECT_EQ(access(movie.c_str(), F_OK), -1);
}

// ffmpeg failing (no frames there) gives its own code, leaves no temporary
// file and keeps an earlier movie.
TEST(MpegEncProgram, FailedEncodingKeepsTheEarlierMovie) {
  // Without ffmpeg the program would return 127, which is neither 0 nor 17, and the checks on the
  // code would pass with no encoder having run.
  if (korvel_test::FindTool("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg not installed";
  korvel_test::TempDir dir;
  std::vector<std::string> lines = goodLines();
  // The pattern is valid, so the parameter file is accepted and the failure comes from ffmpeg
  // finding no frames.
  lines[1] = dir.file("none_%d");
  const std::string par = dir.write("m.par", join(lines));
  const std::string movie = dir.write("m.mpg", "earlier movie");
  const int code = korvel_test::RunTool({MPEGENC_PROGRAM, par, movie});
  EXPECT_NE(code, 0);
  // Not 17 shows that the run got past the parameter check.
  EXPECT_NE(code, 17);
  EXPECT_EQ(korvel_test::TempDir::read(movie), "earlier movie");
  // The temporary file is created beside the movie, hence in this directory, where a leftover
  // would show up as a third name.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    left.push_back(entry.path().filename().string());
  // A directory iterator gives its entries in no particular order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"m.mpg", "m.par"}));
}

}  // namespace
