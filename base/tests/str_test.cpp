/*
 * Exercises the string helpers on two channels: the value a call returns and the result code it
 * leaves for GetBSXresult. That code is shared between calls, so each check reads it before
 * another helper can replace it; where several failures share a return of -1, 0 or null, the code
 * tells them apart. Larger groups of inputs sit in tables whose loops put the input into the
 * failure message. Locale-dependent behaviour goes through the environment first and NlsInitialize
 * second, and the fixture sets that up around the body of each test.
 */
#include "base/str.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/nls.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;

// Runs the tests of this file under the C locale, whatever the developer's.
class StrTest : public testing::Test {
 protected:
  // Members are constructed before the constructor body runs, so LC_ALL is already set when
  // NlsInitialize is called. Calling it earlier would initialise from the environment the
  // developer started with.
  StrTest() : lc_all_("LC_ALL", "C") { NlsInitialize(); }
  // The destructor body runs before lc_all_ is destroyed, while locals of the test body are
  // already gone. A test that switched to another locale is therefore followed by a fresh
  // initialisation here.
  ~StrTest() override { NlsInitialize(); }
  ScopedEnv lc_all_;
};

TEST_F(StrTest, CopyAndAppend) {
  char buf[5];
  // A size of 5 means four characters plus the terminator, so "abcdef" is cut to "abcd".
  // Truncation returns -1 but still leaves a usable, terminated prefix.
  EXPECT_EQ(StrCopy(buf, sizeof buf, "abcdef"), -1);
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(GetBSXresult(), STR_W_TRUNCATED);
  EXPECT_EQ(StrCopy(buf, sizeof buf, "abcd"), 0);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  EXPECT_EQ(StrCopy(buf, sizeof buf, nullptr), 0);  // null source copies nothing
  EXPECT_STREQ(buf, "abcd");

  char overlap[10] = "abcdef";
  // The size is 8 because two of the ten bytes lie before the destination. A plain forward byte
  // copy would overwrite 'c' and 'd' with 'a' and 'b' before reading them, and would lose the end
  // of the source.
  EXPECT_EQ(StrCopy(overlap + 2, 8, overlap), 0);  // overlapping areas move
  EXPECT_STREQ(overlap, "ababcdef");

  char full[5] = "abcd";
  EXPECT_EQ(StrAppend(full, sizeof full, "x"), -1);  // already holds size - 1
  EXPECT_EQ(GetBSXresult(), STR_W_TRUNCATED);
  EXPECT_STREQ(full, "abcd");
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  // With no terminator within the given size there is no end to append to, so this is a parameter
  // error. The full but terminated buffer above also returns -1, but reports truncation.
  EXPECT_EQ(StrAppend(unterminated, sizeof unterminated, "x"), -1);
  EXPECT_EQ(GetBSXresult(), STR_E_PARAM);
  char ab[6] = "ab";
  EXPECT_EQ(StrAppend(ab, sizeof ab, "cdef"), -1);
  EXPECT_STREQ(ab, "abcde");

  EXPECT_EQ(StrLength(nullptr), -1);
  EXPECT_EQ(GetBSXresult(), STR_E_PARAM);
  EXPECT_EQ(StrLength("abc"), 3);
  EXPECT_EQ(StrIsEmpty(" \t\r\n"), 1);
  EXPECT_EQ(StrIsEmpty(" \x01 "), 0);  // other control characters are content
}

