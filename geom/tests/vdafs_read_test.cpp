// Reading VDA-FS files: the environment of a translation, the report, the
// record reader and its tokens, statement heads, and the readers of HEADER,
// POINT, PSET, MDI, GROUP, TMAT and TLIST; no file of a run stays behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/ftnfile.h"
#include "geom/entity_tm.h"
#include "geom/geom_manager.h"
#include "geom/tests/vdafs_fixture.h"
#include "geom/vda/vfs_store.h"
#include "geom/vda/vft.h"
#include "geom/vda/vftio.h"
#include "geom/vdafs_import.h"
#include "platform/modeller/kinds.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using vdafs_test::Numbered;
using vdafs_test::Translation;
using Msgs = std::vector<int>;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "<unset>";
}

const char* const kVariables[] = {"DATNAM", "VFTREP", "PID_FATHER", "KORVEL_PID", "HEADER",
                                  "VFTMLD", "VFTTMP", "VFTPSE",     "VFTMDI",     "VFTCUR",
                                  "VFTSUR", "VFTCON", "VFTFAC",     "VFTGRO"};

// Restores every variable the environment step sets.
struct SavedEnvironment {
  std::vector<std::unique_ptr<ScopedEnv>> saved;
  SavedEnvironment() {
    for (const char* v : kVariables) saved.emplace_back(new ScopedEnv(v, std::nullopt));
  }
};

TEST(VdaEnvironment, Table) {
  SavedEnvironment restore;
  ScopedEnv rt("KORVEL_RT", std::string("/inst/rt"));
  // Faulty paths give 1 and 2 and set nothing.
  EXPECT_EQ(SetVdaEnvironment(nullptr, "r"), 1);
  EXPECT_EQ(SetVdaEnvironment("in", nullptr), 1);
  EXPECT_EQ(SetVdaEnvironment("", "r"), 2);
  EXPECT_EQ(SetVdaEnvironment("in", " \t\r\n"), 2);
  EXPECT_EQ(Env("DATNAM"), "<unset>");
  EXPECT_EQ(Env("KORVEL_PID"), "<unset>");

  ScopedEnv cur("VFTCUR", std::string("mycurves"));
  ASSERT_EQ(SetVdaEnvironment("/data/in.vda", "/data/rep.txt"), 0);
  EXPECT_EQ(Env("DATNAM"), "/data/in.vda");
  EXPECT_EQ(Env("VFTREP"), "/data/rep.txt");
  EXPECT_EQ(Env("PID_FATHER"), "0815");
  EXPECT_EQ(Env("KORVEL_PID"), "0190");
  EXPECT_EQ(Env("HEADER"), "/inst/rt/vda");
  EXPECT_EQ(Env("VFTMLD"), "meldung.vdafs");
  EXPECT_EQ(Env("VFTTMP"), "vfttmp0190");
  EXPECT_EQ(Env("VFTPSE"), "vftpse0190");
  EXPECT_EQ(Env("VFTMDI"), "vftmdi0190");
  EXPECT_EQ(Env("VFTCUR"), "mycurves");  // preset: kept
  EXPECT_EQ(Env("VFTSUR"), "vftsur0190");
  EXPECT_EQ(Env("VFTCON"), "vftcon0190");
  EXPECT_EQ(Env("VFTFAC"), "vftfac0190");
  EXPECT_EQ(Env("VFTGRO"), "vftgro0190");
  // The second run finds KORVEL_PID set.
  ASSERT_EQ(SetVdaEnvironment("/data/b.vda", "/data/rep.txt"), 0);
  EXPECT_EQ(Env("PID_FATHER"), "0190");
  EXPECT_EQ(Env("DATNAM"), "/data/b.vda");
}

TEST(VdaEnvironment, HeaderNeedsTheInstallation) {
  SavedEnvironment restore;
  ScopedEnv rt("KORVEL_RT", std::nullopt);
  EXPECT_EQ(SetVdaEnvironment("in", "rep"), 11);
}

// The report of a small run with the shipped message file, byte for byte
// (the date and time columns are checked by their form).
TEST(VdaReport, ShippedMessageFileByteForByte) {
  Translation t(true);
  const std::string text = Numbered({
      "$$ A comment record",
      "HD = HEADER / 0",
      "P1 = POINT / 1., 2., 3.",
      "P1 = POINT / 4., 5., 6.",
      "P2 = POINT / 1., 2.",
      "HD = END",
  });
  ASSERT_EQ(t.run(text), 0);
  std::vector<std::string> lines = vdafs_test::Lines(t.readReport());
  ASSERT_GE(lines.size(), 15u);
  // Date and time: DD/MM/YYYY and HH:MM:SS in columns 60 to 69.
  const std::string date = lines[12].substr(59, 10), time = lines[13].substr(59, 10);
  EXPECT_TRUE(date[2] == '/' && date[5] == '/') << date;
  EXPECT_TRUE(time[2] == ':' && time[5] == ':' && time.substr(8) == "  ") << time;
  lines[12].replace(59, 10, "dd/mm/yyyy");
  lines[13].replace(59, 10, "hh:mm:ss  ");
  std::string got;
  for (std::string& l : lines) {
    EXPECT_EQ(l.size(), 80u) << l;
    while (!l.empty() && l.back() == ' ') l.pop_back();
    got += l + "\n";
  }
  const std::string eq(80, '='), dash(80, '-');
  const std::string expected =
      eq + "\n\n" +
      "                   VDA-FS 2.0 import: report of the translator\n\n"
      "  Each message takes two lines: its kind with the line identification of the\n"
      "  record (columns 73 to 80) and, for a statement, the column; then the text.\n"
      "  Comment records of the input follow as they stand, the statistics of the\n"
      "  elements read and converted close the report.\n\n"
      "  Kinds: Information, Note, Warning, Error, Element store.\n\n" +
      dash + "\n" +
      "  Report                                            Date : dd/mm/yyyy\n"
      "  Input file :   in.vda                             Time : hh:mm:ss\n" +
      dash + "\n" +
      "$$ A comment record                                                     00000010\n"
      "-- Information, line 00000020\n"
      "HEADER HD       found\n"
      "-- Note, line 00000020\n"
      "HEADER line count      0 below 20\n"
      "-- Information\n"
      "End of the header lines\n"
      "-- Error, line 00000040, column  1\n"
      "Name P1       already used, statement skipped\n"
      "-- Error, line 00000050, column 20\n"
      "The statement ends too early\n"
      "-- Information, line 00000060\n"
      "END HD       reached\n"
      "\n" +
      eq + "\n" + "  Element          read   converted      errors    left out\n" + dash + "\n" +
      "  POINT               1           1           0           0\n"
      "  PSET                0           0           0           0\n"
      "  MDI                 0           0           0           0\n"
      "  CURVE               0           0           0           0\n"
      "  CIRCLE              0           0           0           0\n"
      "  SURF                0           0           0           0\n"
      "  CONS                0           0           0           0\n"
      "  GROUP               0           0           0           0\n"
      "  FACE                0           0           0           0\n"
      "  (none)              0           0           0           0\n"
      "  TMAT                0           0           0           0\n"
      "  TLIST               0           0           0           0\n" +
      dash + "\n" +
      "  Total               1           1           0           0\n\n"
      "  Records read:         6\n" +
      eq + "\n";
  EXPECT_EQ(got, expected);
  EXPECT_EQ(vdafs_test::CountEntries(t.tmp().path()), 0);
}

