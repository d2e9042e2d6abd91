/*
 * Feeds short formula texts to FitCompute and checks the value, the type, the error number and the
 * reported place. Eval and EvalError wrap most calls: each clears g_reported, passes kTable and
 * Record, then checks the return value, GetBSXresult and the number of reports. The functions in
 * kTable are tiny, so a wrong result points at how arguments were parsed or converted. g_reported
 * and g_last_string are shared by the tests and must be read before the next evaluation overwrites
 * them.
 */
#include "base/fit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace KORVEL_UNITY_ID {

// The error starts at -1 because 0 is a real error number (an unclosed comment). The text at the
// error is copied into where, since a formula passed as a temporary is gone once the call returns;
// where_ptr serves only to compare positions while the formula still lives.
struct Reported {
  int count = 0;
  int error = -1;
  const char* formula = nullptr;
  std::string where;
  const char* where_ptr = nullptr;
};
Reported g_reported;

// Counts calls instead of setting a flag, so a second report for one formula is noticed. The where
// argument must not be null, as it is assigned to a std::string.
void Record(int error, const char* formula, const char* where) {
  ++g_reported.count;
  g_reported.error = error;
  g_reported.formula = formula;
  g_reported.where = where;
  g_reported.where_ptr = where;
}

std::string g_last_string[2];

// Functions in the table share this shape: a result slot, eight argument slots, and 0 returned for
// success.
int Add(tFitValue* r, tFitValue* a, tFitValue* b, tFitValue*, tFitValue*, tFitValue*, tFitValue*,
        tFitValue*, tFitValue*) {
  r->type = FIT_INT;
  r->value.i = a->value.i + b->value.i;
  return 0;
}
// Fails unless its argument arrives as a double and the next slot has type 0. So half(3) giving
// 1.5 also proves that the int was converted before the call and that the unused slot was marked
// empty.
int Half(tFitValue* r, tFitValue* a, tFitValue* b, tFitValue*, tFitValue*, tFitValue*, tFitValue*,
         tFitValue*, tFitValue*) {
  if (a->type != FIT_DOUBLE || b->type != 0) return 1;
  r->type = FIT_DOUBLE;
  r->value.d = a->value.d / 2;
  return 0;
}
// 3.25 is exact in binary, so pi() + 1 is exactly 4.25.
int Pi(tFitValue* r, tFitValue*, tFitValue*, tFitValue*, tFitValue*, tFitValue*, tFitValue*,
       tFitValue*, tFitValue*) {
  r->type = FIT_DOUBLE;
  r->value.d = 3.25;
  return 0;
}
// Length of its string argument (up to the first zero) plus the int.
int Len(tFitValue* r, tFitValue* s, tFitValue* n, tFitValue*, tFitValue*, tFitValue*, tFitValue*,
        tFitValue*, tFitValue*) {
  g_last_string[0] = s->value.s;
  r->type = FIT_INT;
  r->value.i = static_cast<int>(std::strlen(s->value.s)) + n->value.i;
  return 0;
}
// Keeps both strings with their zero-filled tails (5 bytes of each).
int Keep(tFitValue* r, tFitValue* a, tFitValue* b, tFitValue*, tFitValue*, tFitValue*, tFitValue*,
         tFitValue*, tFitValue*) {
  // The explicit length copies past embedded zeros, which plain assignment would stop at.
  g_last_string[0].assign(a->value.s, 5);
  g_last_string[1].assign(b->value.s, 2);
  r->type = FIT_INT;
  r->value.i = 0;
  return 0;
}
int Broken(tFitValue*, tFitValue*, tFitValue*, tFitValue*, tFitValue*, tFitValue*, tFitValue*,
           tFitValue*, tFitValue*) {
  return 3;
}
// Reports success without setting a result type; the evaluator must notice and give error 9, as it
// does for a function that returns nonzero.
int NoType(tFitValue*, tFitValue*, tFitValue*, tFitValue*, tFitValue*, tFitValue*, tFitValue*,
           tFitValue*, tFitValue*) {
  return 0;
}
int Sum8(tFitValue* r, tFitValue* a, tFitValue* b, tFitValue* c, tFitValue* d, tFitValue* e,
         tFitValue* f, tFitValue* g, tFitValue* h) {
  r->type = FIT_INT;
  r->value.i = a->value.i + b->value.i + c->value.i + d->value.i + e->value.i + f->value.i +
               g->value.i + h->value.i;
  return 0;
}

