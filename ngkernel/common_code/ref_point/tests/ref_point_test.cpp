// The reference-point exception and the persistent form of the reference
// point base.
#include <gtest/gtest.h>

#include <string>

#include "ngkernel/common_code/ref_point/ref_point_exception.h"
#include "testsupport/kernel_installation.h"

namespace {

TEST(RefPointException, NumbersAndTextsOfTheInstallation) {
  korvel_test::KernelInstallation installation;
  for (int code : {2, 3}) {
    RefPointException e("f", 1, code, "info");
    EXPECT_EQ(e.getErrorNum(), 70000 + code);
    EXPECT_EQ(e.getAddInfo(), "info");
    const std::string text = e.what();
    EXPECT_EQ(text.find("NO ERROR MESSAGE"), std::string::npos) << code << ": " << text;
    EXPECT_FALSE(text.empty());
  }
}

}  // namespace