TEST(VdaReport, MissingMessageFileLeavesOneLine) {
  Translation t;
  ScopedEnv mld("VFTMLD", std::string("missing.msg"));
  EXPECT_EQ(t.run(Numbered({"H = HEADER / 0", "H = END"})), 5);
  EXPECT_EQ(t.readReport(),
            std::string("Ausgabeformat in Zeile   5 ist leer") + std::string(45, ' ') + "\n");
  EXPECT_EQ(vdafs_test::CountEntries(t.tmp().path()), 0);
  // Nothing but the report beside it either.
  EXPECT_EQ(vdafs_test::CountEntries(t.dir().path()), 3);  // test.msg, in.vda, report
}

TEST(VdaReport, ShortMessageFileKeepsEarlierTexts) {
  Translation t;
  ASSERT_EQ(t.run(Numbered({"H = HEADER / 0", "H = END"})), 0);
  // 50 records: new texts for 1..50, the rest as the run before.
  std::string file;
  for (const std::string& l : vdafs_test::Lines(vdafs_test::NumberedMessageFile())) {
    if (file.size() / 81 >= 50) break;
    file += (file.size() / 81 == 28 ? std::string("#NEW29") + std::string(74, ' ') : l) + "\n";
  }
  t.dir().write("test.msg", file);
  ASSERT_EQ(t.run(Numbered({"H = HEADER / 0", "P = POINT / 1., 2., 3.", "H = END"})), 0);
  const std::string report = t.readReport();
  EXPECT_EQ(report.find("H1 "), std::string::npos);  // no heading
  EXPECT_NE(report.find("#NEW29"), std::string::npos);
  EXPECT_NE(report.find("S5     1     1     0     0"), std::string::npos);
}

TEST(VdaReport, NoFileLeftAfterFailures) {
  Translation t;
  {
    ScopedEnv bad("VFTPSE", std::string("../escape"));  // leaves its directory: refused
    EXPECT_EQ(t.run(Numbered({"H = HEADER / 0"})), 5);
  }
  EXPECT_EQ(vdafs_test::CountEntries(t.tmp().path()), 0);
  const std::string missing = t.dir().file("nothing.vda");
  int read = 0, converted = 0, code = 0;
  vftmain(missing.c_str(), static_cast<int>(missing.size()), &read, &converted, &code);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(vdafs_test::CountEntries(t.tmp().path()), 0);
  ScopedEnv noTmp("TMP_DIR", std::nullopt);
  EXPECT_EQ(t.run(Numbered({"H = HEADER / 0"})), 5);
}

// The record reader on single records: tokens and messages.
class RecordReader : public ::testing::Test {
 protected:
  // Opens the translation on the text and reads the first record.
  void Open(const std::string& text) {
    const std::string name = t_->input(text);
    int status = 0;
    vftopen(name.c_str(), static_cast<int>(name.size()), &status);
    ASSERT_EQ(status, 0);
    open_ = true;
  }
  bool Next() {
    int more = 0, status = 0;
    vftrec(&more, &status);
    EXPECT_EQ(status, 0);
    return more != kVftFalse;
  }
  std::string Types() const {
    std::string s;
    for (int i = 1; i <= vft.NTOK; ++i) s += static_cast<char>('0' + vft.TTYP[i]);
    return s;
  }
  Msgs Close() {
    int status = 0;
    vftclose(&status);
    open_ = false;
    return t_->messages();
  }
  void TearDown() override {
    if (open_) Close();
  }
  std::unique_ptr<Translation> t_ = std::make_unique<Translation>();
  bool open_ = false;
};