// FitCompute gets no table length, so the row with the null name marks the end. Parameter types
// left out of a row are zero.
const tFitFunction kTable[] = {
    {"add", Add, {FIT_INT, FIT_INT}},
    {"half", Half, {FIT_DOUBLE}},
    {"pi", Pi, {}},
    {"len", Len, {FIT_STRING, FIT_INT}},
    {"keep", Keep, {FIT_STRING, FIT_STRING}},
    {"broken", Broken, {}},
    {"notype", NoType, {}},
    {"sum8", Sum8, {FIT_INT, FIT_INT, FIT_INT, FIT_INT, FIT_INT, FIT_INT, FIT_INT, FIT_INT}},
    {nullptr, nullptr, {}},
};

tFitValue Eval(const std::string& text) {
  g_reported = Reported();
  tFitValue v{};
  EXPECT_EQ(FitCompute(&v, text.c_str(), kTable, Record), 0)
      << text << " error " << g_reported.error;
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  EXPECT_EQ(g_reported.count, 0);
  return v;
}

// Returns the number passed to the callback, or -1 if there was no report. The odd type set
// beforehand makes any write to the result on the failing path visible.
int EvalError(const std::string& text) {
  g_reported = Reported();
  tFitValue v{};
  v.type = 0x1234;
  EXPECT_EQ(FitCompute(&v, text.c_str(), kTable, Record), -1) << text;
  EXPECT_EQ(GetBSXresult(), FIT_E_FAILED);
  EXPECT_EQ(g_reported.count, 1) << text;
  EXPECT_EQ(v.type, 0x1234) << text;  // result untouched
  return g_reported.error;
}

TEST(Fit, IntegerResults) {
  // Division truncates toward zero (-7 / 2 is -3), subtraction groups from the left ((10 - 2) - 3
  // is 5), and 017 is octal, 8 + 7. Overflow wraps: INT_MAX + 1 and INT_MIN / -1 both give
  // INT_MIN.
  const struct {
    const char* text;
    int value;
  } cases[] = {{"1 + 2 * 3", 7},
               {"7 / 2", 3},
               {"-7 / 2", -3},
               {"0x1F", 31},
               {"0X1f", 31},
               {"0x19", 25},
               {"017", 15},
               {"0", 0},
               {"--3", 3},
               {"- -3", 3},
               {"10 - 2 - 3", 5},
               {"(1 + 2) * 3", 9},
               {"/* a */ 1 /* b */ + /**/ 2 /* c */", 3},
               {"\t1\n+\n2 ", 3},
               {"2147483647 + 1", INT_MIN},
               {"-2147483647 - 1", INT_MIN},
               {"(-2147483647 - 1) / -1", INT_MIN},
               {"0x7fffffff", INT_MAX},
               {"add(add(1, 2), 3 * 2)", 9},
               {"sum8(1, 2, 3, 4, 5, 6, 7, 8)", 36},
               {"len(\"abc\", 1) * 2", 8}};
  for (const auto& c : cases) {
    const tFitValue v = Eval(c.text);
    EXPECT_EQ(v.type, FIT_INT) << c.text;
    EXPECT_EQ(v.value.i, c.value) << c.text;
  }
}

TEST(Fit, DoubleResults) {
  // One double operand makes the result a double, even when the value is whole: -2.5 * 2 must be
  // -5 with type FIT_DOUBLE.
  const struct {
    const char* text;
    double value;
  } cases[] = {{"7 / 2.0", 3.5},   {"1e3", 1000.0},   {"1E3", 1000.0},   {"0.85", 0.85},
               {"1.", 1.0},        {"-2.5 * 2", -5},  {"half(3)", 1.5},  {"half(1 + 0.5)", 0.75},
               {"pi() + 1", 4.25}, {"2 * 1.5e1", 30}, {"0.5e1 - 1", 4.0}};
  for (const auto& c : cases) {
    const tFitValue v = Eval(c.text);
    EXPECT_EQ(v.type, FIT_DOUBLE) << c.text;
    EXPECT_DOUBLE_EQ(v.value.d, c.value) << c.text;
  }
}