TEST_F(StrTest, EditingInPlace) {
  char buf[8] = "abcdef";
  // Eight bytes hold seven characters. "abXYcdef" would need eight, so the final 'f' is lost.
  EXPECT_EQ(StrInsert(buf, sizeof buf, 2, "XY"), -1);  // the tail is cut
  EXPECT_STREQ(buf, "abXYcde");
  EXPECT_EQ(GetBSXresult(), STR_W_TRUNCATED);
  // One character stays in front of the insertion, which leaves room for six of the ten digits;
  // the old tail disappears completely.
  EXPECT_EQ(StrInsert(buf, sizeof buf, 1, "0123456789"), -1);  // even the text is cut
  EXPECT_STREQ(buf, "a012345");
  char empty[4] = "";
  EXPECT_EQ(StrInsert(empty, sizeof empty, 0, "xy"), 0);
  EXPECT_STREQ(empty, "xy");
  // A position beyond the end is accepted here: inserting an empty text at 9 into a two-character
  // string succeeds and changes nothing.
  EXPECT_EQ(StrInsert(empty, sizeof empty, 9, ""), 0);
  EXPECT_STREQ(empty, "xy");

  char cut[8] = "abcdef";
  StrCut(cut, 1, 2);
  EXPECT_STREQ(cut, "adef");
  // A count that reaches past the end removes just what is there, so cutting 10 characters from
  // position 2 of "adef" leaves "ad".
  StrCut(cut, 2, 10);
  EXPECT_STREQ(cut, "ad");
  StrCut(cut, 5, 1);  // beyond the end: nothing
  EXPECT_STREQ(cut, "ad");
  // The number is the length to reach, not how many characters to add: "ad" filled to 5 gains
  // three dots. A string that is already long enough is left alone, as the next call shows. No
  // buffer size is passed, so the caller must have room for that length and the terminator.
  StrFill(cut, '.', 5);
  EXPECT_STREQ(cut, "ad...");
  StrFill(cut, '-', 2);
  EXPECT_STREQ(cut, "ad...");

  char rep[10] = "one two";
  EXPECT_EQ(StrReplace(rep, sizeof rep, "two", "2"), 0);
  EXPECT_STREQ(rep, "one 2");
  EXPECT_EQ(StrReplace(rep, sizeof rep, "one", "eleven"), 0);
  EXPECT_STREQ(rep, "eleven 2");
  // "eleven twelve" has 13 characters and the buffer holds 9, which gives "eleven tw". A search
  // text that does not occur also returns -1, so a caller has to read the result code to know
  // whether the buffer was changed.
  EXPECT_EQ(StrReplace(rep, sizeof rep, "2", "twelve"), -1);
  EXPECT_STREQ(rep, "eleven tw");
  EXPECT_EQ(GetBSXresult(), STR_W_TRUNCATED);
  EXPECT_EQ(StrReplace(rep, sizeof rep, "zzz", "a"), -1);
  EXPECT_EQ(GetBSXresult(), STR_W_NOTFOUND);
  EXPECT_EQ(StrReplace(rep, sizeof rep, "", "a"), -1);
  EXPECT_EQ(GetBSXresult(), STR_E_PARAM);
}

TEST_F(StrTest, BufferSizesOutsideTheRangeAreRefused) {
  char buf[8] = "keep";
  // These are the nearest values on either side of the accepted range. The larger one exceeds the
  // real eight bytes of buf, so a function has to refuse the size before it writes anything.
  const std::size_t bad[] = {0, kStrMaxSize + 1};
  // The wrappers give the functions one common signature and fix the other arguments, leaving the
  // size as the varying input.
  std::vector<std::pair<const char*, std::function<int(std::size_t)>>> calls = {
      {"StrCopy", [&](std::size_t n) { return StrCopy(buf, n, "x"); }},
      {"StrAppend", [&](std::size_t n) { return StrAppend(buf, n, "x"); }},
      {"StrInsert", [&](std::size_t n) { return StrInsert(buf, n, 0, "x"); }},
      {"StrReplace", [&](std::size_t n) { return StrReplace(buf, n, "k", "x"); }},
      {"StrFromLong", [&](std::size_t n) { return StrFromLong(buf, n, 1); }},
      {"StrFromDouble", [&](std::size_t n) { return StrFromDouble(buf, n, 1.0, 1); }},
      {"StrFromDoubleDP", [&](std::size_t n) { return StrFromDoubleDP(buf, n, 1.0, 1); }},
      {"StrConvert", [&](std::size_t n) { return StrConvert(buf, n, 8, 2); }},
      {"StrFormat", [&](std::size_t n) { return StrFormat(buf, n, 0, 3); }},
      {"StrTab2Bl", [&](std::size_t n) { return StrTab2Bl(buf, n, 1, 8, nullptr); }},
  };
  for (const auto& call : calls) {
    for (std::size_t size : bad) {
      // Without this reset, a STR_E_PARAM left by the previous call would satisfy the check below
      // even if the current call set no code.
      SetBSXresult(BSX_NORMAL);
      EXPECT_EQ(call.second(size), -1) << call.first << " " << size;
      EXPECT_EQ(GetBSXresult(), STR_E_PARAM) << call.first << " " << size;
      EXPECT_STREQ(buf, "keep") << call.first;
    }
  }
}

