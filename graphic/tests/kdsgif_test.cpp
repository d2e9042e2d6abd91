// The GIF reader: hand-built files for the format's corners, and files made
// by ImageMagick's convert read beside giflib's DGifSlurp.
#include "graphic/kdsgif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// --- Building GIF files byte by byte ----------------------------------------

std::string Word(unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// Palette entry i of the colour tables written here.
std::array<unsigned char, 3> TableEntry(int i) {
  return {static_cast<unsigned char>(i * 3 + 1), static_cast<unsigned char>(i * 5 + 2),
          static_cast<unsigned char>(i * 7 + 3)};
}

std::string Table(int entries, int shift = 0) {
  std::string t;
  for (int i = 0; i < entries; ++i)
    for (unsigned char c : TableEntry(i + shift)) t.push_back(static_cast<char>(c));
  return t;
}

// Signature and screen descriptor; a global table of 2^bits entries when
// `global`.
std::string Screen(const std::string& signature, int bits, bool global, int ratio = 0) {
  const unsigned packed = (global ? 0x80u : 0u) | static_cast<unsigned>(bits - 1);
  std::string s = signature + Word(16) + Word(16) + char(packed) + char(0) + char(ratio);
  if (global) s += Table(1 << bits);
  return s;
}

std::string SubBlocks(const std::string& data) {
  std::string s;
  for (std::size_t i = 0; i < data.size(); i += 255) {
    const std::string part = data.substr(i, 255);
    s += char(part.size()) + part;
  }
  return s + char(0);
}

std::string Comment(const std::string& text) { return "\x21\xFE" + SubBlocks(text); }

// Packs codes least significant bit first with the code size a decoder has
// at each code (it grows as the table fills and returns to m + 1 at a clear
// code).
std::string Pack(const std::vector<int>& codes, int m) {
  const int clear = 1 << m;
  int size = m + 1, limit = 1 << size, next = clear + 2;
  bool afterClear = false;
  std::string out;
  unsigned long acc = 0;
  int bits = 0;
  for (int code : codes) {
    acc |= static_cast<unsigned long>(code) << bits;
    bits += size;
    while (bits >= 8) {
      out.push_back(static_cast<char>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
    if (code == clear) {
      size = m + 1;
      limit = 1 << size;
      next = clear + 2;
      afterClear = true;
    } else if (afterClear) {
      afterClear = false;
    } else if (next < 4096) {
      if (++next >= limit && size < 12) {
        limit <<= 1;
        ++size;
      }
    }
  }
  if (bits > 0) out.push_back(static_cast<char>(acc & 0xFF));
  return out;
}

// Every pixel as a root code after a clear code, a clear code again before
// the table fills, and the end code.
std::vector<int> RootCodes(const std::vector<int>& pixels, int m) {
  const int clear = 1 << m;
  std::vector<int> codes{clear};
  int next = clear + 2;
  bool afterClear = true;
  for (int p : pixels) {
    if (!afterClear && next >= 4095) {
      codes.push_back(clear);
      next = clear + 2;
      afterClear = true;
    }
    codes.push_back(p);
    if (afterClear)
      afterClear = false;
    else
      ++next;
  }
  codes.push_back(clear + 1);
  return codes;
}

std::string Image(int w, int h, const std::vector<int>& codes, int m, bool interlaced = false,
                  int localBits = 0) {
  unsigned packed = interlaced ? 0x40u : 0u;
  if (localBits > 0) packed |= 0x80u | static_cast<unsigned>(localBits - 1);
  std::string s = "\x2C" + Word(0) + Word(0) + Word(w) + Word(h) + char(packed);
  if (localBits > 0) s += Table(1 << localBits, 100);
  return s + char(m) + SubBlocks(Pack(codes, m));
}

std::vector<int> Ramp(int n, int modulo) {
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = (i * 7 + 1) % modulo;
  return v;
}

// --- Loading ------------------------------------------------------------------

struct Loaded {
  int32_t result = -1;
  std::string messages;
  KDS_GifImage image{};
  std::vector<unsigned char> pixels;  // copied out; the record is released
  std::string comment;
  bool hasComment = false;
};

Loaded LoadFile(const std::string& path) {
  Loaded l;
  l.image.pixels = nullptr;
  l.image.comment = nullptr;
  testing::internal::CaptureStderr();
  l.result = KDS_LoadGIF(path.c_str(), &l.image);
  l.messages = testing::internal::GetCapturedStderr();
  if (l.image.pixels)
    l.pixels.assign(l.image.pixels, l.image.pixels + std::size_t(l.image.width) * l.image.height);
  l.hasComment = l.image.comment != nullptr;
  if (l.hasComment) l.comment = l.image.comment;
  KDS_FreeGIF(&l.image);
  return l;
}

Loaded LoadBytes(const TempDir& dir, const std::string& bytes) {
  return LoadFile(dir.write("t.gif", bytes));
}

std::vector<unsigned char> Bytes(const std::vector<int>& v) {
  return std::vector<unsigned char>(v.begin(), v.end());
}

// --- The format's corners, one table --------------------------------------------

struct Case {
  const char* name;
  std::string bytes;
  int32_t result;
  std::string messages;
};

TEST(KdsGif, CornersOfTheFormat) {
  const std::vector<int> px = Ramp(16, 8);
  const std::string image = Image(4, 4, RootCodes(px, 3), 3);
  const std::string body89 = Screen("GIF89a", 3, true) + image;
  const std::string strayAt = "Unknown block type (0x99) at offset 0x" + [&] {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", unsigned(Screen("GIF89a", 3, true).size()));
    return std::string(buf);
  }();
  const std::vector<Case> cases = {
      {"capital a", "GIF89A" + body89.substr(6) + ";", 7, " not a GIF file"},
      {"other version", "GIF88a" + body89.substr(6) + ";", 7, " not a GIF file"},
      {"lower case", "gif87a" + body89.substr(6) + ";", 7, " not a GIF file"},
      {"empty file", "", 7, " not a GIF file"},
      {"87 with pixel ratio", Screen("GIF87a", 3, true, 49) + image + ";", 7,
       " corrupt GIF file (screen descriptor)"},
      {"89 with pixel ratio", Screen("GIF89a", 3, true, 49) + image + ";", 0, ""},
      {"no trailer", body89, 0, ""},
      {"stray byte after the image", body89 + "\x99\x3B", 0,
       " Unknown block type (0x99) at offset 0x" +
           [&] {
             char buf[16];
             std::snprintf(buf, sizeof buf, "%x", unsigned(body89.size()));
             return std::string(buf);
           }()},
      {"stray byte before any image", Screen("GIF89a", 3, true) + "\x99" + image + ";", 7,
       " " + strayAt},
      {"stray last byte ends the walk", body89 + "\x99", 0, ""},
      {"no image", Screen("GIF89a", 3, true) + Comment("x") + ";", 7,
       " no image data found in GIF file"},
      {"plain text block shorter than 12",
       Screen("GIF89a", 3, true) + "\x21\x01\x04" + std::string(12, 'a') + SubBlocks("zz") + image +
           ";",
       0, ""},
      {"extension running past the end", Screen("GIF89a", 3, true) + "\x21\xF9\xF0\x01", 7,
       " no image data found in GIF file"},
      {"sub-block running past the end", body89.substr(0, body89.size() - 4), 0, ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Loaded l = LoadBytes(dir, c.bytes);
    EXPECT_EQ(l.result, c.result);
    EXPECT_EQ(l.messages, c.messages);
    if (c.result == 0) {
      EXPECT_EQ(l.image.width, 4);
      EXPECT_EQ(l.image.height, 4);
    } else {
      EXPECT_TRUE(l.pixels.empty());
      EXPECT_FALSE(l.hasComment);
    }
  }
  EXPECT_EQ(LoadBytes(dir, body89 + ";").pixels, Bytes(px));
  // A truncated last sub-block still gives the pixels it holds, the rest 0.
  const Loaded cut = LoadBytes(dir, body89.substr(0, body89.size() - 4));
  ASSERT_EQ(cut.pixels.size(), 16u);
  EXPECT_EQ(cut.pixels[0], px[0]);
  EXPECT_EQ(cut.pixels[15], 0);

  const Loaded missing = LoadFile(dir.file("absent.gif"));
  EXPECT_EQ(missing.result, 7);
  EXPECT_EQ(missing.messages, " can't open file");
}

TEST(KdsGif, DefaultPaletteAndLocalTable) {
  TempDir dir;
  const Loaded l = LoadBytes(
      dir, Screen("GIF89a", 3, false) + Image(2, 2, RootCodes({0, 1, 2, 3}, 2), 2, false, 2) + ";");
  ASSERT_EQ(l.result, 0);
  const unsigned char rows[16][3] = {
      {0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},
      {128, 0, 0},     {128, 0, 128},   {128, 128, 0},   {200, 200, 200},
      {100, 100, 100}, {100, 100, 255}, {100, 255, 100}, {100, 255, 255},
      {255, 100, 100}, {255, 100, 255}, {255, 255, 100}, {255, 255, 255}};
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    std::array<unsigned char, 3> want = {rows[i % 16][0], rows[i % 16][1], rows[i % 16][2]};
    if (i < 4) want = TableEntry(i + 100);
    EXPECT_EQ(l.image.red[i], want[0]);
    EXPECT_EQ(l.image.green[i], want[1]);
    EXPECT_EQ(l.image.blue[i], want[2]);
  }
  EXPECT_EQ(l.pixels, Bytes({0, 1, 2, 3}));

  // A global table of 2^b entries leaves the entries above it as they were.
  KDS_GifImage image{};
  image.red[200] = 77;
  const std::string path =
      dir.write("g.gif", Screen("GIF87a", 2, true) + Image(1, 1, RootCodes({1}, 2), 2) + ";");
  ASSERT_EQ(KDS_LoadGIF(path.c_str(), &image), 0);
  EXPECT_EQ(image.red[3], TableEntry(3)[0]);
  EXPECT_EQ(image.red[200], 77);
  KDS_FreeGIF(&image);
}

TEST(KdsGif, FirstOfTwoImagesAndAllCommentsJoined) {
  TempDir dir;
  const std::string bytes = Screen("GIF89a", 3, true) + Comment("first ") +
                            Image(3, 1, RootCodes({1, 2, 3}, 3), 3) + Comment("") +
                            Comment(std::string(300, 'x')) +
                            Image(2, 1, RootCodes({5, 6}, 3), 3, false, 3) + Comment("last") + ";";
  const Loaded l = LoadBytes(dir, bytes);
  ASSERT_EQ(l.result, 0);
  EXPECT_EQ(l.image.width, 3);
  EXPECT_EQ(l.pixels, Bytes({1, 2, 3}));
  EXPECT_EQ(l.comment, "first " + std::string(300, 'x') + "last");
  EXPECT_EQ(l.image.red[5], TableEntry(5)[0]);  // the second image's table is passed over
  EXPECT_EQ(l.image.kind, 0);
  EXPECT_EQ(l.image.reserved1, 0);
  EXPECT_EQ(l.image.reserved2, 0);

  const Loaded none = LoadBytes(dir, Screen("GIF89a", 3, true) + Image(1, 1, RootCodes({1}, 3), 3));
  EXPECT_FALSE(none.hasComment);
}

TEST(KdsGif, DescriptionTexts) {
  TempDir dir;
  const std::string plain =
      Screen("GIF89a", 8, true) + Image(320, 2, RootCodes(Ramp(640, 256), 8), 8) + ";";
  const Loaded a = LoadBytes(dir, plain);
  ASSERT_EQ(a.result, 0);
  EXPECT_STREQ(a.image.fullDescription, ("GIF89, 8 bits per pixel, non-interlaced.  (" +
                                         std::to_string(plain.size()) + " bytes)")
                                            .c_str());
  EXPECT_STREQ(a.image.shortDescription, "320x2 GIF89.");

  const std::string laced =
      Screen("GIF87a", 2, true) + Image(5, 7, RootCodes(Ramp(35, 4), 2), 2, true) + ";";
  const Loaded b = LoadBytes(dir, laced);
  ASSERT_EQ(b.result, 0);
  EXPECT_STREQ(b.image.fullDescription, ("GIF87, 2 bits per pixel, interlaced.  (" +
                                         std::to_string(laced.size()) + " bytes)")
                                            .c_str());
  EXPECT_STREQ(b.image.shortDescription, "5x7 GIF87.");
}

TEST(KdsGif, InterlacedRowsLandInPassOrder) {
  TempDir dir;
  struct Laced {
    int height;
    std::vector<int> rowOfDataRow;
  };
  for (const Laced& c : {Laced{3, {0, 2, 1}}, Laced{8, {0, 4, 2, 6, 1, 3, 5, 7}}, Laced{1, {0}},
                         Laced{5, {0, 4, 2, 1, 3}}}) {
    SCOPED_TRACE(c.height);
    std::vector<int> px;
    for (int k = 0; k < c.height; ++k) px.insert(px.end(), {k + 1, k + 1});
    const Loaded l = LoadBytes(
        dir, Screen("GIF89a", 4, true) + Image(2, c.height, RootCodes(px, 4), 4, true) + ";");
    ASSERT_EQ(l.result, 0);
    for (int k = 0; k < c.height; ++k) {
      EXPECT_EQ(l.pixels[2 * c.rowOfDataRow[k]], k + 1);
      EXPECT_EQ(l.pixels[2 * c.rowOfDataRow[k] + 1], k + 1);
    }
  }
}

// Pixels the data does not reach are 0 in both orders (an interlaced image
// used to keep whatever its fresh buffer held); the codes walk no further
// than the gathered data and its zero padding.
TEST(KdsGif, ShortDataLeavesZeroPixels) {
  TempDir dir;
  const std::vector<int> two = {9, 9, 9, 9};  // two rows of 2 pixels of an image of 1024
  std::vector<int> codes = RootCodes(two, 4);
  codes.pop_back();  // no end code: the data simply ends
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    // A freed block of the pixel buffer's size, full of a pattern, that the
    // allocator hands out again: left-over bytes would show.
    void* used = std::malloc(2048);
    std::memset(used, 0xAB, 2048);
    std::free(used);
    const Loaded l =
        LoadBytes(dir, Screen("GIF89a", 4, true) + Image(2, 1024, codes, 4, interlaced) + ";");
    ASSERT_EQ(l.result, 0);
    std::vector<unsigned char> want(2048, 0);
    // Non-interlaced: rows 0 and 1; interlaced: rows 0 and 8.  The zero
    // padding behind the data decodes as further pixels of index 0.
    const int second = interlaced ? 8 : 1;
    want[0] = want[1] = want[2 * second] = want[2 * second + 1] = 9;
    EXPECT_EQ(l.pixels, want);
  }
}

TEST(KdsGif, FullTableWithoutClearEndsTheDecoding) {
  TempDir dir;
  // m = 2: the table is full after 4090 codes have added entries behind the
  // first one; the 4092nd code onwards is not decoded.
  std::vector<int> codes{4};
  codes.insert(codes.end(), 5000, 3);
  const Loaded l = LoadBytes(dir, Screen("GIF89a", 2, true) + Image(100, 50, codes, 2) + ";");
  ASSERT_EQ(l.result, 0);
  ASSERT_EQ(l.pixels.size(), 5000u);
  EXPECT_EQ(std::count(l.pixels.begin(), l.pixels.begin() + 4091, 3), 4091);
  EXPECT_EQ(std::count(l.pixels.begin() + 4091, l.pixels.end(), 0), 5000 - 4091);
}

TEST(KdsGif, WidthOrHeightZeroYieldsNoPixels) {
  TempDir dir;
  for (bool interlaced : {false, true}) {
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}}) {
      const Loaded l =
          LoadBytes(dir, Screen("GIF89a", 3, true) +
                             Image(w, h, RootCodes({1, 2, 3}, 3), 3, interlaced) + ";");
      EXPECT_EQ(l.result, 0);
      EXPECT_EQ(l.image.width, w);
      EXPECT_EQ(l.image.height, h);
      EXPECT_TRUE(l.pixels.empty());
    }
  }
}