TEST_F(RecordReader, Tokens) {
  struct Case {
    const char* text;
    const char* types;
    Msgs messages;
  };
  const std::vector<Case> cases = {
      {"P1 = POINT / 1., 2., 3.", "161534343", {}},
      {"X = 1.5E123", "163", {62}},       // a three-digit exponent: one real, and 62
      {"X = 1.5E , - .5", "160403", {}},  // exponent letter alone, lone sign
      {"A1B2 point", "100000", {}},       // lower case: one invalid token each
      {"$ , 12 -7 +3", "04222", {}},      // a lone "$"
      {"P1 = POINT $$ a late comment", "", {62}},
  };
  for (const Case& c : cases) {
    t_.reset();  // its environment first goes back
    t_ = std::make_unique<Translation>();
    Open(Numbered({c.text, "E = END"}));
    ASSERT_TRUE(Next()) << c.text;
    if (std::strlen(c.types) > 0) {
      EXPECT_EQ(Types(), c.types) << c.text;
    } else {
      EXPECT_EQ(std::string(vft.LINE, 6), "E = EN") << "a comment loses all its tokens";
    }
    EXPECT_EQ(Close(), c.messages) << c.text;
  }
}

TEST_F(RecordReader, NumberPartsAndColumns) {
  Open(Numbered({"A = .5 , -12.25E-03"}));
  ASSERT_TRUE(Next());
  EXPECT_EQ(Types(), "16343");
  EXPECT_EQ(vft.TFLG[3], 0);
  EXPECT_EQ(vft.TDEC[3], 1);
  EXPECT_EQ(vft.TBEG[3], 5);
  EXPECT_EQ(vft.TLEN[3], 2);
  EXPECT_EQ(vft.TFLG[5], 2);
  EXPECT_EQ(vft.TDEC[5], 2);
  EXPECT_EQ(vft.TEXP[5], 2);
  EXPECT_EQ(vft.TLEN[5], 10);
  EXPECT_EQ(vft.TBEG[6], 20);  // the column after the last token
  EXPECT_EQ(std::string(vft.LINEID), "00000010");
}

TEST_F(RecordReader, CommentsBlankLinesAndNumbering) {
  std::string text = "$$ comment in column 1" + std::string(58, ' ') + "\n";  // no number
  text += Numbered({"", "A = 1", "B = 2"});
  text += std::string(72, ' ').replace(0, 5, "C = 3") + "00000020\n";  // 10, 20, 30, 20
  text += "D = 4\n";                                                   // blank identification
  text += "E = 5\n";
  Open(text);
  ASSERT_TRUE(Next());
  EXPECT_EQ(std::string(vft.LINE, 5), "A = 1");
  EXPECT_EQ(vft.records, 3);
  ASSERT_TRUE(Next());
  ASSERT_TRUE(Next());
  ASSERT_TRUE(Next());
  ASSERT_TRUE(Next());
  EXPECT_FALSE(Next());
  // 18 once for the blank identifications (the comment's and D's, E's),
  // 21 for the blank line, 20 for the decreasing number.
  EXPECT_EQ(Close(), Msgs({18, 21, 20}));
  EXPECT_NE(t_->readReport().find("$$ comment in column 1"), std::string::npos);
}

TEST_F(RecordReader, NotDigitsInTheIdentification) {
  Open("A = 1" + std::string(67, ' ') + "0000001X\n");
  ASSERT_TRUE(Next());
  EXPECT_EQ(Types(), "162");  // tokenised all the same
  EXPECT_EQ(Close(), Msgs({18}));
}

// Phase 1 on whole inputs: messages, counts and the store.
TEST(VdaPhase1, SectionStates) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Msgs messages;
    int read;
  };
  const std::vector<Case> cases = {
      {"point before the header",
       {"P0 = POINT / 1., 2., 3.", "H = HEADER / 0", "P1 = POINT / 1., 2., 3.", "H = END"},
       {25, 29, 64, 37, 27},
       1},
      {"beginset inside a set",
       {"H = HEADER / 0", "S1 = BEGINSET", "S2 = BEGINSET", "P1 = POINT / 1., 2., 3.",
        "S1 = ENDSET", "H = END"},
       {29, 64, 37, 22, 27},
       1},
      {"endset outside a set",
       {"H = HEADER / 0", "S1 = ENDSET", "H = END"},
       {29, 64, 37, 24, 27},
       0},
      {"endset of another set",
       {"H = HEADER / 0", "S1 = BEGINSET", "S2 = ENDSET", "P1 = POINT / 1., 2., 3."},
       {29, 64, 37, 26},
       0},
      {"second header", {"H = HEADER / 0", "H2 = HEADER / 0", "H = END"}, {29, 64, 37, 23, 27}, 0},
      {"end of another name",
       {"H = HEADER / 0", "X = END", "P1 = POINT / 1., 2., 3."},
       {29, 64, 37, 28},
       0},
      {"no end", {"H = HEADER / 0", "P1 = POINT / 1., 2., 3."}, {29, 64, 37, 30}, 1},
      {"top", {"H = HEADER / 0", "T1 = TOP / 1, 2", "H = END"}, {29, 64, 37, 98, 27}, 0},
  };
  for (const Case& c : cases) {
    Translation t;
    EXPECT_EQ(t.run(Numbered(c.lines)), 0) << c.what;
    EXPECT_EQ(t.messages(), c.messages) << c.what;
    EXPECT_EQ(t.readCount(), c.read) << c.what;
    EXPECT_EQ(vdafs_test::CountEntries(t.tmp().path()), 0) << c.what;
  }
}

