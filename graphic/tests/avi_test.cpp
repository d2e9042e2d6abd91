// Movie output: AVI movies checked by their layout and by ffprobe/ffmpeg,
// MPEG movies through the encoder program, and every failure code.
#include "graphic/avi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "graphic/avi_detail.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::RunTool;
using korvel_test::ScopedEnv;
using korvel_test::TempDir;

uint32_t u32(const std::string& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b.at(at + i));
  return v;
}
uint16_t u16(const std::string& b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b.at(at)) |
                               (static_cast<uint8_t>(b.at(at + 1)) << 8));
}

std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// ffprobe's "key=value" lines of the first video stream.
std::map<std::string, std::string> probe(const TempDir& dir, const std::string& movie) {
  const std::string out = dir.file("probe.txt");
  EXPECT_EQ(RunTool({"ffprobe", "-v", "error", "-o", out, "-count_frames", "-select_streams", "v:0",
                     "-show_entries",
                     "stream=codec_name,width,height,r_frame_rate,nb_read_frames,pix_fmt", "-of",
                     "default=noprint_wrappers=1", movie}),
            0);
  std::map<std::string, std::string> values;
  std::string text = TempDir::read(out);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  return values;
}

void makeFrame(const std::string& source, const std::string& path, const char* size = "64x48") {
  ASSERT_EQ(RunTool({"convert", "-size", size, source, "-type", "TrueColor", path}), 0) << path;
}

// The frame's pixels as RGB bytes, read by ImageMagick's convert.
std::string rgbOf(const TempDir& dir, const std::string& picture) {
  const std::string out = dir.file("ref.rgb");
  EXPECT_EQ(RunTool({"convert", picture, "-depth", "8", "rgb:" + out}), 0);
  return TempDir::read(out);
}

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    have_tools_ =
        !korvel_test::FindTool("ffprobe").empty() && !korvel_test::FindTool("convert").empty();
    Movie_SetMovieCallback(nullptr);
  }
  void TearDown() override { Movie_SetMovieCallback(nullptr); }

  // Frames 0 and 2 of "walk" (1 missing) in the temporary directory.
  void threeFramesSecondMissing(const std::string& suffix, const char* size = "64x48") {
    makeFrame("gradient:red-blue", tmp_.file("walk_wsp_0" + suffix), size);
    makeFrame("pattern:checkerboard", tmp_.file("walk_wsp_2" + suffix), size);
  }

  bool have_tools_ = false;
  TempDir tmp_;
  TempDir out_;
  ScopedEnv tmp_dir_{"TMP_DIR", tmp_.path()};
  ScopedEnv bin_{"KORVEL_BIN", std::string(KORVEL_BIN_DIR)};
};

// Callback cancelling at one phase and counting the calls.
int g_cancel_phase = -1;
std::vector<std::vector<int32_t>> g_calls;
void recordingCallback(int32_t total, int32_t index, int32_t phase, int32_t* abort) {
  g_calls.push_back({total, index, phase});
  if (phase == g_cancel_phase) *abort = 1;
}

TEST(MovieDetail, BitmapAndRunLengthSizes) {
  EXPECT_EQ(movie_detail::RowBytes24(3), 12u);
  EXPECT_EQ(movie_detail::SuggestedBufferSize(3, 2, 24), 24u);
  EXPECT_EQ(movie_detail::RowBytes24(64), 192u);
  EXPECT_EQ(movie_detail::SuggestedBufferSize(3, 2, 8), 2u * 8u + 1u);
  EXPECT_EQ(movie_detail::MicrosecondsPerFrame(1, 25), 40000u);
  EXPECT_EQ(movie_detail::MicrosecondsPerFrame(1, 30), 33000u);
  EXPECT_EQ(movie_detail::MicrosecondsPerFrame(1001, 30000), 33000u);

  const std::vector<uint8_t> uniform(300, 7);
  EXPECT_EQ(movie_detail::EncodeRunLength(uniform.data(), 300, 1),
            (std::vector<uint8_t>{255, 7, 45, 7, 0, 0, 0, 1}));
  // Rows bottom-up, runs broken where the index changes.
  const std::vector<uint8_t> two_rows = {1, 1, 2, 3, 3, 3};
  EXPECT_EQ(movie_detail::EncodeRunLength(two_rows.data(), 3, 2),
            (std::vector<uint8_t>{3, 3, 0, 0, 2, 1, 1, 2, 0, 0, 0, 1}));
}