// The code table does not carry over from one load to the next: a file whose
// screen declares fewer bits than its code size walks entries it never set,
// and reads the same whatever was loaded before.
TEST(KdsGif, CodeTableStartsClearEveryLoad) {
  TempDir dir;
  // Screen 1 bit (roots 0 and 1), code size 8: codes 2 .. 255 are entries the
  // image never set.
  const std::string odd = Screen("GIF89a", 1, true) + Image(4, 1, {256, 1, 100, 200, 257}, 8) + ";";
  const Loaded fresh = LoadBytes(dir, odd);
  ASSERT_EQ(fresh.result, 0);
  EXPECT_EQ(fresh.pixels, Bytes({1, 0, 0, 0}));

  // A full 8-bit file fills entries 258 ... with strings of 255s.
  const Loaded filler =
      LoadBytes(dir, Screen("GIF89a", 8, true) +
                         Image(64, 64, RootCodes(std::vector<int>(4096, 255), 8), 8) + ";");
  ASSERT_EQ(filler.result, 0);
  // Low-bit file filling entries 6 .. 255 with 3s.
  std::vector<int> threes{4};
  threes.insert(threes.end(), 300, 3);
  ASSERT_EQ(LoadBytes(dir, Screen("GIF89a", 2, true) + Image(300, 1, threes, 2) + ";").result, 0);
  EXPECT_EQ(LoadBytes(dir, odd).pixels, fresh.pixels);
}

