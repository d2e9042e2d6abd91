// The VDA-FS translator's record runtime (formats, lines, unformatted records,
// back-steps), the numbering checks before an import and the attribute
// record.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/ftnfile.h"
#include "base/ftnunits.h"
#include "base/memory.h"
#include "geom/tests/vdafs_fixture.h"
#include "geom/vda/numbering_check.h"
#include "geom/vda/tec_attr.h"
#include "geom/vda/vftio.h"
#include "geom/vdafs_import.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// VftFormat fills a line of the width passed, 20 here, and returns 0, or 1 for a fault in the
// format or in the type of a value. A fault covers an open quote, an unknown descriptor, a missing
// width or decimals, and text given to I5.
TEST(VftFormat, Descriptors) {
  struct Case {
    const char* format;
    std::vector<VftValue> values;
    const char* expected;
    int result;
  };
  // A pads on the left and cuts on the right: A8 turns "P1" into six blanks and "P1", while A3
  // keeps "ABC" of "ABCDEF". Numbers are never cut: 1000 needs four digits, so I3.3 prints three
  // stars instead.
  const std::vector<Case> cases = {
      {"('Name ',A8,' x')", {std::string("P1")}, "Name       P1 x", 0},
      {"('N=',A)", {std::string("ABC")}, "N=ABC", 0},
      {"(A3)", {std::string("ABCDEF")}, "ABC", 0},
      {"('C',I4)", {42}, "C  42", 0},
      {"('DUMMY',I3.3)", {7}, "DUMMY007", 0},
      {"('DUMMY',I3.3)", {1000}, "DUMMY***", 0},
      {"('PELE',I4.4)", {10000}, "PELE****", 0},
      {"(I3)", {-5}, " -5", 0},
      {"(F8.3)", {3.14159}, "   3.142", 0},
      {"(F4.1)", {12345.0}, "****", 0},
      {"(2X,'a''b',1X,I1)", {3}, "  a'b 3", 0},
      {"(\"q\",4I3)", {1, 2, 3, 4}, "q  1  2  3  4", 0},
      // Output stops at the first descriptor without a value; extra values
      // are dropped.
      {"('A ',A8,' B ',A8)", {std::string("ONE")}, "A      ONE B ", 0},
      {"('only')", {1, 2}, "only", 0},
      // Not a format: as it stands.
      {"plain text", {}, "plain text", 0},
      // Faults.
      {"('open", {}, "", 1},
      {"(Q5)", {1}, "", 1},
      {"(I5)", {std::string("x")}, "", 1},
      {"(I)", {1}, "", 1},
      {"(F8)", {1.0}, "", 1},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(VftFormat(c.format, c.values, out, 20), c.result) << c.format;
    // The table leaves out trailing blanks, so the expected text is brought to the full width
    // before comparing.
    std::string expected = c.expected;
    expected.resize(20, ' ');
    if (c.result == 0) {
      EXPECT_EQ(out, expected) << c.format;
    }
    EXPECT_EQ(out.size(), 20u);
  }
}

