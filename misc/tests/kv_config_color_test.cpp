/*
 * Reads colour entries from small configuration files under a mask of allowed syntaxes, and checks
 * that a written entry reads back. A helper writes the text to a temporary file, opens it in the
 * scanner, lets the reader take one entry and asks the scanner for one more token, so a case shows
 * both the outcome and where reading stopped. The fixture keeps one material that successive reads
 * reuse, and destroys it after the test.
 */
#include "misc/kv_config_color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/cm_interface.h"
#include "misc/cfg_scanner.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

struct Read {
  // No case expects -1 or 99, so a result or format that the call leaves unwritten shows as a
  // mismatch. A refused entry has to store format 0, not merely leave it alone.
  int result = -1;
  unsigned format = 99;
  int kind = 99;
  std::string handed_back;
  std::string next;  // the word the scanner gives after the call
};

// Reads one entry of `text` with `mask` into *cm.
Read ReadEntry(unsigned mask, const std::string& text, ColorMaterial** cm) {
  TempDir dir;
  EXPECT_EQ(CFG_OpenFile(dir.write("entry.cfg", text).c_str()), 0);
  Read r;
  char buffer[CFG_TOKEN_BUFFER_SIZE] = {};
  r.result = KV_ReadConfigColorMaterial(mask, cm, &r.format, &r.kind, buffer);
  // The copy has to be made here because the next CFG_GetToken writes into the same buffer.
  if (r.kind == CFG_TOKEN_WORD) r.handed_back = buffer;
  // For "5, NEXT_KEY" the reader has already taken the word, so nothing is left; for "0.5, 0.25, 1
  // KEY" the word KEY is still waiting.
  if (CFG_GetToken(buffer) == CFG_TOKEN_WORD) r.next = buffer;
  CFG_CloseFile();
  return r;
}

std::vector<float> Values(const ColorMaterial* cm) {
  tFullMaterial full;
  EXPECT_EQ(CM_GetFullMaterial(cm, &full), 0);
  std::vector<float> v;
  // The 16 values come out as ambient, diffuse, specular, emission, four each; the comparisons
  // rely on this order.
  for (const float* c : {full.ambient, full.diffuse, full.specular, full.emission})
    v.insert(v.end(), c, c + 4);
  return v;
}

class KvConfigColor : public ::testing::Test {
 protected:
  void TearDown() override {
    // A read may leave the pointer null, as colour number 1000 does.
    if (cm_) CM_Destroy(&cm_);
  }
  ColorMaterial* cm_ = nullptr;
};

TEST_F(KvConfigColor, SyntaxesChosenByTheMask) {
  const std::string sixteen =
      "0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.1, 0.11, 0.12, 0.13, 0.14, 0.15, "
      "0.16";
  const std::string grouped =
      "0.01 0.02 0.03 0.04, 0.05 0.06 0.07 0.08, 0.09 0.1 0.11 0.12, 0.13 0.14 0.15 0.16";
  // The format answered is the one mask bit whose syntax matched: 0x7000 allows three, and "5,
  // NEXT_KEY" gives 0x4000. Refusals give 3 when the mask holds just one of the bits tried here,
  // and 2 when it holds several or only 0x8000.
  struct Case {
    unsigned mask;
    std::string text;
    int result;
    unsigned format;
    std::string handed_back, next;
  } cases[] = {
      {0x7000, "5, NEXT_KEY", 0, 0x4000, "NEXT_KEY", ""},
      {0x7000, "0.5, 0.25, 1 KEY", 0, 0x2000, "", "KEY"},
      {0x7000, grouped + " KEY", 0, 0x1000, "", "KEY"},
      {0x7000, "5 KEY", 2, 0, "KEY", ""},
      {0x13000, "0.1, 0.2, 0.3 ENDSECTION", 0, 0x2000, "ENDSECTION", ""},
      {0x13000, sixteen + " KEY", 0, 0x10000, "", "KEY"},
      {0x13000, "0.1, 0.2, 0.3 = 4", 2, 0, "", ""},
      {0x31000, "0.9, 0.1, 0.1 KEY", 0, 0x20000, "KEY", ""},
      {0x51000, "0.9, 0.1, 0.1 KEY", 0, 0x40000, "KEY", ""},
      {0x3000, grouped, 0, 0x1000, "", ""},
      {0x3000, "0.1, 0.2, 0.3 KEY", 0, 0x2000, "", "KEY"},
      {0x3000, "0.1 KEY", 2, 0, "KEY", ""},
      {0x1000, grouped, 0, 0x1000, "", ""},
      {0x1000, "0.1 0.2 0.3, 0.4", 3, 0, "", ""},
      {0x10000, sixteen, 0, 0x10000, "", ""},
      {0x10000, "0.1, 0.2 0.3", 3, 0, "", ""},
      {0x2000, "0.1, 0.2", 3, 0, "", ""},
      {0x2000, "0.1 0.2", 3, 0, "", ""},
      {0x4000, "KEY", 3, 0, "", ""},
      {0x8000, "KEY", 2, 0, "", "KEY"},  // no token read
      {0x6000, "1", 2, 0, "", ""},
  };
  for (const Case& c : cases) {
    Read r = ReadEntry(c.mask, c.text, &cm_);
    // The mask prints in decimal, so 0x7000 appears as 28672 in a failure message.
    SCOPED_TRACE(std::to_string(c.mask) + " " + c.text);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(r.handed_back, c.handed_back);
    EXPECT_EQ(r.next, c.next);
  }
}

