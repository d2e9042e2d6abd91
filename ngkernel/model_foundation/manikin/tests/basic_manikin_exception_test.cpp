/*
 * Checks that a BasicManikinException adds 20000 to its code, keeps the additional information and
 * takes its text from the kernel installation, which therefore has to be set up first.
 */
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

#include <string>

#include <gtest/gtest.h>

#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

TEST(BasicManikinExceptionTest, NumbersCarryTheOffsetAndTextsComeFromTheInstallation) {
  korvel_test::KernelInstallation installation;
  for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 10}) {
    const BasicManikinException e("BasicManikin", 12, code, "Knee");
    EXPECT_EQ(e.getErrorNum(), 20000 + code);
    EXPECT_EQ(e.getAddInfo(), "Knee");
    const std::string text = e.what();
    EXPECT_EQ(text.front(), '"') << code << ": " << text;
    EXPECT_EQ(text.find("NO ERROR MESSAGE"), std::string::npos) << text;
  }
  try {
    throw BasicManikinException("BasicManikin", 3, BasicManikinException::NAME_NOT_FOUND, "X");
  } catch (const NSModelFoundation::BaseException& e) {
    // Caught through the base class, the number still carries the offset: NAME_NOT_FOUND is 1,
    // giving 20001.
    EXPECT_EQ(e.getErrorNum(), 20001);
    EXPECT_STREQ(e.what(), "\"A name of the manikin cannot be resolved.\"");
  }
}

}  // namespace KORVEL_UNITY_ID