TEST(VftFormat, NumberTokens) {
  struct Case {
    const char* text;
    // Decimals implied by the field, used when the text has no point of its own: "12" with 1 reads
    // as 1.2, but "1.5" with 1 stays 1.5.
    int decimals;
    bool ok;
    double value;
  };
  const std::vector<Case> cases = {
      {"1.5", 1, true, 1.5},   {"-2.", 0, true, -2.0},    {".5", 1, true, 0.5},
      {"3E2", 0, true, 300.0}, {"1.D-3", 0, true, 0.001}, {"+1.25E+01", 2, true, 12.5},
      {"12", 1, true, 1.2},    {"-", 0, false, 0.0},      {"E5", 0, false, 0.0},
      {"1.5X", 1, false, 0.0}, {"1E999", 0, false, 0.0},
  };
  for (const Case& c : cases) {
    // No row expects -99, so a call that reports success without storing a value fails the
    // comparison below.
    double v = -99.0;
    EXPECT_EQ(VftReadReal(c.text, c.decimals, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  int i = 0;
  EXPECT_TRUE(VftReadInt("+12", i));
  EXPECT_EQ(i, 12);
  EXPECT_TRUE(VftReadInt("-3", i));
  EXPECT_EQ(i, -3);
  // Eleven digits exceed a 32-bit int, and the reader must refuse them rather than wrap. A decimal
  // point is refused as well, even with nothing after it.
  EXPECT_FALSE(VftReadInt("99999999999", i));
  EXPECT_FALSE(VftReadInt("1.", i));
}

// A file opened on a unit for the runtime.
class Unit {
 public:
  // The unit routines take their arguments by address, hence the named locals, and the name's
  // length separately. A constructor can't return a failure, so each test must assert ok() before
  // using the unit.
  Unit(const std::string& name, bool read) {
    int err = 0, recl = 0, formsel = 1, mode = read ? 4 : 0, statsel = read ? 1 : 0, unused = 0;
    trfrun(&unit_, &err);
    txopen(&unit_, name.c_str(), static_cast<ftnlen>(name.size()), &recl, &formsel, &mode, &statsel,
           &unused, &err);
    ok_ = err == 0;
  }
  // Closes only what was opened. Tests declare the TempDir first, so by reverse destruction the
  // unit is closed while that object still exists.
  ~Unit() {
    int keep = 1, err = 0;
    if (ok_) txclos(&unit_, &keep, &err);
  }
  int unit() const { return unit_; }
  bool ok() const { return ok_; }

 private:
  int unit_ = 30;
  bool ok_ = false;
};

TEST(VftRecords, LinesPadCutAndStepBack) {
  TempDir dir;
  const std::string name = dir.write("lines.txt", "first\r\nsecond line that is long\n\nlast");
  Unit u(name, true);
  ASSERT_TRUE(u.ok());
  std::string line;
  ASSERT_EQ(VftReadLine(u.unit(), 8, line), VFTIO_OK);
  EXPECT_EQ(line, "first   ");  // the carriage return is a blank
  ASSERT_EQ(VftReadLine(u.unit(), 8, line), VFTIO_OK);
  EXPECT_EQ(line, "second l");
  // The line was cut at 8 characters, yet the read consumed all of it, so one step back lands at
  // its start and not at the cut.
  ASSERT_EQ(VftBackLine(u.unit()), VFTIO_OK);
  ASSERT_EQ(VftReadLine(u.unit(), 8, line), VFTIO_OK);
  EXPECT_EQ(line, "second l");
  ASSERT_EQ(VftReadLine(u.unit(), 8, line), VFTIO_OK);
  EXPECT_EQ(line, "        ");
  ASSERT_EQ(VftReadLine(u.unit(), 8, line), VFTIO_OK);
  EXPECT_EQ(line, "last    ");
  EXPECT_EQ(VftReadLine(u.unit(), 8, line), VFTIO_END);
  // Back over the last line, which has no line feed, and twice more.
  ASSERT_EQ(VftBackLine(u.unit()), VFTIO_OK);
  ASSERT_EQ(VftBackLine(u.unit()), VFTIO_OK);
  // Running into the end doesn't count as a line: the two steps pass "last" and then the empty
  // line, so this read gives blanks.
  ASSERT_EQ(VftReadLine(u.unit(), 8, line), VFTIO_OK);
  EXPECT_EQ(line, "        ");
  ASSERT_EQ(VftRewind(u.unit()), VFTIO_OK);
  ASSERT_EQ(VftBackLine(u.unit()), VFTIO_OK);  // at the start: nothing
  ASSERT_EQ(VftReadLine(u.unit(), 8, line), VFTIO_OK);
  EXPECT_EQ(line, "first   ");
  EXPECT_EQ(VftReadLine(999, 8, line), VFTIO_ERROR);
  // Back over lines longer than the search block.
  const std::string longName =
      dir.write("long.txt", "a\n" + std::string(9000, 'x') + "\n" + std::string(5000, 'y') + "\n");
  // The first unit is still open here, so two units are in use at once.
  Unit l(longName, true);
  ASSERT_TRUE(l.ok());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(VftReadLine(l.unit(), 4, line), VFTIO_OK);
  EXPECT_EQ(line, "yyyy");
  ASSERT_EQ(VftBackLine(l.unit()), VFTIO_OK);
  ASSERT_EQ(VftBackLine(l.unit()), VFTIO_OK);
  ASSERT_EQ(VftReadLine(l.unit(), 4, line), VFTIO_OK);
  EXPECT_EQ(line, "xxxx");
  // The read of the x line moved past it again, so the two steps cross that line and then "a".
  ASSERT_EQ(VftBackLine(l.unit()), VFTIO_OK);
  ASSERT_EQ(VftBackLine(l.unit()), VFTIO_OK);
  ASSERT_EQ(VftReadLine(l.unit(), 4, line), VFTIO_OK);
  EXPECT_EQ(line, "a   ");
}

TEST(VftRecords, UnformattedWriteRewindReadStepBack) {
  TempDir dir;
  const std::string name = dir.file("records.bin");
  Unit u(name, false);
  ASSERT_TRUE(u.ok());
  const double a[3] = {1.0, 2.0, 3.0};
  const double b[6] = {4, 5, 6, 7, 8, 9};
  ASSERT_EQ(VftWriteRecord(u.unit(), a, sizeof a), VFTIO_OK);
  ASSERT_EQ(VftWriteRecord(u.unit(), b, sizeof b), VFTIO_OK);
  ASSERT_EQ(VftRewind(u.unit()), VFTIO_OK);
  double r[6] = {};
  std::size_t got = 0;
  ASSERT_EQ(VftReadRecord(u.unit(), r, sizeof r, &got), VFTIO_OK);
  EXPECT_EQ(got, sizeof a);
  EXPECT_EQ(r[2], 3.0);
  // A shorter buffer takes the front and skips the rest.
  ASSERT_EQ(VftReadRecord(u.unit(), r, 2 * sizeof(double), &got), VFTIO_OK);
  // The length reported is that of the stored record, 48 bytes, not the 16 copied, which lets a
  // caller notice a cut.
  EXPECT_EQ(got, sizeof b);
  EXPECT_EQ(r[1], 5.0);
  EXPECT_EQ(VftReadRecord(u.unit(), r, sizeof r), VFTIO_END);
  // The failed read at the end left the position behind the second record, so a single step back
  // makes that record readable again.
  ASSERT_EQ(VftBackRecord(u.unit()), VFTIO_OK);
  ASSERT_EQ(VftReadRecord(u.unit(), r, sizeof r), VFTIO_OK);
  EXPECT_EQ(r[5], 9.0);
  // The layout: a 4-byte length before and after the data.
  std::ifstream in(name, std::ios::binary);
  // The unit is still open, so the written records must already be visible to a second reader of
  // the file.
  int32_t head = 0, tail = 0;
  in.read(reinterpret_cast<char*>(&head), 4);
  // Skips the leading length and three doubles of 8 bytes to reach the trailing length.
  in.seekg(4 + 24);
  in.read(reinterpret_cast<char*>(&tail), 4);
  EXPECT_EQ(head, 24);
  EXPECT_EQ(tail, 24);
}

// Checks of the line identification: the raw code of the check and the
// result of CheckVdaFile.
TEST(VdaFileCheck, Table) {
  TempDir dir;
  // Builds numbered VDA-FS lines. A positive repeatAt is a zero-based index whose sequence field,
  // columns 73 to 80, is overwritten with that of the line before: 6 gives the seventh line the
  // sixth line's number.
  auto vda = [](int count, int step, int repeatAt = 0) {
    std::vector<std::string> lines(static_cast<std::size_t>(count), "P = POINT / 1., 2., 3.");
    std::string out = vdafs_test::Numbered(lines, step);
    if (repeatAt > 0) {
      std::vector<std::string> l = vdafs_test::Lines(out);
      l[static_cast<std::size_t>(repeatAt)].replace(
          72, 8, l[static_cast<std::size_t>(repeatAt) - 1].substr(72, 8));
      out.clear();
      for (const std::string& s : l) out += s + "\n";
    }
    return out;
  };
  // Each character makes one 80-column record: 72 blanks, the section letter and a 7-wide number
  // that restarts when the letter changes. "SSSG" is numbered 1, 2, 3, 1.
  auto iges = [](const std::string& sections) {
    std::string out;
    int n = 0;
    char last = ' ';
    for (char s : sections) {
      n = s == last ? n + 1 : 1;
      last = s;
      char id[16];
      std::snprintf(id, sizeof id, "%c%7d", s, n);
      out += std::string(72, ' ') + id + "\n";
    }
    return out;
  };
  std::string named = vda(10, 1);
  {
    std::vector<std::string> l = vdafs_test::Lines(named);
    // The replacement is exactly 8 characters, so the line keeps its length and only the sequence
    // field is wrong.
    l[3].replace(72, 8, "PSET0001");
    named.clear();
    for (const std::string& s : l) named += s + "\n";
  }
  struct Case {
    const char* what;
    int mode;
    std::string content;  // "<missing>" for no file
    int code;             // of the check
    int result;           // of CheckVdaFile
  };
  // CheckVdaFile condenses the codes: 10 and 30 both become 7 in mode 0 and 8 in mode 1, while 5
  // becomes 6 in either. The files with bad numbering have ten records, so they can't fail as too
  // short.
  const std::vector<Case> cases = {
      {"1 to 10", 0, vda(10, 1), 0, 0},
      {"10, 20, 30", 0, vda(12, 10), 0, 0},
      {"a name in the sequence field", 0, named, 10, 7},
      {"a repeated number", 0, vda(10, 1, 6), 30, 7},
      {"five lines", 0, vda(5, 1), 5, 6},
      {"three records", 0, vda(3, 1), 5, 6},
      {"empty", 0, "", 4, 5},
      {"missing", 0, "<missing>", 1, 2},
      {"IGES S 1-3, G 1-7", 1, iges("SSSGGGGGGG"), 0, 0},
      {"IGES section X", 1, iges("SSSXGGGGGG"), 10, 8},
      {"IGES number repeats", 1, iges("SSS") + std::string(72, ' ') + "S      3\n" + iges("GGGGGG"),
       30, 8},
      {"IGES five lines", 1, iges("SSSGG"), 5, 6},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = dir.file("f" + std::to_string(i++));
    if (c.content != "<missing>") dir.write("f" + std::to_string(i - 1), c.content);
    // Both start at values the check must overwrite; reserved has to come back as 0 even when the
    // file is refused.
    int code = -1, reserved = 7;
    if (c.mode == 0)
      checkVdaFsNumbering(name.c_str(), static_cast<ftnlen>(name.size()), &code, &reserved);
    else
      checkIgesNumbering(name.c_str(), static_cast<ftnlen>(name.size()), &code, &reserved);
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(reserved, 0) << c.what;
    int result = -1;
    // The return value stays 0 for a refused or missing file; the verdict is in result.
    EXPECT_EQ(CheckVdaFile(c.mode, name.c_str(), &result), 0) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
  }
  int result = -1;
  // The file f0 passed in mode 0, so the result of 1 comes from the unknown mode alone. A null
  // name also changes the return value to 1.
  EXPECT_EQ(CheckVdaFile(2, dir.file("f0").c_str(), &result), 0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(CheckVdaFile(0, nullptr, &result), 1);
  EXPECT_EQ(result, 1);
}

TEST(TecAttr, CopiesAndCuts) {
  TecAttr* a = setTecAttr("A_VERY_LONG_NAME", 3, -99);
  ASSERT_NE(a, nullptr);
  // The name is cut from 16 to 11 characters and must still be terminated for this comparison.
  EXPECT_STREQ(a->name, "A_VERY_LONG");
  EXPECT_EQ(a->colourIndex, 3);
  EXPECT_EQ(a->layer, -99);
  // The caller frees the record. The pointer is passed by address because the call also sets it to
  // null.
  MemFreeF2(reinterpret_cast<void**>(&a), __FILE__, __LINE__);
  EXPECT_EQ(a, nullptr);
}

}  // namespace KORVEL_UNITY_ID