TEST_F(KvConfigColor, ColoursSet) {
  ASSERT_EQ(ReadEntry(0x7000, "5, NEXT_KEY", &cm_).result, 0);
  // The number in the entry is one higher than the index: 5 means index 4.
  EXPECT_EQ(CM_IsEqual(cm_, CM_GetOldGuiColor(4)), 1);

  ASSERT_EQ(ReadEntry(0x13000, "0.1, 0.2, 0.3 ENDSECTION", &cm_).result, 0);
  float r, g, b;
  ASSERT_EQ(CM_GetRGB(cm_, &r, &g, &b), 0);
  EXPECT_FLOAT_EQ(r, 0.1f);
  EXPECT_FLOAT_EQ(g, 0.2f);
  EXPECT_FLOAT_EQ(b, 0.3f);

  // Numbers beyond the range of float are clamped like any other.
  ASSERT_EQ(ReadEntry(0x2000, "1e300, -1e300, 0.5", &cm_).result, 0);
  ASSERT_EQ(CM_GetRGB(cm_, &r, &g, &b), 0);
  EXPECT_EQ(r, 1.0f);
  EXPECT_EQ(g, 0.0f);
  EXPECT_EQ(b, 0.5f);

  ASSERT_EQ(ReadEntry(0x31000, "0.9, 0.1, 0.1 KEY", &cm_).result, 0);
  EXPECT_EQ(CM_IsEqual(cm_, CM_GetClosestOldGuiColor(0.9f, 0.1f, 0.1f)), 1);

  ASSERT_EQ(ReadEntry(0x51000, "0.9, 0.1, 0.2 KEY", &cm_).result, 0);
  // The three numbers fill the diffuse group; the other groups take fixed values, and each fourth
  // component is 1.
  const std::vector<float> full = {0.15f, 0.15f, 0.15f, 1, 0.9f, 0.1f, 0.2f, 1,
                                   0.7f,  0.7f,  0.7f,  1, 0,    0,    0,    1};
  EXPECT_EQ(Values(cm_), full);

  // An old GUI colour number without an entry empties the material.
  ASSERT_EQ(ReadEntry(0x4000, "1000", &cm_).result, 0);
  EXPECT_EQ(cm_, nullptr);
}

TEST_F(KvConfigColor, WrittenEntryReadsBack) {
  const std::vector<float> values = {0.1f,      0.2f, 0.3f,      0.4f, 0.5f,      0.6f,
                                     0.7f,      0.8f, 0.9f,      1.0f, 0.123456f, 0.654321f,
                                     0.000001f, 0.0f, 0.333333f, 0.5f};
  tFullMaterial full;
  // The copy needs tFullMaterial to be no larger than the 16 floats, or it would read past the
  // vector.
  std::memcpy(&full, values.data(), sizeof full);
  ColorMaterial* source = nullptr;
  ASSERT_EQ(CM_CreateFromFullMaterial(&full, &source), 0);
  TempDir dir;
  const std::string file = dir.file("written.cfg");
  std::FILE* out = std::fopen(file.c_str(), "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(KV_WriteConfigColorMaterial(out, source), 0);
  // A null material still writes an entry: four groups of 0 0 0 1, looked for below.
  EXPECT_EQ(KV_WriteConfigColorMaterial(out, nullptr), 0);
  std::fclose(out);
  CM_Destroy(&source);
  const std::string text = TempDir::read(file);
  EXPECT_EQ(text.substr(0, 39), "0.100000 0.200000 0.300000 0.400000, 0.");
  EXPECT_NE(text.find("0.000000 0.000000 0.000000 1.000000, 0.000000 0.000000 0.000000 1.000000, "
                      "0.000000 0.000000 0.000000 1.000000, 0.000000 0.000000 0.000000 1.000000"),
            std::string::npos);

  ASSERT_EQ(CFG_OpenFile(file.c_str()), 0);
  unsigned format = 0;
  ASSERT_EQ(KV_ReadConfigColorMaterial(0x1000, &cm_, &format, nullptr, nullptr), 0);
  CFG_CloseFile();
  EXPECT_EQ(format, 0x1000u);
  const std::vector<float> read = Values(cm_);
  // Six decimals are written, so rounding may cost up to half of the last digit.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(read[i], values[i], 0.5e-6) << i;
}

}  // namespace KORVEL_UNITY_ID