// --- Files made by convert, read beside giflib ------------------------------------

struct Peer {
  int width = 0, height = 0;
  std::vector<unsigned char> indices;
  std::vector<std::array<unsigned char, 3>> palette;  // the first image's colour map
};

Peer ReadWithGiflib(const std::string& path) {
  Peer p;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return p;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& image = gif->SavedImages[0];
    p.width = image.ImageDesc.Width;
    p.height = image.ImageDesc.Height;
    // giflib stores the rows of an interlaced image in display order already.
    p.indices.assign(image.RasterBits, image.RasterBits + std::size_t(p.width) * p.height);
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    for (int i = 0; map && i < map->ColorCount; ++i)
      p.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  }
  DGifCloseFile(gif, &error);
  return p;
}

TEST(KdsGif, ConvertMadeFilesReadAsGiflibReadsThem) {
  const std::string convert = korvel_test::FindTool("convert");
  if (convert.empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  TempDir dir;
  struct Made {
    const char* name;
    std::vector<std::string> args;
  };
  const std::vector<Made> files = {
      {"gradient", {"-size", "61x37", "gradient:red-blue", "-colors", "200"}},
      {"interlaced",
       {"-size", "45x29", "gradient:yellow-navy", "-colors", "64", "-interlace", "GIF"}},
      {"comment",
       {"-size", "20x12", "gradient:white-black", "-colors", "16", "-set", "comment",
        "made by convert"}},
      {"plasma", {"-seed", "7", "-size", "130x70", "plasma:", "-colors", "256"}},
      {"two images",
       {"-size", "33x17", "gradient:red-lime", "-colors", "32", "(", "-size", "33x17",
        "gradient:blue-white", "-colors", "8", ")", "-delay", "10"}},
      {"two colours", {"-size", "9x5", "pattern:checkerboard", "-colors", "2"}},
  };
  for (const Made& m : files) {
    SCOPED_TRACE(m.name);
    const std::string path = dir.file("made" + std::to_string(&m - files.data()) + ".gif");
    std::vector<std::string> argv{convert};
    argv.insert(argv.end(), m.args.begin(), m.args.end());
    argv.push_back(path);
    ASSERT_EQ(korvel_test::RunTool(argv), 0);
    const Peer peer = ReadWithGiflib(path);
    ASSERT_GT(peer.width, 0);
    const Loaded l = LoadFile(path);
    ASSERT_EQ(l.result, 0);
    EXPECT_EQ(l.image.width, peer.width);
    EXPECT_EQ(l.image.height, peer.height);
    EXPECT_EQ(l.pixels, peer.indices);
    for (std::size_t i = 0; i < peer.palette.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(l.image.red[i], peer.palette[i][0]);
      EXPECT_EQ(l.image.green[i], peer.palette[i][1]);
      EXPECT_EQ(l.image.blue[i], peer.palette[i][2]);
    }
    if (std::string(m.name) == "comment") {
      EXPECT_EQ(l.comment, "made by convert");
    }
  }
}

}  // namespace KORVEL_UNITY_ID
