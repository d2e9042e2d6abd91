// The SGI reader against ImageMagick: files written by convert, verbatim and
// run-length encoded, read back equal to their PNG source as Magick++ reads
// it; truncated and damaged files give null.
#include "graphic/kdssgi.h"

#include <Magick++.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

// Each test gets its own temporary directory with one PNG in it, and sgi() derives the SGI files
// from that PNG. When convert is absent, the skip leaves dir_ empty, which tells TeardDown that
// there is nothing to remove.
class KdsSgi : public ::testing::Test {
 protected:
  void SetUp() override {
    convert_ = korvel_test::FindTool("convert");
    if (convert_.empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    char dir[] = "/tmp/kdssgiXXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable array, and dir_ takes the name
    // only after it has succeeded.
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    png_ = dir_ + "/source.png";
    // Colour steps along x and y, and a few runs of one colour for the
    // run-length coder.
    ASSERT_EQ(korvel_test::RunTool({convert_,  "-size",    "37x23",   "gradient:red-blue",
                                    "(",       "-size",    "37x23",   "gradient:lime-black",
                                    "-rotate", "90",       "-resize", "37x23!",
                                    ")",       "-compose", "plus",    "-composite",
                                    "-fill",   "white",    "-draw",   "rectangle 5,5 20,9",
                                    "-depth",  "8",        png_}),
              0);
  }
  void TearDown() override {
    if (!dir_.empty()) korvel_test::RunTool({"/bin/rm", "-rf", dir_});
  }
  // The compression name is also the file name, so the two variants don't overwrite each other.
  // TrueColor keeps three channels in the file, on which the table offsets in the damage test
  // depend.
  std::string sgi(const std::string& compression) {
    const std::string path = dir_ + "/" + compression + ".sgi";
    EXPECT_EQ(korvel_test::RunTool({convert_, png_, "-compress", compression, "-depth", "8",
                                    "-type", "TrueColor", "SGI:" + path}),
              0);
    return path;
  }
  static std::vector<unsigned char> bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }
  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // when the path is returned. An existing file of that name is replaced.
  std::string write(const std::string& name, const std::vector<unsigned char>& data) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    return path;
  }
  std::string convert_, dir_, png_;
};

TEST_F(KdsSgi, VerbatimAndRunLengthEqualTheirSource) {
  Magick::Image source(png_);
  const std::size_t w = source.columns(), h = source.rows();
  std::vector<unsigned char> top(w * h * 3);
  source.write(0, 0, w, h, "RGB", Magick::CharPixel, top.data());
  for (const char* compression : {"None", "RLE"}) {
    TK_RGBImageRec* image = tkRGBImageLoad(sgi(compression).c_str());
    ASSERT_NE(image, nullptr) << compression;
    ASSERT_EQ(image->sizeX, 37);
    ASSERT_EQ(image->sizeY, 23);
    // The file's first row is the picture's bottom row.
    int differ = 0;
    for (std::size_t y = 0; y < h; ++y) {
      for (std::size_t i = 0; i < w * 3; ++i) {
        // Rows are 37 * 3 = 111 bytes. For y = 0 the loaded bytes from 0 are compared with those
        // of source row 22, from 2442. Counting the differences gives one failure per compression
        // instead of one per byte.
        differ += image->data[y * w * 3 + i] != top[(h - 1 - y) * w * 3 + i];
      }
    }
    EXPECT_EQ(differ, 0) << compression;
    tkRGBImageFree(image);
  }
}

TEST_F(KdsSgi, TruncatedAndDamagedFilesGiveNull) {
  const std::vector<unsigned char> verbatim = bytes(sgi("None"));
  const std::vector<unsigned char> rle = bytes(sgi("RLE"));
  // After the 512-byte header come two tables with one four-byte entry per row and channel, 23 * 3
  // = 69 entries each: offsets from 512, lengths from 788. Row data can start at 1064, so this
  // check keeps the cuts and patches below inside the file.
  ASSERT_GT(rle.size(), 512u + 23 * 3 * 8);
  struct Case {
    const char* name;
    std::vector<unsigned char> data;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back(
      {"header only", std::vector<unsigned char>(verbatim.begin(), verbatim.begin() + 512)});
  cases.push_back(
      {"verbatim short by one", std::vector<unsigned char>(verbatim.begin(), verbatim.end() - 1)});
  // 600 bytes end after 22 of the 69 offsets, with no length table at all.
  cases.push_back({"rle tables cut", std::vector<unsigned char>(rle.begin(), rle.begin() + 600)});
  cases.push_back({"rle data cut", std::vector<unsigned char>(rle.begin(), rle.end() - 10)});
  std::vector<unsigned char> offset = rle;  // first row starts past the end
  // Entries are big-endian, so this sets the top byte and makes the offset at least 0x7F000000.
  offset[512] = 0x7F;
  cases.push_back({"rle offset outside", offset});
  std::vector<unsigned char> length = rle;  // first row longer than the file
  length[512 + 23 * 3 * 4] = 0x7F;
  cases.push_back({"rle length outside", length});
  std::vector<unsigned char> overrun = rle;  // a run longer than the row
  // Row 0's own offset, read big-endian, leads to the control byte of its first run. A control
  // byte of 0x7F has the high bit clear and a count of 127, so it repeats the next byte 127 times
  // in a row of 37.
  const std::size_t start =
      (std::size_t{overrun[512]} << 24) | (overrun[513] << 16) | (overrun[514] << 8) | overrun[515];
  overrun[start] = 0x7F;
  cases.push_back({"rle run overruns the row", overrun});
  std::vector<unsigned char> magic = verbatim;
  magic[1] ^= 1;
  cases.push_back({"magic", magic});
  std::vector<unsigned char> wide = verbatim;  // two bytes per channel
  wide[3] = 2;
  cases.push_back({"bytes per channel", wide});
  for (const Case& c : cases) {
    TK_RGBImageRec* image = tkRGBImageLoad(write("damaged.sgi", c.data).c_str());
    EXPECT_EQ(image, nullptr) << c.name;
    // When the expectation holds, the pointer is null here, so the loop also needs tkRGBImageFree
    // to accept null.
    tkRGBImageFree(image);
  }
  // A missing file is reported and answered with null; the process goes on.
  testing::internal::CaptureStderr();
  EXPECT_EQ(tkRGBImageLoad((dir_ + "/missing.sgi").c_str()), nullptr);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("missing.sgi: No such file or directory"), std::string::npos) << message;
}

}  // namespace KORVEL_UNITY_ID