// Every function that writes into a sized buffer stays inside a heap buffer
// of exactly that size (the sanitizer build turns a stray byte into a failure).
TEST_F(StrTest, WritesStayInsideExactBuffers) {
  // The text has 30 characters, so sizes 1 to 30 cut it, 31 fits exactly and 32 to 40 leave spare
  // room.
  const std::string text = "alpha beta\tgamma delta epsilon";
  for (std::size_t size = 1; size <= 40; ++size) {
    std::vector<char> buf(size);
    // The helpers edit the buffer in place, so it is refilled before the next one; otherwise that
    // one would start from an already altered string.
    auto fill = [&] { StrCopy(buf.data(), size, text.c_str()); };
    fill();
    EXPECT_EQ(std::strlen(buf.data()), std::min(size - 1, text.size()));
    fill();
    StrAppend(buf.data(), size, "xyz");
    fill();
    // Half the size is never beyond the end of the copied text: size 1 inserts at 0 into an empty
    // string, size 40 at 20 of 30 characters.
    StrInsert(buf.data(), size, size / 2, "INSERTED");
    fill();
    StrReplace(buf.data(), size, "a", "AAAAAAAA");
    fill();
    StrTab2Bl(buf.data(), size, 1, 8, nullptr);
    fill();
    StrFormat(buf.data(), size, 0, 4);
    fill();
    StrFormat(buf.data(), size, 9, 0);
    fill();
    StrConvert(buf.data(), size, 8, 2);
    // This number takes 11 characters and so needs 12 bytes. Smaller sizes go through the no-fit
    // path, which must still leave a terminated string.
    StrFromLong(buf.data(), size, -2147483647L);
    EXPECT_LT(std::strlen(buf.data()), size);
    StrFromDouble(buf.data(), size, -123456.789, 3);
    EXPECT_LT(std::strlen(buf.data()), size);
    StrFromDoubleDP(buf.data(), size, 1e-300, 20);
    EXPECT_LT(std::strlen(buf.data()), size);
  }
  // Reads stop at the terminator (exact-size sources).
  std::string latin1 = "\xE4\\344";
  // The vector holds the five characters and one terminator with nothing behind them, so a decoder
  // that looks ahead past the end of the last escape would read outside the allocation.
  std::vector<char> src(latin1.begin(), latin1.end());
  src.push_back('\0');
  EXPECT_EQ(StrConvert(src.data(), src.size(), 2, 8), 0);
  EXPECT_STREQ(src.data(), "\xE4\xE4");
}

TEST_F(StrTest, HeapCopies) {
  char* copy = StrNewF2("hello", __FILE__, __LINE__);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "hello");
  // The address of the pointer is passed so that the call can set it to null, as the next check
  // confirms.
  EXPECT_EQ(StrFreeF2(&copy, __FILE__, __LINE__), 0);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(StrNew(nullptr), nullptr);
  EXPECT_EQ(GetBSXresult(), STR_E_PARAM);
}

TEST_F(StrTest, Compare) {
  // Byte order in the C locale; the locale's collation (by pieces) otherwise.
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    // The variable lasts for one pass of the loop, and NlsInitialize has to follow it for the new
    // locale to take effect.
    ScopedEnv lc_all("LC_ALL", locale);
    NlsInitialize();
    // The result is a sign, not a byte difference: 'B' is 66 and 'a' is 97, yet the answer is -1
    // and not -31.
    EXPECT_EQ(StrCompare("B", "a", 0), -1);
    EXPECT_EQ(StrCompare("abc", "abd", 0), -1);
    // The last argument limits how many characters are compared, and 0 means no limit. With 2,
    // "abc" and "abd" are both seen as "ab".
    EXPECT_EQ(StrCompare("abc", "abd", 2), 0);
    EXPECT_EQ(StrCompare("b", "abc", 0), 1);
    EXPECT_EQ(StrCompare("ab", "abc", 0), -1);
    EXPECT_EQ(StrCompareI("ABC", "abc", 0), 0);
    EXPECT_EQ(StrCompareI("ABD", "abc", 0), 1);
    // Differences beyond the first 128-character piece are found.
    std::string a(300, 'x'), b(300, 'x');
    // Index 200 is the 201st character and lies in the second piece, which covers 128 to 255. A
    // limit of 200 stops just before it and gives equality, while 201 includes it.
    b[200] = 'y';
    EXPECT_EQ(StrCompare(a.c_str(), b.c_str(), 0), -1);
    EXPECT_EQ(StrCompare(a.c_str(), b.c_str(), 200), 0);
    EXPECT_EQ(StrCompare(a.c_str(), b.c_str(), 201), -1);
  }
}