TEST(VdaPhase1, StatementHeads) {
  VftResetNameCounters();
  struct Case {
    const char* statement;
    Msgs messages;
    const char* stored;  // name of the point stored, or ""
  };
  const std::vector<Case> cases = {
      {"P1 = POINT / 1., 2., 3.", {}, "P1      "},
      {"= POINT / 1., 2., 3.", {16}, "DUMMY000"},
      {"= POINT / 1., 2., 3.", {16}, "DUMMY001"},
      {"P1 POINT / 1., 2., 3.", {13}, ""},
      {"POINT / 1., 2., 3.", {15}, ""},
      {"NINECHARS = POINT / 1., 2., 3.", {10}, ""},
      {"EIGHTCHR = POINT / 1., 2., 3.", {}, "EIGHTCHR"},
      {"P1 = point / 1., 2., 3.", {12}, ""},
      {"P1 / 1., 2., 3.", {14}, ""},
      {"P1 = PLANE / 1.", {12}, ""},
      {"= / 1.", {17}, ""},
      {", P1 = POINT / 1., 2., 3.", {11}, "P1      "},
  };
  for (const Case& c : cases) {
    Translation t;
    ASSERT_EQ(t.run(Numbered({"H = HEADER / 20",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              c.statement,
                              "H = END"})),
              0);
    Msgs m = t.messages();
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(Msgs(m.begin() + 2, m.end() - 1), c.messages) << c.statement;
    if (std::strlen(c.stored) > 0) {
      ASSERT_NE(PTree, nullptr) << c.statement;
      EXPECT_STREQ(PTree->name, c.stored) << c.statement;
    } else {
      EXPECT_EQ(PTree, nullptr) << c.statement;
    }
  }
}

TEST(VdaPhase1, DuplicateNamesAndGeneratedNameOverflow) {
  VftResetNameCounters();
  Translation t;
  std::vector<std::string> lines = {"H = HEADER / 0", "P1 = POINT / 1., 2., 3.",
                                    "P1 = TMAT / 1., 0., 0., 0., 1., 0., 0., 0., 1., 0., 0., 0."};
  for (int i = 0; i < 1002; ++i) lines.push_back("= POINT / 1., 2., 3.");
  lines.push_back("H = END");
  ASSERT_EQ(t.run(Numbered(lines, 1)), 0);
  Msgs m = t.messages();
  EXPECT_EQ(m[3], 96);
  // DUMMY000 ... DUMMY999, then the same overflowed name: the second one is
  // a duplicate.
  EXPECT_NE(Get_Elem(PTree, "DUMMY999"), nullptr);
  EXPECT_NE(Get_Elem(PTree, "DUMMY***"), nullptr);
  // Generated names are not checked: both overflowed ones are stored.
  EXPECT_EQ(t.readCount(), 1 + 1002);
  EXPECT_EQ(m.back(), 27);
  EXPECT_EQ(m[m.size() - 2], 16);
  const VfsElement* first = Get_Elem(PTree, "DUMMY***");
  ASSERT_NE(first->right, nullptr);
}

