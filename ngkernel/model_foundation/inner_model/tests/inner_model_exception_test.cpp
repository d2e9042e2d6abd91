#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"

#include <string>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "testsupport/kernel_installation.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

TEST(InnerModelExceptionTest, NumbersCarryTheOffsetAndTextsComeFromTheInstallation) {
  korvel_test::KernelInstallation installation;
  const InnerModelException::Errorcode codes[] = {
      InnerModelException::ELEMENT_NOT_FOUND,   InnerModelException::NOT_A_BODY_ELEMENT,
      InnerModelException::INVALID_OPERATION,   InnerModelException::NOT_A_TRANSLATION,
      InnerModelException::EMPTY_TRIANGLE_LIST, InnerModelException::BODY_PART_UNDETERMINED,
      InnerModelException::INVALID_AXIS};
  for (InnerModelException::Errorcode code : codes) {
    InnerModelException e("SimpleBodyPart", 17, code, "P");
    EXPECT_EQ(e.getErrorNum(), 10000 + static_cast<long>(code));
    EXPECT_EQ(e.getErrorcode(), code);
    const std::string text = e.what();
    // Every number the body model raises has a quoted text of its own.
    EXPECT_GT(text.size(), 2u) << code;
    EXPECT_EQ(text.front(), '"') << text;
    EXPECT_EQ(text.find("NO ERROR MESSAGE"), std::string::npos) << text;
  }
  try {
    throw InnerModelException("VirtualIterator", 3, InnerModelException::INVALID_OPERATION, "");
  } catch (const BaseException& e) {
    EXPECT_EQ(e.getErrorNum(), 10004);
    EXPECT_EQ(e.getFile(), "VirtualIterator");
    EXPECT_STREQ(e.what(),
                 "\"The operation cannot be carried out on the body model (empty iterator or "
                 "missing element).\"");
  }
}

TEST(KorvelExceptionTest, NumberOffsetAndText) {
  korvel_test::KernelInstallation installation;
  KorvelException e("KorvelManikin", 5, 1, "");
  EXPECT_EQ(e.getErrorNum(), 90001);
  EXPECT_STREQ(e.what(), "\"A required attribute or definition of the manikin is missing.\"");
  EXPECT_EQ(KorvelException("X", 1, 35, "PTN").getErrorNum(), 90035);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