TEST_F(StrTest, Match) {
  // In these patterns '*' also matches nothing, '?' needs one character and '%' stands for one. A
  // hyphen at either edge of a set is literal, "[]" matches no character and "[^]" accepts 'x'.
  // The row with many stars fails only at its last letter, which makes a matcher that retries
  // every split extremely slow.
  struct {
    const char* s;
    const char* pattern;
    int match;
  } cases[] = {
      {"abc", "a*", 1},      {"abc", "[a-c]b?", 1},
      {"abc", "a%c", 1},     {"abc", "*c", 1},
      {"abc", "*b", 0},      {"abc", "abc*", 1},
      {"", "**", 1},         {"", "?", 0},
      {"a*c", "a\\*c", 1},   {"abc", "a\\*c", 0},
      {"x", "[^a-c]", 1},    {"b", "[^a-c]", 0},
      {"-", "[-a]", 1},      {"-", "[a-]", 1},
      {"b", "[a-]", 0},      {"]", "[\\]]", 1},
      {"x", "[]", 0},        {"x", "[^]", 1},
      {"aXbXc", "a*b*c", 1}, {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", 0},
      {"Abc", "abc", 0},     {"prog.exe", "prog*", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrMatch(c.s, c.pattern), c.match) << c.s << " ~ " << c.pattern;
    EXPECT_EQ(GetBSXresult(), c.match ? BSX_NORMAL : STR_W_NOMATCH) << c.pattern;
  }
  // An unclosed set returns 0 just like an ordinary mismatch; the result code is what separates a
  // bad pattern from a text that does not match.
  EXPECT_EQ(StrMatch("abc", "[a-c"), 0);
  EXPECT_EQ(GetBSXresult(), STR_E_PARAM);

  EXPECT_EQ(StrSimpleMatch("Hello", "h*O", STR_MATCH_NOCASE), 1);
  EXPECT_EQ(StrSimpleMatch("Hello", "h*O", 0), 0);
  EXPECT_EQ(StrSimpleMatch("a%c", "a%c", 0), 1);  // literal percent
  EXPECT_EQ(StrSimpleMatch("abc", "a%c", 0), 0);
  EXPECT_EQ(StrSimpleMatch("abc", "a%c", STR_MATCH_PERCENT), 1);
  EXPECT_EQ(StrSimpleMatch("[a]", "[a]", 0), 1);  // no sets
  EXPECT_EQ(StrSimpleMatch("abc", "", STR_MATCH_EMPTY_ALL), 1);
  // Without the flag, an empty pattern returns -1, which is also true in a condition, so callers
  // should compare with 1.
  EXPECT_EQ(StrSimpleMatch("abc", "", 0), -1);
  EXPECT_EQ(GetBSXresult(), STR_E_NOPATTERN);
}

TEST_F(StrTest, Search) {
  const char* s = "a,b;c,d";
  EXPECT_EQ(StrCharPos(s, ','), s + 1);
  EXPECT_EQ(StrCharPosR(s, ','), s + 5);
  EXPECT_EQ(StrCharPos(s, 'x'), nullptr);
  EXPECT_EQ(GetBSXresult(), STR_W_NOTFOUND);
  EXPECT_EQ(StrCharsetPos(s, ";,", 1), s + 1);
  // Mode 1 looks for a character in the set, mode 2 for one outside it. From the right, 'd' at
  // index 6 is in "abcd", so the comma at 5 is the answer.
  EXPECT_EQ(StrCharsetPosR(s, "abcd", 2), s + 5);
  EXPECT_EQ(StrCharsetPos(s, "", 1), nullptr);
  EXPECT_EQ(GetBSXresult(), STR_E_PARAM);
  const char* t = "xabyabz";
  EXPECT_EQ(StrStringPos(t, "ab"), t + 1);
  EXPECT_EQ(StrStringPosR(t, "ab"), t + 4);
  // The partial match at index 1 breaks off at 'y', and the search has to go on to find the full
  // one at 4.
  EXPECT_EQ(StrStringPos(t, "abz"), t + 4);
  EXPECT_EQ(StrStringPos(t, "abzz"), nullptr);
  EXPECT_EQ(GetBSXresult(), STR_W_NOTFOUND);
  EXPECT_EQ(StrStringPos("", "a"), nullptr);
  EXPECT_EQ(GetBSXresult(), STR_W_NOTFOUND);
  EXPECT_EQ(StrStringPosR(t, ""), nullptr);
  EXPECT_EQ(GetBSXresult(), STR_E_PARAM);
}

TEST_F(StrTest, Tokenizers) {
  char text[] = ",,a,bb;;c,";
  std::vector<std::string> tokens;
  // The first call hands over the text and later calls pass null to continue, so the position is
  // kept between calls and the array must outlive the loop. Runs of delimiters, also at the ends,
  // produce no empty tokens.
  for (char* t = StrToken(text, ",;"); t; t = StrToken(nullptr, ",;")) tokens.push_back(t);
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "bb", "c"}));
  EXPECT_EQ(GetBSXresult(), STR_W_NOTFOUND);
  EXPECT_EQ(StrToken(nullptr, ","), nullptr);
  EXPECT_EQ(StrToken(nullptr, ""), nullptr);
  EXPECT_EQ(GetBSXresult(), STR_E_PARAM);

  char right[] = "a,bb;;c,,";
  tokens.clear();
  for (char* t = StrTokenR(right, ",;"); t; t = StrTokenR(nullptr, ",;")) tokens.push_back(t);
  EXPECT_EQ(tokens, (std::vector<std::string>{"c", "bb", "a"}));
  EXPECT_EQ(GetBSXresult(), STR_W_NOTFOUND);
  EXPECT_EQ(StrTokenR(nullptr, ","), nullptr);
  char only[] = ",,,";
  EXPECT_EQ(StrTokenR(only, ","), nullptr);
}

