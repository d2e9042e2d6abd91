/*
 * Exercises a table-driven command-line parser and a set of helpers that edit argument vectors.
 * The fixture installs one option table per test, a test then parses a command line, and lookups
 * read the result from state shared behind the Para functions. That state has to be released
 * before the next parse and again at the end of the test. The vector helpers work on an array and
 * count held by the caller instead. Failures are checked in two steps, the return value first and
 * then the code from GetBSXresult.
 */
#include "base/params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/paratool.h"
#include "base/str.h"

namespace KORVEL_UNITY_ID {

// Each row gives an option name, its flags and a default text. "out" lacks PARA_LIST, so a list
// for it on the command line is refused, while "dirs" may still have a list as its default.
const ParaTableEntry kTable[] = {
    {0, "level", PARA_INTEGER, "1"}, {0, "verbose", PARA_SWITCH, nullptr},
    {0, "out", 0, "a.txt"},          {0, "files", PARA_LIST, nullptr},
    {0, "dirs", 0, "(x,y)"},  // a list default is always allowed in the table
};

// Installs the table and parses a command line for one test.
class Params : public ::testing::Test {
 protected:
  // The count 5 is written by hand and must change together with the rows of kTable, here and in
  // the reserved-argument test.
  void SetUp() override { ASSERT_EQ(ParaInstallParaTable(kTable, 5, nullptr, nullptr), 0); }
  // Runs even after a failed ASSERT in the test body, so parsed arguments and the table do not
  // leak into the next test.
  void TearDown() override {
    ParaFreeArgcArgv();
    ParaFreeParaTable();
  }
  // Puts a program name in front, since the parser expects argv[0]. The pointer array is gone once
  // this returns, so the lookups that follow rely on the parser not holding on to it.
  int Parse(std::vector<const char*> args, int report = 0) {
    args.insert(args.begin(), "prog");
    return ParaSetArgcArgv(int(args.size()), args.data(), report);
  }
  // The lookup's return value is ignored. Starting from -1 keeps a lookup that writes nothing
  // apart from a real 0. The null buffer asks for the number only.
  static int Int(const char* name, int pos = 0) {
    int v = -1;
    ParaGetOption(name, pos, &v, nullptr, 0);
    return v;
  }
  static std::string Text(const char* name, int pos = 0) {
    char buf[64];
    ParaGetOption(name, pos, nullptr, buf, sizeof buf);
    return buf;
  }
};

TEST_F(Params, OptionValuesAndTableDefaults) {
  // Unescaped, the list reads (a.c,"b,c.c","say ""hi"""), where a doubled quote inside quotes
  // stands for one. The plain words between the options are collected separately, numbered from 0
  // without the program name.
  ASSERT_EQ(Parse({"-level=3", "first", "/files=(a.c,\"b,c.c\",\"say \"\"hi\"\"\")", "second"}), 0);
  EXPECT_EQ(Int("level"), 3);
  EXPECT_EQ(Int("-LEVEL"), 3);   // leading sign and case do not matter
  // No switch was given on this command line, so a table switch with a null default reads as 1.
  EXPECT_EQ(Int("verbose"), 1);  // a table switch
  EXPECT_EQ(Text("out"), "a.txt");
  EXPECT_EQ(Text("files", 0), "a.c");
  EXPECT_EQ(Text("files", 1), "b,c.c");  // quotes keep the comma
  EXPECT_EQ(Text("files", 2), "say \"hi\"");
  EXPECT_EQ(Text("files", 7), "say \"hi\"");  // beyond the list: the last
  EXPECT_EQ(Text("dirs", 1), "y");
  unsigned flags = 0;
  int count = -1;
  EXPECT_EQ(ParaGetOptionAttr("files", &flags, &count), 0);
  EXPECT_EQ(flags, unsigned(PARA_LIST));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ParaGetOptionAttr("out", &flags, &count), 0);
  EXPECT_EQ(flags, unsigned(PARA_FROM_TABLE | PARA_SINGLE));
  EXPECT_EQ(ParaGetOptionAttr("nothing", &flags, &count), -1);
  EXPECT_EQ(GetBSXresult(), PARAM_E_UNKNOWN);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(count, 0);