TEST(VdaPhase1, PointReader) {
  struct Case {
    const char* statement;
    Msgs messages;
    int valid;
    double x, y, z;
  };
  const std::vector<Case> cases = {
      {"P = POINT / 1., -2.5, 3.E1", {}, 1, 1, -2.5, 30},
      {"P = POINT / 1., 2.", {40}, 0, 1, 2, 0},
      {"P = POINT / 1, 2, 3", {39}, 0, 0, 0, 0},
      {"P = POINT / 1. 2., 3.", {41}, 0, 1, 0, 0},
      {"P = POINT 1., 2., 3.", {31}, 0, 0, 0, 0},
      {"P = POINT", {35}, 0, 0, 0, 0},
      {"P = POINT /", {38}, 0, 0, 0, 0},
      {"P = POINT / 1., 2., 3., 4.", {42}, 1, 1, 2, 3},
      {"P = POINT / Q", {39}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Translation t;
    ASSERT_EQ(t.run(Numbered({"H = HEADER / 0", c.statement, "H = END"})), 0);
    Msgs m = t.messages();
    EXPECT_EQ(Msgs(m.begin() + 3, m.end() - 1), c.messages) << c.statement;
    ASSERT_NE(PTree, nullptr);
    EXPECT_EQ(PTree->valid, c.valid) << c.statement;
    EXPECT_EQ(PTree->data.point.x, c.x) << c.statement;
    EXPECT_EQ(PTree->data.point.y, c.y) << c.statement;
    EXPECT_EQ(PTree->data.point.z, c.z) << c.statement;
  }
  // The third coordinate missing and a name on the record: message 39, an
  // invalid point, and the record is read again as a statement head.
  Translation t;
  ASSERT_EQ(t.run(Numbered(
                {"H = HEADER / 0", "P = POINT / 1., 2.,", "Q = POINT / 4., 5., 6.", "H = END"})),
            0);
  EXPECT_EQ(t.messages(), Msgs({29, 64, 37, 39, 27}));
  EXPECT_EQ(Get_Elem(PTree, "P       ")->valid, 0);
  ASSERT_NE(Get_Elem(PTree, "Q       "), nullptr);
  EXPECT_EQ(Get_Elem(PTree, "Q       ")->data.point.z, 6.0);
  // The name on the record of the head: a named statement comes back as a
  // duplicate, a nameless one is not read a second time.
  Translation u;
  ASSERT_EQ(
      u.run(Numbered({"H = HEADER / 0", "P = POINT / 1., Q", "= POINT / .5, TMAT", "H = END"})), 0);
  EXPECT_EQ(u.messages(), Msgs({29, 64, 37, 39, 96, 16, 39, 27}));
}

TEST(VdaPhase1, HeaderCounts) {
  struct Case {
    const char* count;
    int lines;  // header lines given
    Msgs messages;
    int copied;
  };
  const std::vector<Case> cases = {
      {"20", 20, {29, 37, 27}, 20}, {"5", 5, {29, 64, 37, 27}, 5},
      {"101", 0, {29, 34, 25}, 0},  {"20.9", 20, {29, 65, 37, 27}, 20},
      {"X", 0, {29, 32, 25}, 0},
  };
  for (const Case& c : cases) {
    Translation t;
    std::vector<std::string> lines = {std::string("H = HEADER / ") + c.count};
    for (int i = 0; i < c.lines; ++i) lines.push_back("HEADERLINE " + std::to_string(i));
    lines.push_back("H = END");
    ASSERT_EQ(t.run(Numbered(lines)), 0);
    const Msgs m = t.messages();
    EXPECT_EQ(Msgs(m.begin(), m.begin() + std::min(m.size(), c.messages.size())), c.messages)
        << c.count;
    std::size_t copied = 0;
    for (const std::string& l : vdafs_test::Lines(t.readReport()))
      if (l.rfind("HEADERLINE", 0) == 0) ++copied;
    EXPECT_EQ(copied, static_cast<std::size_t>(c.copied)) << c.count;
  }
}

// Phase 1 up to the temporary files, which are read back before closing.
class Phase1Files : public ::testing::Test {
 protected:
  void Read(const std::vector<std::string>& lines) {
    const std::string name = t_.input(Numbered(lines));
    int status = 0;
    vftopen(name.c_str(), static_cast<int>(name.size()), &status);
    ASSERT_EQ(status, 0);
    int count = 0;
    vftread(&count, &status);
    ASSERT_EQ(status, 0);
    vftprep(&status);
    ASSERT_EQ(status, 0);
  }
  // The records of a temporary file: each as its doubles.
  std::vector<std::vector<double>> Records(int file) {
    std::vector<std::vector<double>> out;
    double buffer[6];
    std::size_t got = 0;
    while (VftReadRecord(vft.unit[file], buffer, sizeof buffer, &got) == VFTIO_OK)
      out.emplace_back(buffer, buffer + got / sizeof(double));
    return out;
  }
  // Closes the run; the messages of its report.
  Msgs Close() {
    int status = 0;
    if (!closed_) vftclose(&status);
    closed_ = true;
    EXPECT_EQ(vdafs_test::CountEntries(t_.tmp().path()), 0);
    return t_.messages();
  }
  void TearDown() override { Close(); }
  Translation t_;
  bool closed_ = false;
};

std::string PointList(int n, int perEntry) {
  std::string s;
  for (int i = 1; i <= n * perEntry; ++i) s += ", " + std::to_string(i) + ".";
  return s;
}

// Statement lines for a long value list: 4 values per record.
std::vector<std::string> Wrapped(const std::string& head, const std::string& values) {
  std::vector<std::string> out;
  std::string line = head;
  int n = 0;
  std::size_t i = 0;
  while (i < values.size()) {
    const std::size_t next = values.find(',', i + 1);
    const std::string v =
        values.substr(i, next == std::string::npos ? std::string::npos : next - i);
    line += v;
    i = next == std::string::npos ? values.size() : next;
    if (++n % 4 == 0 && i < values.size()) {
      out.push_back(line + ",");
      line.clear();
      i += 1;  // the comma ends this record
    }
  }
  out.push_back(line);
  return out;
}

TEST_F(Phase1Files, PointSetPiecesOf129) {
  VftResetNameCounters();
  std::vector<std::string> lines = {"H = HEADER / 0"};
  for (const std::string& l : Wrapped("PS = PSET / 129", PointList(129, 3))) lines.push_back(l);
  lines.push_back("H = END");
  Read(lines);
  const std::vector<std::vector<double>> recs = Records(VFT_PSE);
  ASSERT_EQ(recs.size(), 130u);
  EXPECT_EQ(recs[127], std::vector<double>({382, 383, 384}));
  EXPECT_EQ(recs[128], recs[127]);  // the second piece starts with point 128
  EXPECT_EQ(recs[129], std::vector<double>({385, 386, 387}));
  VfsElement* g = Get_Elem(GroupTree, "PS      ");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->valid, 1);
  ASSERT_EQ(g->data.group.membersAdded, 2);
  EXPECT_STREQ(g->data.group.members[0]->name, "PELE0000");
  EXPECT_STREQ(g->data.group.members[1]->name, "PELE0001");
  EXPECT_EQ(g->data.group.members[0]->data.count.count, 128);
  EXPECT_EQ(g->data.group.members[1]->data.count.count, 2);
  EXPECT_EQ(Close(), Msgs({29, 64, 37, 44, 27}));
}

TEST_F(Phase1Files, PointSetsOf256_128_0AndBroken) {
  VftResetNameCounters();
  std::vector<std::string> lines = {"H = HEADER / 0"};
  for (const std::string& l : Wrapped("PA = PSET / 256", PointList(256, 3))) lines.push_back(l);
  for (const std::string& l : Wrapped("PB = PSET / 128", PointList(128, 3))) lines.push_back(l);
  lines.push_back("PC = PSET / 0, 1.");
  lines.push_back("PD = PSET / 3, 1., 2., 3., 4., 5.,");
  lines.push_back("PE = PSET / -1");
  lines.push_back("H = END");
  Read(lines);
  const std::vector<std::vector<double>> recs = Records(VFT_PSE);
  EXPECT_EQ(recs.size(), 128u + 128u + 2u + 128u + 1u);
  VfsElement* g = Get_Elem(GroupTree, "PA      ");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->data.group.membersAdded, 3);
  EXPECT_EQ(g->data.group.members[2]->data.count.count, 2);
  EXPECT_STREQ(g->data.group.members[2]->name, "PELE0002");
  EXPECT_EQ(Get_Elem(PSTree, "PB      ")->data.count.count, 128);
  EXPECT_EQ(Get_Elem(PSTree, "PC      ")->valid, 1);
  EXPECT_EQ(Get_Elem(PSTree, "PD      ")->valid, 0);
  EXPECT_EQ(Get_Elem(PSTree, "PD      ")->data.count.count, 1);
  EXPECT_EQ(Get_Elem(PSTree, "PE      ")->valid, 0);
  // 256: 44; PC: 42; PD: 43 (the next head) and 46; PE: 44.
  EXPECT_EQ(Close(), Msgs({29, 64, 37, 44, 42, 43, 46, 44, 27}));
}