TEST_F(StrTest, Trim) {
  struct {
    const char* in;
    // Bit 1 treats the leading run, 2 the trailing run and 4 the runs inside. Adding 8 shortens a
    // treated run to its first character instead of removing it: "\t  " with 9 leaves the tab, and
    // " a  b " with 15 becomes " a b ".
    int flags;
    const char* out;
  } cases[] = {
      {" a  b ", 7, "ab"},
      {" a  b ", 15, " a b "},
      {"\t a b \n", 3, "a b"},
      {" a  b ", 1, "a  b "},
      {" a  b ", 2, " a  b"},
      {" a \t b ", 4, " ab "},
      {" a \t b ", 12, " a b "},
      {"   ", 3, ""},
      {"   ", 15, " "},
      {"\t  ", 9, "\t"},
      {"", 15, ""},
      {"abc", 7, "abc"},
  };
  for (const auto& c : cases) {
    char buf[32];
    // StrTrim edits in place and the table holds string literals, which must not be modified, so
    // the input is copied first.
    std::strcpy(buf, c.in);
    EXPECT_EQ(StrTrim(buf, c.flags), 0);
    EXPECT_STREQ(buf, c.out) << "'" << c.in << "' flags " << c.flags;
  }
}

TEST_F(StrTest, CaseMapping) {
  char ascii[] = "abC1";
  StrUpper(ascii);
  EXPECT_STREQ(ascii, "ABC1");
  StrLower(ascii);
  EXPECT_STREQ(ascii, "abc1");

  ScopedEnv utf8("LC_ALL", "C.UTF-8");
  NlsInitialize();
  char word[] =
      "gr\xC3\xBC\xC3\x9F"
      "e";  // "grüße" in UTF-8
  StrUpper(word);
  // The two-byte ü (C3 BC) becomes Ü (C3 9C), so the byte length stays the same.
  EXPECT_STREQ(word,
               "GR\xC3\x9C\xC3\x9F"
               "E");  // ß has no one-character upper case
  StrLower(word);
  EXPECT_STREQ(word,
               "gr\xC3\xBC\xC3\x9F"
               "e");
  char broken[] = "a\xC3";  // a cut sequence stays as it is
  StrUpper(broken);
  EXPECT_STREQ(broken, "A\xC3");
}

