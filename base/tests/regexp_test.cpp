/*
 * Checks StrMatchRE through its return value, the code left in GetBSXresult and the text from
 * StrMatchREError. Since a mismatch and a refusal both return 0, the code and the text tell them
 * apart: kNoMatch with an empty text, or kParam with a message. Tables pin both outcomes, then
 * come searches that must be abandoned, and last a comparison with regcomp and regexec on random
 * expressions.
 */
#include "base/regexp.h"

#include <gtest/gtest.h>
#include <regex.h>

#include <random>
#include <string>

#include "base/bsxresult.h"

namespace KORVEL_UNITY_ID {
constexpr BsxResult kNoMatch = 0x08070058;
constexpr BsxResult kParam = 0x0807000A;

TEST(StrMatchRE, MatchesAndResultCodes) {
  struct Case {
    const char* subject;
    const char* expr;
    int match;
  } cases[] = {
      {"abc", "b", 1},
      {"abc", "^b", 0},
      {"abc", "c$", 1},
      {"", "x*", 1},
      {"", "$", 1},
      {"", "^$", 1},
      {"abc", "^abc$", 1},
      {"abcd", "^abc$", 0},
      {"hotdog", "cat|dog", 1},
      {"hotdot", "cat|dog", 0},
      {"ababab", "^(ab)+$", 1},
      {"ababa", "^(ab)+$", 0},
      {"123", "[^0-9]", 0},
      {"12x", "[^0-9]", 1},
      {"a]b", "[]]", 1},
      {"a-b", "[-x]", 1},
      {"a-b", "[x-]", 1},
      {"ab", "[x-]", 0},
      {"axxxc", "ax*c", 1},
      {"ac", "ax+c", 0},
      {"abbbc", "a(b|x)+c", 1},
      {"a.c", "a\\.c", 1},
      {"abc", "a\\.c", 0},
      {"n", "\\n", 1},  // backslash n is the letter n
      {"colour", "colou?r", 1},
      {"color", "colou?r", 1},
      {"xaaay", "a*y", 1},  // must-contain text y
      {"xaaaz", "a*y", 0},
      {"abcabd", "ab(c|d)$", 1},
      {"aaab", "(a|aa)*b", 1},
      {"zzz", "a?", 1},  // the empty match counts
  };
  for (const Case& c : cases) {
    // Clears the code of the previous row, so a leftover kNoMatch or kParam cannot satisfy the
    // check below.
    SetBSXresult(0);
    EXPECT_EQ(StrMatchRE(c.subject, c.expr), c.match) << c.subject << " ~ " << c.expr;
    EXPECT_EQ(GetBSXresult(), c.match ? BSX_NORMAL : kNoMatch) << c.expr;
    EXPECT_STREQ(StrMatchREError(), "");
  }
}

TEST(StrMatchRE, RefusedExpressions) {
  // Nine groups are accepted and ten refused, which pins the limit exactly. The length limit is
  // only enclosed: 30000 letters compile and 40000 do not.
  const std::string nine = "(((((((((a)))))))))";
  const std::string ten = "((((((((((a))))))))))";
  const std::string big(40000, 'a');
  struct Case {
    const char* expr;
    const char* error;
  } cases[] = {
      {ten.c_str(), "too many ()"},
      {"a**", "nested *?+"},
      {"a*?", "nested *?+"},
      {"(a*)*", "*+ operand could be empty"},
      {"(a?)+", "*+ operand could be empty"},
      {"*", "?+* follows nothing"},
      {"a|*b", "?+* follows nothing"},
      {"[z-a]", "invalid [] range"},
      {"[ab", "unmatched []"},
      {"(ab", "unmatched ()"},
      {"ab)", "unmatched ()"},
      {"ab\\", "trailing \\"},
      {big.c_str(), "regexp too big"},
      {nullptr, "NULL argument"},
  };
  for (const Case& c : cases) {
    SetBSXresult(0);
    EXPECT_EQ(StrMatchRE("aaa", c.expr), 0) << c.error;
    EXPECT_EQ(GetBSXresult(), kParam) << c.error;
    EXPECT_STREQ(StrMatchREError(), c.error);
  }
  EXPECT_EQ(StrMatchRE("a", nine.c_str()), 1);
  EXPECT_EQ(StrMatchRE(nullptr, "a"), 0);
  EXPECT_STREQ(StrMatchREError(), "NULL parameter");
  const std::string fits(30000, 'a');
  EXPECT_EQ(StrMatchRE(fits.c_str(), fits.c_str()), 1);
}

TEST(StrMatchRE, PathologicalBacktrackingEndsWithAnError) {
  // No b occurs in the subject, so every attempt fails. Each of the 40 letters can be taken by
  // either of two equal alternatives, which alone gives 2^40 paths; only a limit on the work ends
  // this.
  const std::string subject(40, 'a');
  EXPECT_EQ(StrMatchRE(subject.c_str(), "(a|a)(a|a)*(a|a)*(a|a)*b"), 0);
  EXPECT_EQ(GetBSXresult(), kParam);
  EXPECT_STREQ(StrMatchREError(), "match too complex");
  // A general repetition recurses once per character; a long subject ends
  // with an error rather than overflowing the stack.
  const std::string longSubject = std::string(100000, 'a') + "c";
  // The expression does match this subject, so the 0 means an abandoned search; kParam below shows
  // that.
  EXPECT_EQ(StrMatchRE(longSubject.c_str(), "(a|b)*c"), 0);
  EXPECT_EQ(GetBSXresult(), kParam);
  EXPECT_EQ(StrMatchRE(longSubject.c_str(), "a*c"), 1);  // simple repetitions do not recurse
}

// Agreement with the C library's extended regular expressions over random
// expressions of the common dialect.
TEST(StrMatchRE, AgreesWithPosixExtendedExpressions) {
  // The fixed seed repeats the same expressions and subjects on each run, so a reported pair can
  // be reproduced.
  std::mt19937 rng(2024);
  const char alphabet[] = "abc.*+?|()[]^$-";
  int compared = 0;
  for (int i = 0; i < 30000; ++i) {
    std::string expr, subject;
    const int elen = 1 + int(rng() % 8), slen = int(rng() % 7);
    // The minus 1 keeps the terminating zero of the array out of the draw.
    for (int k = 0; k < elen; ++k) expr += alphabet[rng() % (sizeof alphabet - 1)];
    for (int k = 0; k < slen; ++k) subject += "abc"[rng() % 3];
    const int ours = StrMatchRE(subject.c_str(), expr.c_str());
    // Expressions refused here, such as a nested a**, may be valid for the C library, so they are
    // left out.
    if (GetBSXresult() == kParam) continue;
    regex_t re;
    if (regcomp(&re, expr.c_str(), REG_EXTENDED | REG_NOSUB) != 0) continue;
    const int theirs = regexec(&re, subject.c_str(), 0, nullptr, 0) == 0;
    regfree(&re);
    EXPECT_EQ(ours, theirs) << "'" << subject << "' ~ '" << expr << "'";
    ++compared;
  }
  // Guards against a run that skips nearly every pair and so passes without comparing much.
  EXPECT_GT(compared, 5000);
}

}  // namespace KORVEL_UNITY_ID