TEST(Fit, MalformedFormulasGiveTheirErrors) {
  const std::string long_name(300, 'q');
  // Some numbers depend on where scanning stops. In 08 the octal number ends before the 8, which
  // then counts as a second operand, as in "1 2". Octal 020000000000 is 2 * 8^10 = 2^31, one above
  // INT_MAX, so it fails like 0x80000000.
  const struct {
    std::string text;
    int error;
  } cases[] = {
      {"1 /* open", 0},
      {"len(\"abc, 1)", 1},
      {"len(1, 1)", 2},
      {"nosuch(1)", 3},
      {"add 1", 4},
      {"add(1, 2", 5},
      {"half(1", 5},
      {"add(1)", 6},
      {"add(1, 2, 3)", 6},
      {"pi(1)", 7},
      {"add(1, 2 3)", 7},
      {"add(2.5, 1)", 8},
      {"broken()", 9},
      {"notype()", 9},
      {"(2", 10},
      {"((1 + 2) * 3", 10},
      {"4 / 0", 11},
      {"4 / 0.0", 11},
      {"4 / (1 - 1)", 11},
      {"*", 12},
      {")", 12},
      {"1 +", 12},
      {"add(, 1)", 12},
      {"1 2", 13},
      {"(1))", 13},
      {"08", 13},
      {"", 14},
      {" \t\n ", 14},
      {"/* only */", 14},
      {"1e-5", 15},
      {"1e5.3", 15},
      {"1e999", 15},
      {"\"abc\"", 16},
      {"1 + \"x\"", 16},
      {"@", 18},
      {"1\r", 18},
      {"1 ; 2", 18},
      {"0x100000000", 19},
      {"0x80000000", 19},
      {"020000000000", 19},
      {"2147483648", 20},
      {"0x1e", 21},
      {"0x1.5", 21},
      {long_name + "(1)", 3},
      {std::string(300, '9'), 20},
      {std::string(1000, '(') + "1" + std::string(1000, ')'), 17},
  };
  for (const auto& c : cases) EXPECT_EQ(EvalError(c.text), c.error) << c.text;
}

TEST(Fit, ErrorPositionsAndNames) {
  const std::string text = "1 + @";
  EvalError(text);
  // In "1 + @" the @ has index 4, and the callback must get a pointer into the formula itself.
  EXPECT_EQ(g_reported.where_ptr, g_reported.formula + 4);
  EXPECT_EQ(std::string(g_reported.formula), text);

  EvalError("nosuch(1)");
  EXPECT_EQ(g_reported.where, "nosuch");
  EvalError("1 abc");
  EXPECT_EQ(g_reported.where, "abc");
  EvalError("broken()");
  EXPECT_EQ(g_reported.where, "broken");
  const std::string blank = "   ";
  g_reported = Reported();
  tFitValue v;
  FitCompute(&v, blank.c_str(), kTable, Record);
  // Blank text is reported at its start, not at its end.
  EXPECT_EQ(g_reported.where_ptr, blank.c_str());
  EvalError("1 /* never closed");
  EXPECT_EQ(g_reported.where, "/* never closed");
}

TEST(Fit, StringArguments) {
  Eval("keep(\"a\"\"b\", \"\")");
  // A doubled quote inside a literal stands for one quote, so three characters and two zeros
  // arrive. The expected strings need a length because the constructor would otherwise stop at the
  // first zero.
  EXPECT_EQ(g_last_string[0], std::string("a\"b\0\0", 5));
  EXPECT_EQ(g_last_string[1], std::string("\0\0", 2));
  Eval("keep(\"x\\ty\\0z\", \"\\q\")");
  EXPECT_EQ(g_last_string[0], std::string("x\ty\0z", 5));
  EXPECT_EQ(g_last_string[1], std::string("q\0", 2));
  const std::string long_text(500, 'w');
  EXPECT_EQ(Eval("len(\"" + long_text + "\", 0)").value.i, 500);
  // A backslash before a quote acts like the bare quote: it ends the literal,
  // so b stands where the "," should be.
  EXPECT_EQ(EvalError("len(\"a\\\"b\", 1)"), 6);
  // A string copied before a later error is released (checked by the
  // sanitizer build's leak detection).
  EXPECT_EQ(EvalError("keep(\"abc\", 1)"), 2);
  EXPECT_EQ(EvalError("len(\"abc\", 2.5)"), 8);
}

TEST(Fit, WithoutCallbackOrTable) {
  tFitValue v{};
  EXPECT_EQ(FitCompute(&v, "(1", nullptr, nullptr), -1);
  EXPECT_EQ(GetBSXresult(), FIT_E_FAILED);
  EXPECT_EQ(FitCompute(&v, "add(1, 2)", nullptr, nullptr), -1);
  EXPECT_EQ(FitCompute(&v, nullptr, nullptr, nullptr), -1);
  // A success after failures must also set the result code back to BSX_NORMAL.
  ASSERT_EQ(FitCompute(&v, "6 * 7", nullptr, nullptr), 0);
  EXPECT_EQ(v.value.i, 42);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
}

// 200 levels must work, while the 1000 levels in the malformed cases must give error 17.
TEST(Fit, NestingWithinTheLimitWorks) {
  const std::string deep = std::string(200, '(') + "2" + std::string(200, ')');
  EXPECT_EQ(Eval(deep).value.i, 2);
}

}  // namespace KORVEL_UNITY_ID