TEST_F(StrTest, StringToLong) {
  struct {
    const char* text;
    int rc;
    BsxResult code;
    std::int32_t value;
  } cases[] = {
      {"  -12 ", 0, BSX_NORMAL, -12},
      {"+7", 0, BSX_NORMAL, 7},
      {"2147483647", 0, BSX_NORMAL, 2147483647},
      {"-2147483648", 0, BSX_NORMAL, INT32_MIN},
      {"2147483648", -1, STR_E_NUMBER, 99},
      {"12a", -1, STR_E_NUMBER, 99},
      {"", -1, STR_E_EMPTY, 99},
      {"   ", -1, STR_E_EMPTY, 99},
      {"-", -1, STR_E_NUMBER, 99},
      {"1 2", -1, STR_E_NUMBER, 99},
      {"99999999999999999999", -1, STR_E_NUMBER, 99},
  };
  for (const auto& c : cases) {
    // 99 is a marker: on failure the function must leave the caller's variable as it was, and the
    // failing rows expect 99 back. The row of twenty nines exceeds even 64 bits, so overflow has
    // to be noticed while parsing, not just by a range check afterwards.
    std::int32_t v = 99;
    EXPECT_EQ(StrToLong(c.text, &v), c.rc) << c.text;
    EXPECT_EQ(GetBSXresult(), c.code) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST_F(StrTest, StringToDouble) {
  // A comma works as the decimal point and D as the exponent letter. The upper limit concerns the
  // value, not the exponent: 18e307 equals 1.8e308, above the largest double of about 1.797e308,
  // and is refused. At the lower end 1e-308 passes and 1e-309 does not.
  struct {
    const char* text;
    BsxResult code;
    double value;
  } cases[] = {
      {"1,5", BSX_NORMAL, 1.5},         {" 5. ", BSX_NORMAL, 5.0},
      {"2D3", BSX_NORMAL, 2000.0},      {"-2.5e-2", BSX_NORMAL, -0.025},
      {".25", BSX_NORMAL, 0.25},        {"\t1E308", BSX_NORMAL, 1e308},
      {"1.7e308", BSX_NORMAL, 1.7e308}, {"1e-308", BSX_NORMAL, 1e-308},
      {"1e309", STR_E_NUMBER, 9.0},     {"1e-309", STR_E_NUMBER, 9.0},
      {"1.8e308", STR_E_NUMBER, 9.0},   {"18e307", STR_E_NUMBER, 9.0},
      {".", STR_E_EMPTY, 9.0},          {"", STR_E_EMPTY, 9.0},
      {"  ", STR_E_EMPTY, 9.0},         {"-", STR_E_NUMBER, 9.0},
      {"1e", STR_E_NUMBER, 9.0},        {"1.5x", STR_E_NUMBER, 9.0},
      {"e5", STR_E_NUMBER, 9.0},        {"1\n", STR_E_NUMBER, 9.0},
  };
  for (const auto& c : cases) {
    double v = 9.0;
    EXPECT_EQ(StrToDouble(c.text, &v), c.code == BSX_NORMAL ? 0 : -1) << c.text;
    EXPECT_EQ(GetBSXresult(), c.code) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
  float f = 1.0f;
  // 3.5e38 is a valid double but exceeds the largest float, about 3.4e38, so the narrower range
  // needs its own check.
  EXPECT_EQ(StrToFloat("3.5e38", &f), -1);
  EXPECT_EQ(GetBSXresult(), STR_E_NUMBER);
  EXPECT_EQ(StrToFloat("-2,5", &f), 0);
  EXPECT_EQ(f, -2.5f);
}

TEST_F(StrTest, NumberToString) {
  // A negative value that rounds to zero loses its sign, so -0.004 gives "0.00". In the exponent
  // form the decimals argument bounds the digits kept: 1234567 with 2 gives "1.2E+6", 123456 with
  // 3 gives "1.23E+5", and no zeros are padded, as in "1E-5".
  struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {-0.004, 2, "0.00"},      {1234567, 2, "1.2E+6"}, {0.00001, 2, "1E-5"},  {1.5, 1, "1.5"},
      {-1.25, 3, "-1.250"},     {100000, 0, "100000"},  {-0.3, 0, "0"},        {0.0, 2, "0.00"},
      {123456.0, 3, "1.23E+5"}, {1e-100, 3, "1E-100"},  {-1e-100, 3, "0.000"}, {-1e-100, 0, "0"},
      {2.5e-7, 2, "2.5E-7"},    {1e100, 1, "1E+100"},   {-0.0, 2, "0.00"},     {0.003, 2, "0.00"},
      {-0.00001, 2, "0.00"},
  };
  for (const auto& c : cases) {
    char buf[32];
    EXPECT_EQ(StrFromDoubleDP(buf, sizeof buf, c.value, c.decimals), 0) << c.value;
    EXPECT_STREQ(buf, c.text) << c.value << " " << c.decimals;
  }
  char small[5];
  EXPECT_EQ(StrFromDoubleDP(small, sizeof small, 1.25, 2), 0);
  EXPECT_STREQ(small, "1.25");
  // "10.25" needs six bytes. The buffer is filled with asterisks because a cut "10.2" would look
  // like a valid but different number.
  EXPECT_EQ(StrFromDoubleDP(small, sizeof small, 10.25, 2), -1);
  EXPECT_STREQ(small, "****");
  EXPECT_EQ(GetBSXresult(), STR_W_NOFIT);
  EXPECT_EQ(StrFromFloatDP(small, sizeof small, 0.5f, 1), 0);
  EXPECT_STREQ(small, "0.5");

  char four[4];
  EXPECT_EQ(StrFromLong(four, sizeof four, 123456), -1);
  EXPECT_STREQ(four, "***");
  EXPECT_EQ(GetBSXresult(), STR_W_NOFIT);
  EXPECT_EQ(StrFromInt(four, sizeof four, -12), 0);
  EXPECT_STREQ(four, "-12");
}

TEST_F(StrTest, ConvertCharacterSets) {
  char text[32] =
      "\xE4"
      "b\xDF"
      "\xA9";  // ä b ß ©: © has no escape
  // 0xE4 is octal 344 and 0xDF is octal 337, so each of these bytes grows to four characters and
  // the string from 4 to 10.
  EXPECT_EQ(StrConvert(text, sizeof text, STR_CS_LATIN1, STR_CS_OCTAL), 0);
  EXPECT_STREQ(text, "\\344b\\337\xA9");
  EXPECT_EQ(StrConvert(text, sizeof text, STR_CS_OCTAL, STR_CS_LATIN1), 0);
  EXPECT_STREQ(text,
               "\xE4"
               "b\xDF"
               "\xA9");

  char tight[6] = "a\xE4\xE4";
  // Five characters fit: 'a' and one complete four-character escape. The second escape is dropped
  // whole, so no partial escape is left behind.
  EXPECT_EQ(StrConvert(tight, sizeof tight, STR_CS_LATIN1, STR_CS_OCTAL), -1);
  EXPECT_EQ(GetBSXresult(), STR_E_OVERFLOW);
  EXPECT_STREQ(tight, "a\\344");

  char octal[16] = "\\101\\344\\34";  // \101 is 'A', outside the escape set
  EXPECT_EQ(StrConvert(octal, sizeof octal, STR_CS_OCTAL, STR_CS_LATIN1), 0);
  EXPECT_STREQ(octal, "\\101\xE4\\34");

  // Code page 437: a-umlaut 0x84, box drawing 0xC4 (horizontal), 0xB3
  // (vertical), 0xC5 (cross), shade 0xB1.
  char oem[16] = "\x84\xC4\xB3\xC5\xB1";
  char oem2[16];
  std::strcpy(oem2, oem);
  EXPECT_EQ(StrConvert(oem, sizeof oem, STR_CS_OEM, STR_CS_LATIN1), 0);
  EXPECT_STREQ(oem, "\xE4-|+#");
  EXPECT_EQ(StrConvert(oem2, sizeof oem2, STR_CS_OEM, 1), 0);
  EXPECT_EQ(static_cast<unsigned char>(oem2[0]), 0xE4);
  EXPECT_EQ(StrConvert(oem2, 2, STR_CS_ANSI, STR_CS_OEM), 0);  // only the first character
  EXPECT_EQ(static_cast<unsigned char>(oem2[0]), 0x84);

  // Not every pair of sets is supported: this one fails with a conversion error, while converting
  // a set to itself, below, succeeds.
  EXPECT_EQ(StrConvert(text, sizeof text, STR_CS_LATIN1, STR_CS_OEM), -1);
  EXPECT_EQ(GetBSXresult(), STR_E_CONVERSION);
  EXPECT_EQ(StrConvert(text, sizeof text, 8, 8), 0);
}

TEST_F(StrTest, TabsToBlanks) {
  char buf[32] = "a\tbc\td";
  // Columns count from 1, so width 4 puts stops at 5 and 9. The tab after 'a' becomes three
  // blanks, and the one at column 7 becomes two.
  EXPECT_EQ(StrTab2Bl(buf, sizeof buf, 1, 4, nullptr), 0);
  EXPECT_STREQ(buf, "a   bc  d");
  char start[32] = "\tx";
  EXPECT_EQ(StrTab2Bl(start, sizeof start, 4, 4, nullptr), 0);  // column 4: one blank to 5
  EXPECT_STREQ(start, " x");
  const int stops[] = {3, 10, 0};
  char listed[32] = "\ta\tb\tc";
  // The zero ends the list. The tabs start at columns 1, 4 and 11 and become 2, 6 and 2 blanks.
  EXPECT_EQ(StrTab2Bl(listed, sizeof listed, 1, 4, stops), 0);
  // Stops at 3 and 10, then every 4 columns from 1 (13).
  EXPECT_STREQ(listed, "  a      b  c");
  char small[6] = "\t\tx";
  EXPECT_EQ(StrTab2Bl(small, sizeof small, 1, 8, nullptr), -1);
  EXPECT_EQ(GetBSXresult(), STR_W_TRUNCATED);
  EXPECT_STREQ(small, "     ");
  char bad[8] = "a\tb";
  EXPECT_EQ(StrTab2Bl(bad, sizeof bad, 1, 1, nullptr), -1);
  EXPECT_EQ(GetBSXresult(), STR_E_PARAM);
}

TEST_F(StrTest, FormatIntoLines) {
  char buf[64] = "the quick  brown fox\tjumps";
  // "the quick" takes 9 of 10 columns, so "brown" moves to the next line. The newline replaces the
  // whole gap, whether two blanks or a tab.
  EXPECT_EQ(StrFormat(buf, sizeof buf, 0, 10), 0);
  EXPECT_STREQ(buf, "the quick\nbrown fox\njumps");
  char word[32] = "abcdefghij";
  // A word longer than the width is split at the width, since there is no blank to break at.
  EXPECT_EQ(StrFormat(word, sizeof word, 0, 4), 0);
  EXPECT_STREQ(word, "abcd\nefgh\nij");
  char computed[64] = "aa bb cc dd ee ff";  // L = 17: width 7 (49 >= 42.5)
  // Width 0 asks for a computed width: 7 is the smallest whole number whose square reaches 2.5
  // times the length, as 6 gives just 36.
  EXPECT_EQ(StrFormat(computed, sizeof computed, 1, 0), 0);
  EXPECT_STREQ(computed, "aa bb\ncc dd\nee ff");
  char padded[64] = "aa bb cc dd ee ff";
  // Compared with flag 1, the added 8 pads the lines with blanks to the computed width of 7, the
  // last one included.
  EXPECT_EQ(StrFormat(padded, sizeof padded, 9, 0), 0);
  EXPECT_STREQ(padded, "aa bb  \ncc dd  \nee ff  ");
  char one[1] = "";
  // A one-byte buffer has room for the terminator alone, and an empty text still formats
  // successfully.
  EXPECT_EQ(StrFormat(one, sizeof one, 0, 5), 0);
}

}  // namespace KORVEL_UNITY_ID