TEST(MovieDetail, MpegTargetSizeAndConstrainedFlag) {
  struct Case {
    uint32_t w, h, tw, th;
  };
  const std::vector<Case> sizes = {
      {1001, 501, 768, 384}, {640, 480, 640, 480},  {641, 481, 642, 482},  {768, 576, 768, 576},
      {1536, 576, 768, 288}, {800, 1200, 384, 576}, {1000, 1000, 576, 576}};
  for (const Case& c : sizes) {
    uint32_t w = 0, h = 0;
    movie_detail::MpegTargetSize(c.w, c.h, &w, &h);
    EXPECT_EQ(w, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.th) << c.w << "x" << c.h;
  }
  EXPECT_EQ(movie_detail::MpegConstrainedFlag(640, 480, 3), 0);
  EXPECT_EQ(movie_detail::MpegConstrainedFlag(352, 288, 3), 1);
  EXPECT_EQ(movie_detail::MpegConstrainedFlag(352, 288, 4), 0);  // 396 × 29.97 > 9900
  EXPECT_EQ(movie_detail::MpegConstrainedFlag(352, 240, 5), 1);  // 330 × 30 = 9900
  EXPECT_EQ(movie_detail::MpegFrameRate(4), 29.97);
  EXPECT_EQ(movie_detail::MpegFrameRate(7), 0.0);
}

TEST(MovieDetail, ParameterFileLines) {
  const std::string expected =
      "MPEG created by KORVEL\n/tmp/walk_wsp_%d_1\n-\n-\n-\nNUL\n2\n2\n0\n00:00:00:00\n15\n3\n1\n"
      "0\n352\n288\n8\n5\n5760000.0\n150\n0\n0\n1\n4\n1\n1\n1\n5\n5\n5\n352\n288\n0\n0\n1 1 1\n"
      "0 0 0\n0 0 0\n0 0 0\n0 0 0\n0\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n2 2 11 11\n1 1 3 3\n"
      "1 1 7 7\n1 1 7 7\n1 1 3 3\n";
  EXPECT_EQ(movie_detail::MpegParameterText("/tmp/walk_wsp_%d_1", 2, 352, 288, 5), expected);
  // Group of pictures 12 below code 4, and the constrained flag set for 352 × 288 at 25.
  const std::string p25 = movie_detail::MpegParameterText("x%d", 2, 352, 288, 3);
  EXPECT_NE(p25.find("\n00:00:00:00\n12\n"), std::string::npos);
  EXPECT_NE(p25.find("\n5760000.0\n150\n0\n1\n"), std::string::npos);
}