TEST_F(Phase1Files, StepBackKeepsThePointSetFile) {
  // The POINT reader steps the input back for the next head; the points of
  // the set before stay written.
  Read({"H = HEADER / 0", "PS = PSET / 2, 1., 2., 3., 4., 5., 6.", "P = POINT / 1., 2.,",
        "Q = POINT / 4., 5., 6.", "H = END"});
  const std::vector<std::vector<double>> recs = Records(VFT_PSE);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1], std::vector<double>({4, 5, 6}));
  EXPECT_EQ(Close(), Msgs({29, 64, 37, 39, 27}));
}

TEST_F(Phase1Files, PointVectorSetPieces) {
  VftResetNameCounters();
  std::vector<std::string> lines = {"H = HEADER / 0"};
  for (const std::string& l : Wrapped("MD = MDI / 130", PointList(130, 6))) lines.push_back(l);
  lines.push_back("MN = MDI / -2, 1.");
  lines.push_back("H = END");
  Read(lines);
  const std::vector<std::vector<double>> recs = Records(VFT_MDI);
  ASSERT_EQ(recs.size(), 128u + 3u);
  EXPECT_EQ(recs[0].size(), 6u);
  EXPECT_EQ(recs[128], recs[127]);
  VfsElement* g = Get_Elem(GroupTree, "MD      ");
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->data.group.members[0]->name, "MELE0000");
  EXPECT_STREQ(g->data.group.members[1]->name, "MELE0001");
  EXPECT_EQ(Get_Elem(MDITree, "MN      ")->valid, 1);
  EXPECT_EQ(Get_Elem(MDITree, "MN      ")->data.count.count, 0);
  EXPECT_EQ(vft.RDCNT[3], 2);
  EXPECT_EQ(Close(), Msgs({29, 64, 37, 42, 27}));
}

// Phase 1 with the store or a temporary file made to fail.
TEST(VdaPhase1, FailuresEndThePhaseWithAStatus) {
  struct Case {
    const char* what;
    std::string statement;
    std::function<void()> spoil;
    int status;
    Msgs messages;
  };
  const std::vector<Case> cases = {
      {"point-vector file not writable",
       "M = MDI / 1, 1., 2., 3., 4., 5., 6.",
       [] {
         int drop = 2, err = 0;
         txclos(&vft.unit[VFT_MDI], &drop, &err);
       },
       3,
       {29, 64, 37}},
      {"point-set file not writable",
       "S = PSET / 1, 1., 2., 3.",
       [] {
         int drop = 2, err = 0;
         txclos(&vft.unit[VFT_PSE], &drop, &err);
       },
       3,
       {29, 64, 37}},
      {"broken chain of the points",
       "P2 = POINT / 1., 2., 3.",
       [] {
         einpun(0, 0, 0, "P1", 1);
         PTree->number = 7;
       },
       22,
       {29, 64, 37, 99, 97}},
  };
  for (const Case& c : cases) {
    Translation t;
    const std::string name =
        t.input(Numbered({"H = HEADER / 0", c.statement, "P9 = POINT / 1., 2., 3.", "H = END"}));
    int status = 0, count = 0;
    vftopen(name.c_str(), static_cast<int>(name.size()), &status);
    ASSERT_EQ(status, 0);
    c.spoil();
    vftread(&count, &status);
    EXPECT_EQ(status, c.status) << c.what;
    int closed = 0;
    vftclose(&closed);
    EXPECT_EQ(t.messages(), c.messages) << c.what;
    EXPECT_EQ(vdafs_test::CountEntries(t.tmp().path()), 0) << c.what;
  }
  ResetVfsStore();
}

