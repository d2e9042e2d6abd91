// The engine exception's text, the blank trimmer, the vector printer and
// the small path, number and coordinate helpers.
#include "dbbmotsim/BaseException.h"

#include <gtest/gtest.h>

#include <sstream>

#include "dbbmotsim/MiscFunctionality.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using NSAnimCore::BaseException;

TEST(MotsimBaseException, WhatAppendsTheCodeAndKeepsItsTextPerException) {
  // The arguments are source file, line, error code and message. what() joins the message and the
  // code, while file and line are reached through their getters alone.
  const BaseException abort("AnimSequence", 454, 55, "user abort in AC_InverseKinematicAdaption()");
  // With an empty message the text still has the code and starts with the blank that separates the
  // two parts.
  const BaseException empty("AnimSequence", 3218, 70, "");
  EXPECT_STREQ(abort.what(), "user abort in AC_InverseKinematicAdaption() (ErrorCode = 55 ) ");
  // The pointer is kept across the other exception's what() call. A text buffer shared between
  // exceptions would make the comparison after it fail.
  const char* first = abort.what();
  // Another exception's text does not overwrite the first one's.
  EXPECT_STREQ(empty.what(), " (ErrorCode = 70 ) ");
  EXPECT_STREQ(first, "user abort in AC_InverseKinematicAdaption() (ErrorCode = 55 ) ");
  EXPECT_EQ(abort.getErrorCode(), 55);
  EXPECT_EQ(abort.getMessage(), "user abort in AC_InverseKinematicAdaption()");
  const BaseException copy(abort);
  EXPECT_EQ(copy.getErrorCode(), 55);
  EXPECT_EQ(copy.getSourceFile(), "AnimSequence");
  EXPECT_EQ(copy.getLine(), 454);
  // Compares the characters and not the pointers, as the copy may hold its text elsewhere.
  EXPECT_STREQ(copy.what(), abort.what());
  try {
    // Throwing copies the exception, and catching it by its standard base class shows that the
    // full text is still reached through the virtual what().
    throw abort;
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "user abort in AC_InverseKinematicAdaption() (ErrorCode = 55 ) ");
  }
}

TEST(EngineUtilities, TrimBlanksRemovesOnlyBlanksAtBothEnds) {
  // A tab is not a blank: it stays and ends the trimming on its side. Blanks between other
  // characters stay as well, and a string of nothing but blanks becomes empty.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"  a b  ", "a b"}, {"   ", ""}, {"", ""}, {"\tx ", "\tx"}, {"x", "x"}, {" x", "x"}};
  for (const auto& c : cases) {
    std::string s = c.in;
    AC_TrimBlanks(s);
    EXPECT_EQ(s, c.out) << "'" << c.in << "'";
  }
}

TEST(EngineUtilities, PrintVector3AndDoubleToStringUseTheStreamFormat) {
  std::ostringstream out;
  // The printer returns the stream, so output can be chained behind it, and it adds no blank after
  // the last number.
  AC_PrintVector3(out, {1, 2.5, -3}) << "|";
  EXPECT_EQ(out.str(), "1 2.5 -3|");
  std::ostringstream fixed;
  fixed.precision(2);
  fixed << std::fixed;
  // The caller's precision and notation apply to the numbers.
  AC_PrintVector3(fixed, {1, 2.5, -3});
  EXPECT_EQ(fixed.str(), "1.00 2.50 -3.00");
  // Six significant digits are kept: the rounding error of 0.1 + 0.2 disappears, but 1234567 loses
  // its last digit, so the text is not suited for getting the exact value back.
  EXPECT_EQ(AC_DoubleToString(0.1 + 0.2), "0.3");
  EXPECT_EQ(AC_DoubleToString(1234567.0), "1.23457e+06");
  EXPECT_EQ(AC_DoubleToString(-2), "-2");
}

TEST(EngineUtilities, CoordinateLettersAreUpperCaseOnly) {
  EXPECT_EQ(AC_String2Coordinate("X"), 0);
  EXPECT_EQ(AC_String2Coordinate("Y"), 1);
  EXPECT_EQ(AC_String2Coordinate("Z"), 2);
  // Covers a lower-case letter, an empty string, a second letter and a leading blank: the input is
  // not trimmed or cut before the comparison.
  for (const char* bad : {"x", "", "XY", " Z"}) {
    try {
      AC_String2Coordinate(bad);
      ADD_FAILURE() << bad;
    } catch (const BaseException& e) {
      EXPECT_EQ(e.getErrorCode(), 57);
      EXPECT_EQ(e.getMessage(), std::string("Unknown coordinate string ( ") + bad + " )");
      EXPECT_EQ(e.getSourceFile(), "MiscFunctionality");
    }
  }
}

TEST(EngineUtilities, EvaluatePathTurnsBackslashesAndExpandsReferences) {
  korvel_test::ScopedEnv env("KORVEL_MOTION_TEST_DB", "/data/db");
  // The reference is replaced by the variable's value and the backslashes behind it are turned in
  // the same call.
  EXPECT_EQ(AC_EvaluatePath("%KORVEL_MOTION_TEST_DB%\\trials\\t1.csv"), "/data/db/trials/t1.csv");
  EXPECT_EQ(AC_EvaluatePath("a/b\\c"), "a/b/c");
  // An unset variable: the input unchanged.
  EXPECT_EQ(AC_EvaluatePath("%KORVEL_NO_SUCH_VARIABLE_X%\\a"), "%KORVEL_NO_SUCH_VARIABLE_X%\\a");
  // Long paths expand too: a long tail, a long value, a result of many values.
  const std::string tail(400, 'a');
  EXPECT_EQ(AC_EvaluatePath(tail), tail);
  EXPECT_EQ(AC_EvaluatePath("%KORVEL_MOTION_TEST_DB%\\" + tail), "/data/db/" + tail);
  // The value is 251 characters long. Twenty references, each followed by a separator, expand to
  // 20 * 252 = 5040 characters from an input of about 520, so the result's length cannot be judged
  // from the input's.
  const std::string root = "/" + std::string(250, 'r');
  korvel_test::ScopedEnv longRoot("KORVEL_MOTION_TEST_ROOT", root);
  std::string many, expanded;
  for (int i = 0; i < 20; ++i) {
    many += "%KORVEL_MOTION_TEST_ROOT%\\";
    expanded += root + "/";
  }
  EXPECT_EQ(AC_EvaluatePath(many + "x.csv"), expanded + "x.csv");
  EXPECT_EQ(AC_PathSeparator(), "/");
}

}  // namespace KORVEL_UNITY_ID