// Layout of a 24-bit movie, read field by field.
TEST_F(MovieTest, AviLayoutFields) {
  if (!have_tools_) GTEST_SKIP() << "convert or ffprobe not installed";
  makeFrame("xc:#336699", tmp_.file("tiny_wsp_0.bmp"), "3x2");
  makeFrame("xc:#102030", tmp_.file("tiny_wsp_1.bmp"), "3x2");
  const std::string movie = out_.file("tiny");
  ASSERT_EQ(Movie_WriteAVIImage(movie.c_str(), -1, 2, 1, 1, 25), 0);
  const std::string b = TempDir::read(movie + ".avi");
  ASSERT_GE(b.size(), 2048u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(b.substr(8, 4), "AVI ");
  EXPECT_EQ(u32(b, 16), 214u);
  EXPECT_EQ(u32(b, 32), 40000u);
  EXPECT_EQ(u32(b, 44), 0x810u);
  EXPECT_EQ(u32(b, 48), 2u);
  EXPECT_EQ(u32(b, 56), 1u);
  EXPECT_EQ(u32(b, 60), 24u);
  EXPECT_EQ(u32(b, 64), 3u);
  EXPECT_EQ(u32(b, 68), 2u);
  EXPECT_EQ(u32(b, 92), 138u);
  EXPECT_EQ(b.substr(108, 4), "vids");
  EXPECT_EQ(u32(b, 112), 0u);
  EXPECT_EQ(u32(b, 128), 1u);
  EXPECT_EQ(u32(b, 132), 25u);
  EXPECT_EQ(u32(b, 140), 2u);
  EXPECT_EQ(u32(b, 148), 0xFFFFFFFFu);
  EXPECT_EQ(u16(b, 160), 3u);
  EXPECT_EQ(u16(b, 162), 2u);
  EXPECT_EQ(b.substr(164, 4), "strf");
  EXPECT_EQ(u16(b, 186), 24u);
  EXPECT_EQ(u32(b, 196), 2925u);
  EXPECT_EQ(b.substr(212, 4), "strn");
  EXPECT_EQ(std::string(b.c_str() + 220), "Video Stream");
  EXPECT_EQ(b.substr(234, 4), "JUNK");
  EXPECT_EQ(u32(b, 238), 1794u);
  EXPECT_EQ(b.substr(2036, 4), "LIST");
  const uint32_t movi = u32(b, 2040);
  EXPECT_EQ(movi, 4u + 2u * (24u + 8u));
  EXPECT_EQ(b.substr(2044, 4), "movi");
  EXPECT_EQ(b.substr(2048, 4), "00db");
  EXPECT_EQ(u32(b, 2052), 24u);
  // Bottom-up BGR: the first byte of the first frame is the blue of #336699.
  EXPECT_EQ(static_cast<uint8_t>(b[2056]), 0x99);
  EXPECT_EQ(static_cast<uint8_t>(b[2056 + 9]), 0);  // row padding
  const std::size_t idx = 2044 + movi;
  EXPECT_EQ(b.substr(idx, 4), "idx1");
  EXPECT_EQ(u32(b, idx + 4), 32u);
  for (uint32_t i = 0; i < 2; ++i) {
    const std::size_t e = idx + 8 + 16 * i;
    EXPECT_EQ(b.substr(e, 4), "00db");
    EXPECT_EQ(u32(b, e + 4), 0x10u);
    EXPECT_EQ(u32(b, e + 8), 4u + i * 32u);
    EXPECT_EQ(u32(b, e + 12), 24u);
    EXPECT_EQ(b.substr(2044 + u32(b, e + 8), 4), "00db");
  }
  EXPECT_EQ(u32(b, 4), 2044u + movi + 32u);
  EXPECT_EQ(b.size() % 512, 0u);
  EXPECT_EQ(b.size(), (u32(b, 4) + 8 + 511) / 512 * 512);
}

TEST_F(MovieTest, UncompressedAviDecodesToItsFrames) {
  if (!have_tools_) GTEST_SKIP() << "convert or ffprobe not installed";
  threeFramesSecondMissing(".bmp");
  const std::string movie = out_.file("walk");
  g_calls.clear();
  g_cancel_phase = -1;
  Movie_SetMovieCallback(recordingCallback);
  ASSERT_EQ(Movie_WriteAVIImage(movie.c_str(), -1, 3, 1, 1, 25), 0);
  const std::vector<std::vector<int32_t>> calls = {{2, 0, 0}, {2, 1, 0}, {2, 0, 1}, {2, 1, 1}};
  EXPECT_EQ(g_calls, calls);
  auto v = probe(out_, movie + ".avi");
  EXPECT_EQ(v["codec_name"], "rawvideo");
  EXPECT_EQ(v["width"], "64");
  EXPECT_EQ(v["height"], "48");
  EXPECT_EQ(v["r_frame_rate"], "25/1");
  EXPECT_EQ(v["nb_read_frames"], "2");
  const std::string decoded = out_.file("decoded.rgb");
  ASSERT_EQ(RunTool({"ffmpeg", "-nostdin", "-v", "error", "-i", movie + ".avi", "-f", "rawvideo",
                     "-pix_fmt", "rgb24", decoded}),
            0);
  const std::string expected =
      rgbOf(out_, tmp_.file("walk_wsp_0.bmp")) + rgbOf(out_, tmp_.file("walk_wsp_2.bmp"));
  ASSERT_EQ(expected.size(), 2u * 64 * 48 * 3);
  EXPECT_TRUE(TempDir::read(decoded) == expected);
}

TEST_F(MovieTest, RunLengthAviDecodesToItsFrames) {
  if (!have_tools_) GTEST_SKIP() << "convert or ffprobe not installed";
  threeFramesSecondMissing("_3.bmp");
  const std::string movie = out_.file("walk");
  ASSERT_EQ(Movie_WriteAVIImage(movie.c_str(), 3, 3, 2, 2, 25), 0);
  const std::string file = movie + "_3.avi";
  const std::string b = TempDir::read(file);
  ASSERT_GE(b.size(), 2048u);
  EXPECT_EQ(u32(b, 16), 214u + 1024u);
  EXPECT_EQ(b.substr(112, 4), "MRLE");
  EXPECT_EQ(u32(b, 168), 40u + 1024u);
  EXPECT_EQ(u16(b, 186), 8u);
  EXPECT_EQ(u32(b, 188), 1u);
  EXPECT_EQ(u32(b, 192), 48u * (2u * 64u + 2u) + 1u);
  EXPECT_EQ(u32(b, 32), 80000u);
  const uint32_t colours = u32(b, 204);
  EXPECT_GT(colours, 2u);
  EXPECT_LE(colours, 256u);
  EXPECT_EQ(u32(b, 212 + 4 * colours), 0u);  // entries beyond the palette
  EXPECT_EQ(b.substr(1236, 4), "strn");
  EXPECT_EQ(b.substr(2048, 4), "00dc");

  auto v = probe(out_, file);
  EXPECT_EQ(v["codec_name"], "msrle");
  EXPECT_EQ(v["pix_fmt"], "pal8");
  EXPECT_EQ(v["nb_read_frames"], "2");
  EXPECT_EQ(v["r_frame_rate"], "25/2");
  const std::string decoded = out_.file("decoded.rgb");
  ASSERT_EQ(RunTool({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt",
                     "rgb24", decoded}),
            0);
  // Fewer than 256 colours in all: the palette holds them exactly.
  const std::string expected =
      rgbOf(out_, tmp_.file("walk_wsp_0_3.bmp")) + rgbOf(out_, tmp_.file("walk_wsp_2_3.bmp"));
  EXPECT_TRUE(TempDir::read(decoded) == expected);
}

// A cancelled or failed movie leaves an earlier one of the same name whole
// and no temporary file behind.
TEST_F(MovieTest, CancelledAviKeepsTheEarlierMovie) {
  if (!have_tools_) GTEST_SKIP() << "convert or ffprobe not installed";
  threeFramesSecondMissing(".bmp");
  const std::string movie = out_.file("walk");
  out_.write("walk.avi", "earlier movie");
  Movie_SetMovieCallback(recordingCallback);
  for (int phase : {MOVIE_PHASE_AVI_PREPARE, MOVIE_PHASE_AVI_WRITE}) {
    g_cancel_phase = phase;
    EXPECT_EQ(Movie_WriteAVIImage(movie.c_str(), -1, 3, 1, 1, 25), 118) << phase;
    EXPECT_EQ(TempDir::read(movie + ".avi"), "earlier movie");
    EXPECT_EQ(listing(out_.path()), std::vector<std::string>{"walk.avi"});
  }
  g_cancel_phase = -1;
  ASSERT_EQ(Movie_WriteAVIImage(movie.c_str(), -1, 3, 1, 1, 25), 0);
  EXPECT_EQ(TempDir::read(movie + ".avi").substr(0, 4), "RIFF");
  EXPECT_EQ(listing(out_.path()), std::vector<std::string>{"walk.avi"});
}

TEST_F(MovieTest, AviFailureCodes) {
  if (!have_tools_) GTEST_SKIP() << "convert or ffprobe not installed";
  threeFramesSecondMissing(".bmp");
  const std::string movie = out_.file("walk");
  EXPECT_EQ(Movie_WriteAVIImage(movie.c_str(), -1, 3, 3, 1, 25), 23);
  EXPECT_EQ(Movie_WriteAVIImage(movie.c_str(), -1, 3, 0, 1, 25), 23);
  EXPECT_EQ(Movie_WriteAVIImage(movie.c_str(), 5, 3, 1, 1, 25), 501);  // no frame of workspace 5
  EXPECT_EQ(Movie_WriteAVIImage(movie.c_str(), -1, 0, 1, 1, 25), 501);
  EXPECT_EQ(Movie_WriteAVIImage(out_.file("no/such/dir/walk").c_str(), -1, 3, 1, 1, 25), 62);
  EXPECT_EQ(Movie_WriteAVIImage(("/" + std::string(300, 'a')).c_str(), -1, 3, 1, 1, 25), 280);
  EXPECT_EQ(Movie_WriteAVIImage(("/t/" + std::string(252, 'w')).c_str(), -1, 3, 1, 1, 25), 115);
  EXPECT_EQ(listing(out_.path()), std::vector<std::string>{});
  {
    ScopedEnv unset("TMP_DIR", std::nullopt);
    EXPECT_EQ(Movie_WriteAVIImage(movie.c_str(), -1, 3, 1, 1, 25), 500);
  }
  {
    ScopedEnv full("TMP_DIR", "/" + std::string(259, 't'));  // no room for the separator
    EXPECT_EQ(Movie_WriteAVIImage(movie.c_str(), -1, 3, 1, 1, 25), 115);
  }
  {
    ScopedEnv too_long("TMP_DIR", "/" + std::string(300, 't'));
    EXPECT_EQ(Movie_WriteAVIImage(movie.c_str(), -1, 3, 1, 1, 25), 500);
  }
}

// The width of a PPM file from its own header.
std::string ppmSize(const std::string& file) {
  const std::string b = TempDir::read(file);
  if (b.compare(0, 2, "P6") != 0) return "";
  std::size_t at = 2;
  std::vector<std::string> fields;
  while (fields.size() < 2 && at < b.size()) {
    while (at < b.size() && std::isspace(static_cast<unsigned char>(b[at]))) ++at;
    std::size_t end = at;
    while (end < b.size() && std::isdigit(static_cast<unsigned char>(b[end]))) ++end;
    fields.push_back(b.substr(at, end - at));
    at = end;
  }
  return fields.size() == 2 ? fields[0] + "x" + fields[1] : "";
}

TEST_F(MovieTest, MpegFromFramesWithAGap) {
  if (!have_tools_) GTEST_SKIP() << "convert or ffprobe not installed";
  threeFramesSecondMissing(".ppm", "352x288");
  const std::string frame2 = TempDir::read(tmp_.file("walk_wsp_2.ppm"));
  const std::string movie = out_.file("walk");
  g_calls.clear();
  g_cancel_phase = -1;
  Movie_SetMovieCallback(recordingCallback);
  ASSERT_EQ(Movie_WriteMPEGImage(movie.c_str(), -1, 3, 3), 0);
  const std::vector<std::vector<int32_t>> calls = {{3, 0, 2}, {3, 1, 2}, {3, 2, 2}, {3, 3, 3}};
  EXPECT_EQ(g_calls, calls);
  // The third frame became number 1; the file of number 2 stays.
  EXPECT_EQ(ppmSize(tmp_.file("walk_wsp_1.ppm")), "352x288");
  EXPECT_EQ(TempDir::read(tmp_.file("walk_wsp_2.ppm")), frame2);
  const std::string parameters = TempDir::read(movie + ".par");
  EXPECT_EQ(parameters.substr(0, parameters.find("\n0\n00:00:00:00")),
            "MPEG created by KORVEL\n" + tmp_.path() + "/walk_wsp_%d\n-\n-\n-\nNUL\n2\n2");
  auto v = probe(out_, movie + ".mpg");
  EXPECT_EQ(v["codec_name"], "mpeg1video");
  EXPECT_EQ(v["width"], "352");
  EXPECT_EQ(v["height"], "288");
  EXPECT_EQ(v["nb_read_frames"], "2");
  EXPECT_EQ(v["r_frame_rate"], "25/1");
  EXPECT_EQ(listing(out_.path()), (std::vector<std::string>{"probe.txt", "walk.mpg", "walk.par"}));
}

TEST_F(MovieTest, MpegScalesLargeFrames) {
  if (!have_tools_) GTEST_SKIP() << "convert or ffprobe not installed";
  makeFrame("gradient:red-blue", tmp_.file("big_wsp_0_1.ppm"), "1001x501");
  const std::string movie = out_.file("big");
  ASSERT_EQ(Movie_WriteMPEGImage(movie.c_str(), 1, 1, 5), 0);
  EXPECT_EQ(ppmSize(tmp_.file("big_wsp_0_1.ppm")), "768x384");
  auto v = probe(out_, movie + "_1.mpg");
  EXPECT_EQ(v["width"], "768");
  EXPECT_EQ(v["height"], "384");
  EXPECT_EQ(v["r_frame_rate"], "30/1");
}

TEST_F(MovieTest, MpegFailureCodes) {
  if (!have_tools_) GTEST_SKIP() << "convert or ffprobe not installed";
  threeFramesSecondMissing(".ppm", "32x32");
  const std::string movie = out_.file("walk");
  EXPECT_EQ(Movie_WriteMPEGImage(movie.c_str(), -1, 3, 7), 509);  // the encoder refuses code 7
  EXPECT_EQ(Movie_WriteMPEGImage(movie.c_str(), 4, 3, 3), 501);
  EXPECT_EQ(Movie_WriteMPEGImage(out_.file("no/such/dir/walk").c_str(), -1, 3, 3), 502);
  EXPECT_EQ(Movie_WriteMPEGImage(("/" + std::string(300, 'a')).c_str(), -1, 3, 3), 280);
  Movie_SetMovieCallback(recordingCallback);
  for (int phase : {MOVIE_PHASE_MPEG_PREPARE, MOVIE_PHASE_MPEG_ENCODE}) {
    g_cancel_phase = phase;
    EXPECT_EQ(Movie_WriteMPEGImage(movie.c_str(), -1, 3, 3), 118) << phase;
  }
  Movie_SetMovieCallback(nullptr);
  {
    TempDir empty;
    ScopedEnv no_encoder("KORVEL_BIN", empty.path());
    EXPECT_EQ(Movie_WriteMPEGImage(movie.c_str(), -1, 3, 3), 506);
  }
  {
    ScopedEnv unset("KORVEL_BIN", std::nullopt);
    EXPECT_EQ(Movie_WriteMPEGImage(movie.c_str(), -1, 3, 3), 503);
  }
  {
    ScopedEnv unset("TMP_DIR", std::nullopt);
    EXPECT_EQ(Movie_WriteMPEGImage(movie.c_str(), -1, 3, 3), 500);
  }
  EXPECT_EQ(access((movie + ".mpg").c_str(), F_OK), -1);
  // KORVEL_BIN may name the directory through another variable.
  ScopedEnv indirect("KORVEL_BIN", "%KORVEL_TEST_BIN%");
  ScopedEnv target("KORVEL_TEST_BIN", std::string(KORVEL_BIN_DIR));
  EXPECT_EQ(Movie_WriteMPEGImage(movie.c_str(), -1, 3, 3), 0);
}

TEST(MovieCallback, SetAndGet) {
  EXPECT_EQ(Movie_SetMovieCallback(recordingCallback), &recordingCallback);
  EXPECT_EQ(Movie_GetMovieCallback(), &recordingCallback);
  EXPECT_EQ(Movie_SetMovieCallback(nullptr), nullptr);
  EXPECT_EQ(Movie_GetMovieCallback(), nullptr);
}

}  // namespace KORVEL_UNITY_ID