TEST(VdaPhase1, GroupsMatricesAndLists) {
  struct Case {
    const char* what;
    std::vector<std::string> statements;
    Msgs messages;
    std::function<void()> check;
  };
  const std::string unit = "TM1 = TMAT / 1., 0., 0., 0., 1., 0., 0., 0., 1., 0., 0., 0.";
  const std::vector<Case> cases = {
      {"missing member",
       {"P1 = POINT / 1., 2., 3.", "G = GROUP / 2, P1, P9"},
       {83, 82},
       [] {
         VfsElement* g = Get_Elem(GroupTree, "G       ");
         EXPECT_EQ(g->data.group.memberCount, 1);
         EXPECT_EQ(g->data.group.membersAdded, 1);
         EXPECT_EQ(g->valid, 1);
       }},
      {"member taken over",
       {"P1 = POINT / 1., 2., 3.", "G1 = GROUP / 1, P1", "G2 = GROUP / 1, P1"},
       {85},
       [] {
         EXPECT_EQ(Get_Elem(PTree, "P1      ")->owner, Get_Elem(GroupTree, "G2      "));
         EXPECT_EQ(Get_Elem(GroupTree, "G2      ")->data.group.memberCount, 1);
       }},
      // A group whose only member is unknown is dropped wherever it comes,
      // said once, and the group after it takes its number.
      {"only member unknown, first group",
       {"P1 = POINT / 1., 2., 3.", "G2 = GROUP / 1, P7", "G1 = GROUP / 1, P1"},
       {83, 82, 92},
       [] {
         EXPECT_EQ(Get_Elem(GroupTree, "G2      ")->number, -1);
         EXPECT_EQ(Get_Elem(GroupTree, "G1      ")->number, 1);
       }},
      {"only member unknown, second group",
       {"P1 = POINT / 1., 2., 3.", "G1 = GROUP / 1, P1", "G2 = GROUP / 1, P7"},
       {83, 82, 92},
       [] {
         EXPECT_EQ(Get_Elem(GroupTree, "G1      ")->number, 1);
         EXPECT_EQ(Get_Elem(GroupTree, "G2      ")->number, -1);
       }},
      {"matrix member, group dropped",
       {unit, "G = GROUP / 1, TM1"},
       {84, 92},
       [] { EXPECT_EQ(Get_Elem(GroupTree, "G       ")->number, -1); }},
      {"broken member list",
       {"P1 = POINT / 1., 2., 3.", "G = GROUP / 3, P1 P2"},
       {41, 83},
       [] {
         VfsElement* g = Get_Elem(GroupTree, "G       ");
         EXPECT_EQ(g->data.group.membersAdded, 1);  // P1 is not entered again
         EXPECT_EQ(g->valid, 1);
         EXPECT_EQ(g->data.group.memberCount, 1);
       }},
      {"group count missing",
       {"G = GROUP / P1"},
       {32, 83, 92},
       [] { EXPECT_EQ(Get_Elem(GroupTree, "G       ")->valid, 0); }},
      {"singular matrix",
       {"TZ = TMAT / 0., 0., 0., 0., 0., 0., 0., 0., 0., 1., 2., 3."},
       {85},
       [] {
         VfsElement* m = Get_Elem(TmatTree, "TZ      ");
         EXPECT_EQ(m->valid, 1);
         EXPECT_EQ(m->data.doubles.values[11], 3.0);
       }},
      {"matrix values on the next record",
       {"TN = TMAT /", "2., 0., 0., 0., 2., 0., 0., 0., 2., 5., 6., 7."},
       {},
       [] {
         VfsElement* m = Get_Elem(TmatTree, "TN      ");
         EXPECT_EQ(m->valid, 1);
         EXPECT_EQ(m->data.doubles.values[0], 2.0);
         EXPECT_EQ(m->data.doubles.values[9], 5.0);
       }},
      {"matrix broken off",
       {"TB = TMAT / 1., 2., 3."},
       {40},
       [] { EXPECT_EQ(Get_Elem(TmatTree, "TB      ")->valid, 0); }},
      {"list with an owned surface",
       {unit, "S1 = TMAT / 1., 0., 0., 0., 1., 0., 0., 0., 1., 0., 0., 0.", "G = GROUP / 1, S1",
        "P1 = POINT / 1., 2., 3.", "TL = TLIST / TM1, 2, S1, P1"},
       {84, 92, 88},
       [] { EXPECT_EQ(Get_Elem(TTree, "TL      ")->data.group.memberCount, 1); }},
      {"owned member and copies",
       {unit, "P1 = POINT / 1., 2., 3.", "G = GROUP / 1, P1", "P2 = POINT / 1., 2., 3.",
        "TL = TLIST / TM1, 2, P1, P2", "TM = TLIST / TM1, 1, P2"},
       {87},
       [] {
         const TransformRef* r = Get_Elem(PTree, "P2      ")->refs;
         ASSERT_NE(r, nullptr);
         ASSERT_NE(r->next, nullptr);
         EXPECT_EQ(r->copyNumber + r->next->copyNumber, 0);
         EXPECT_EQ(Get_Elem(PTree, "P1      ")->refs, nullptr);
         EXPECT_EQ(Get_Elem(TTree, "TL      ")->data.group.memberCount, 1);
       }},
      {"list of an unknown matrix",
       {"P1 = POINT / 1., 2., 3.", "TL = TLIST / TM9, 1, P1"},
       {88},
       [] {
         VfsElement* l = Get_Elem(TTree, "TL      ");
         EXPECT_EQ(l->data.group.tmat, nullptr);
         EXPECT_EQ(l->data.group.membersAdded, 1);
       }},
      {"list of a list",
       {unit, "P1 = POINT / 1., 2., 3.", "T2 = TLIST / TM1, 1, P1", "TL = TLIST / TM1, 1, T2"},
       {88},
       [] { EXPECT_EQ(Get_Elem(TTree, "TL      ")->data.group.memberCount, 0); }},
      {"list of no members",
       {unit, "TL = TLIST / TM1, 0"},
       {99},
       [] { EXPECT_NE(Get_Elem(TTree, "TL      "), nullptr); }},
      {"missing list member",
       {unit, "TL = TLIST / TM1, 1, P7"},
       {89, 89},
       [] { EXPECT_EQ(Get_Elem(TTree, "TL      ")->data.group.memberCount, 0); }},
      {"list count missing",
       {unit, "TL = TLIST / TM1 P1"},
       {41, 99},
       [] { EXPECT_EQ(Get_Elem(TTree, "TL      "), nullptr); }},
  };
  for (const Case& c : cases) {
    Translation t;
    std::vector<std::string> lines = {"H = HEADER / 0"};
    lines.insert(lines.end(), c.statements.begin(), c.statements.end());
    lines.push_back("H = END");
    ASSERT_EQ(t.run(Numbered(lines)), 0) << c.what;
    const Msgs m = t.messages();
    EXPECT_EQ(Msgs(m.begin() + 3, m.end() - 1), c.messages) << c.what;
    c.check();
    EXPECT_EQ(vdafs_test::CountEntries(t.tmp().path()), 0) << c.what;
  }
}