  EXPECT_EQ(ParaGetArgCount(), 2);
  char buf[4];
  // Four bytes hold three characters and the terminator, so "second" becomes "sec". Truncation
  // returns -1 but still delivers text, and its code differs from the one ParaGetOption sets.
  EXPECT_EQ(ParaGetArg(1, buf, sizeof buf), -1);  // cut to the buffer
  EXPECT_STREQ(buf, "sec");
  EXPECT_EQ(GetBSXresult(), STR_W_TRUNCATED);
  EXPECT_EQ(ParaGetArg(0, buf, sizeof buf), -1);
  EXPECT_EQ(ParaGetArg(2, buf, sizeof buf), -1);
  EXPECT_EQ(GetBSXresult(), PARAM_E_NOARG);
  char small[3];
  EXPECT_EQ(ParaGetOption("out", 0, nullptr, small, sizeof small), -1);
  EXPECT_EQ(GetBSXresult(), PARAM_W_TRUNCATED);
  EXPECT_STREQ(small, "a.");
}

TEST_F(Params, SwitchesAndNegation) {
  ASSERT_EQ(Parse({"-noverbose"}), 0);
  EXPECT_EQ(Int("verbose"), 0);
  // Only the parsed arguments are dropped between command lines; the table from SetUp stays
  // installed.
  ParaFreeArgcArgv();
  ASSERT_EQ(Parse({"/VERBOSE"}), 0);
  EXPECT_EQ(Int("verbose"), 1);
  ParaFreeArgcArgv();
  ASSERT_EQ(Parse({"-level"}), 0);  // an integer option without a value
  EXPECT_EQ(Int("level"), 0);
  EXPECT_EQ(Text("level"), "");
  ParaFreeArgcArgv();
  ASSERT_EQ(Parse({"-level=-12 "}), 0);  // sign and blanks around the number
  EXPECT_EQ(Int("level"), -12);
  ParaFreeArgcArgv();
  // Parsing does not check the number: the call succeeds, the integer reads 0, and the original
  // text stays available.
  ASSERT_EQ(Parse({"-level=12x"}), 0);  // not a number: 0
  EXPECT_EQ(Int("level"), 0);
  EXPECT_EQ(Text("level"), "12x");
}

TEST_F(Params, RefusedCommandLines) {
  const std::string tooLong = "-out=" + std::string(500, 'v');
  // Parsing stops at the offending argument. In the first case "a" is kept, the second -level is
  // refused and "b" is not reached, so kept is 1. A negated switch counts as the same option,
  // which makes -verbose -noverbose a duplicate.
  struct Case {
    std::vector<const char*> args;
    const char* printed;
    int kept;  // plain arguments kept before the refusal
  } cases[] = {
      {{"a", "-level=1", "-level=2", "b"}, "duplicate option not allowed", 1},
      {{"-verbose", "-noverbose"}, "duplicate option not allowed", 0},
      {{"-colour=red"}, "unknown option /-colour=red/\n", 0},
      {{"-noout=x"}, "negated option cannot have a value /-noout=x/\n", 0},
      {{"-out=(a,b)"}, "option must not have a value list\n", 0},
      {{tooLong.c_str()}, "value is too long", 0},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Parse(c.args, 1), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetBSXresult(), PARAM_E_SYNTAX);
    EXPECT_NE(out.find(": parameter error.\n    "), std::string::npos) << out;
    EXPECT_NE(out.find(c.printed), std::string::npos) << out;
    EXPECT_EQ(ParaGetArgCount(), c.kept);
    // A refused line still leaves its earlier arguments stored, so it needs freeing like an
    // accepted one.
    ParaFreeArgcArgv();
  }
  // Without the report flag nothing is printed.
  testing::internal::CaptureStdout();
  EXPECT_EQ(Parse({"-level=1", "-level=2"}), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Int("level"), 1);  // the first one stays
  ParaFreeArgcArgv();
  // A value of 499 characters is accepted.
  const std::string longest = "-out=" + std::string(499, 'v');
  EXPECT_EQ(Parse({longest.c_str()}), 0);
}

TEST(ParamsTable, ReservedArgumentsAndStubs) {
  int dummy = 0;
  EXPECT_EQ(ParaInstallParaTable(kTable, 5, &dummy, nullptr), -1);
  EXPECT_EQ(GetBSXresult(), BSX_E_DBG);
  EXPECT_EQ(ParaParseString(), -1);
  EXPECT_EQ(GetBSXresult(), BSX_NOTYET);
  EXPECT_EQ(ParaDumpParams(), 0);
  testing::internal::CaptureStdout();
  Para_PrintErrMsg(9, nullptr, "x");
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "Para_PrintErrMsg(9, <null>, x): unknown message code\n"),
            std::string::npos);
}

TEST(ParaTool, VectorEditing) {
  // Copying drops the empty string and leaves 9 entries. Splitting cuts "/a/b=\"x/y\"/c" at the
  // slashes outside quotes, making 11. Collapsing joins "-x", "=", "5", then "-y=", "7", then "-",
  // "z", which leaves 7.
  const char* in[] = {"prog", "", "/a/b=\"x/y\"/c", "-x", "=", "5", "-y=", "7", "-", "z"};
  int n = 0;
  char** v = nullptr;
  ASSERT_EQ(ParaCopyArgVector(10, in, &n, &v), 0);
  EXPECT_EQ(n, 9);  // the empty string is dropped
  ASSERT_EQ(ParaSplitParams(&n, v), 0);
  ASSERT_EQ(ParaCollapseParams(&n, v), 0);
  std::vector<std::string> got(v, v + n);
  EXPECT_EQ(got,
            (std::vector<std::string>{"prog", "/a", "/b=\"x/y\"", "/c", "-x=5", "-y=7", "-z"}));
  EXPECT_EQ(v[n], nullptr);

  EXPECT_EQ(ParaInsParam(&n, v, 0, "front"), 0);
  // Inserting at index n appends, while n + 1 is refused. Replacing is stricter: index n holds the
  // null terminator and is refused too.
  EXPECT_EQ(ParaInsParam(&n, v, n, "back"), 0);
  EXPECT_EQ(ParaInsParam(&n, v, n + 1, "beyond"), -1);
  EXPECT_EQ(GetBSXresult(), PARAM_E_INDEX);
  EXPECT_EQ(ParaDelParam(&n, v, 1), 0);  // "prog"
  EXPECT_EQ(ParaReplParam(v, 1, "/A"), 0);
  EXPECT_EQ(ParaReplParam(v, n, "nothing there"), -1);
  got.assign(v, v + n);
  EXPECT_EQ(got, (std::vector<std::string>{"front", "/A", "/b=\"x/y\"", "/c", "-x=5", "-y=7", "-z",
                                           "back"}));
  // The vector holds at most 99 arguments.
  while (n < 99) ASSERT_EQ(ParaInsParam(&n, v, n, "more"), 0);
  // With 99 entries even an insertion at the front fails. The copy below keeps the same limit,
  // refusing 100 and accepting 99.
  EXPECT_EQ(ParaInsParam(&n, v, 0, "full"), -1);
  ParaFreeArgVector(v);

  std::vector<const char*> many(100, "x");
  EXPECT_EQ(ParaCopyArgVector(100, many.data(), &n, &v), -1);
  EXPECT_EQ(GetBSXresult(), PARAM_E_INDEX);
  ASSERT_EQ(ParaCopyArgVector(99, many.data(), &n, &v), 0);
  ParaFreeArgVector(v);
}

}  // namespace KORVEL_UNITY_ID