TEST(VdaImport, EntryInsertsThePointAndCleansUp) {
  SavedEnvironment restore;
  korvel_test::TempDir tmp, dir;
  ScopedEnv tmpEnv("TMP_DIR", tmp.path());
  ScopedEnv header("HEADER", std::string(KORVEL_SOURCE_DIR) + "/runtime/vda");
  const std::string input =
      dir.write("a.vda", Numbered({"H = HEADER / 0", "P1 = POINT / 1., 2., 3.", "H = END"}));
  vdafs_test::ImportLists lists;
  tGeoIDList& geo = lists.geo;
  tIDList& ids = lists.ids;
  int reserved = 5;
  EXPECT_EQ(KGS_ImportVDAFSFile(input.c_str(), dir.file("a.rep").c_str(), &geo, &ids, &reserved),
            0);
  EXPECT_EQ(reserved, 0);
  EXPECT_EQ(geo.count, 1);
  EXPECT_EQ(ids.count, 0);
  EXPECT_EQ(vdafs_test::CountEntries(tmp.path()), 0);
  EXPECT_NE(korvel_test::TempDir::read(dir.file("a.rep")).find("HEADER H        found"),
            std::string::npos);
  EXPECT_EQ(Get_Elem(PTree, "P1      ")->number, 1);  // numbered between the phases
  EXPECT_EQ(KGS_ImportVDAFSFile(nullptr, "r", &geo, &ids, &reserved), 1);
  EXPECT_EQ(KGS_ImportVDAFSFile(" ", "r", &geo, &ids, &reserved), 2);
}

// Only a file that ends before its END or holds no geometry is refused
// whole (nothing added, no entity left behind); a statement in error and a
// curve on a surface that does not exist are skipped, the rest comes in
// (the point; the curve served only the curve on the surface), and the
// skipped ones are named with the cause.
TEST(VdaImport, FilesCutShortAreRefusedWholeAndBadEntitiesAreSkipped) {
  SavedEnvironment restore;
  korvel_test::TempDir tmp, dir;
  ScopedEnv tmpEnv("TMP_DIR", tmp.path());
  ScopedEnv header("HEADER", std::string(KORVEL_SOURCE_DIR) + "/runtime/vda");
  const std::string p1 = "P1 = POINT / 1., 2., 3.", p2 = "P2 = POINT / 4., 5., 6.";
  const std::string cv = "CV = CURVE / 1, 0., 1., 2, 0., 1., 0., 1., 0., 0.";
  const struct {
    const char* what;
    std::vector<std::string> lines;
    int expected;
    long objects;
    std::vector<std::string> skipped;  // what the notes say, one part per note
  } kCases[] = {
      {"complete", {"H = HEADER / 0", p1, p2, "H = END"}, 0, 2, {}},
      {"cut off before its END", {"H = HEADER / 0", p1, p2}, KGS_VDAFS_PARTIAL, 0, {}},
      {"a statement in error",
       {"H = HEADER / 0", p1, "P2 = POINT / 4., X, 6.", "H = END"},
       0,
       1,
       {"P2, line 00000030: Real number expected"}},
      {"a curve on a surface that does not exist",
       {"H = HEADER / 0", p1, cv, "C1 = CONS / S9, CV, 0., 1., 1, 0., 1., 2, 0., 1., 0., 1.",
        "H = END"},
       0,
       1,
       {"CONS C1: surface S9 not found"}},
      {"no geometry", {"H = HEADER / 0", "H = END"}, KGS_VDAFS_EMPTY, 0, {}},
  };
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = gm->ListAll().size();
    const std::size_t alive = mmgr_live_entities();
    const std::string input = dir.write("a.vda", Numbered(c.lines));
    vdafs_test::ImportLists lists;
    int reserved = 0;
    EXPECT_EQ(KGS_ImportVDAFSFile(input.c_str(), dir.file("a.rep").c_str(), &lists.geo, &lists.ids,
                                  &reserved),
              c.expected);
    EXPECT_EQ(lists.geo.count, c.objects);
    EXPECT_EQ(gm->ListAll().size(), before + static_cast<std::size_t>(c.objects));
    if (c.expected != 0) EXPECT_EQ(mmgr_live_entities(), alive) << "entities left behind";
    const std::vector<std::string>& notes = KGS_VDAFSSkipped();
    std::string all;
    for (const std::string& n : notes) all += n + " | ";
    ASSERT_EQ(notes.size(), c.skipped.size()) << all;
    for (std::size_t k = 0; k < notes.size(); ++k)
      EXPECT_NE(notes[k].find(c.skipped[k]), std::string::npos) << notes[k];
    EXPECT_EQ(vdafs_test::CountEntries(tmp.path()), 0);
    for (long i = 0; i < lists.geo.count; ++i)
      gm->DeleteObject(static_cast<unsigned long>(lists.geo.globalIDs[i]));
  }
  gm->Lose();
}

TEST(VdaImport, DeletableEntitiesLeaveTheList) {
  ENTITY_LIST list;
  std::vector<APOINT*> points;
  for (int i = 0; i < 4; ++i) {
    points.push_back(new APOINT(i, 0, 0));
    list.add(points.back());
  }
  ASSERT_TRUE(api_add_generic_named_attribute(points[1], "DELETABLE", 1).ok());
  ASSERT_TRUE(api_add_generic_named_attribute(points[3], "DELETABLE", 1).ok());
  ASSERT_TRUE(api_add_generic_named_attribute(points[2], "KEEP", 1).ok());
  RemoveDeletable(&list);
  std::vector<ENTITY*> left;
  EntityListIter it(list);
  for (ENTITY* e = it.first(); e != nullptr; e = it.next()) left.push_back(e);
  EXPECT_EQ(left, std::vector<ENTITY*>({points[0], points[2]}));
  for (APOINT* p : points) api_del_entity(p);
  // All deletable: nothing left.
  ENTITY_LIST all;
  APOINT* q = new APOINT(1, 1, 1);
  all.add(q);
  api_add_generic_named_attribute(q, "DELETABLE", 1);
  RemoveDeletable(&all);
  EXPECT_EQ(EntityListIter(all).first(), nullptr);
  api_del_entity(q);
}

}  // namespace KORVEL_UNITY_ID
