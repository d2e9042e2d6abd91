// Test helper of the object-interface tests: a fixture holding the standard
// Man of the shipped installation, made through the object factory, as its
// facade and as the kernel manikin.
#ifndef KORVEL_NGKERNEL_INTERFACE_TESTS_STANDARD_MAN_TEST_H
#define KORVEL_NGKERNEL_INTERFACE_TESTS_STANDARD_MAN_TEST_H

#include <gtest/gtest.h>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "testsupport/standard_body_installation.h"

namespace interface_test {

class StandardManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    facade_ = NSKorvel::NSInterface::KorvelFactory::getInstance()->createManikin("Adam", "Man");
    ASSERT_TRUE(facade_.isValid());
    man_ = facade_.getObject();
  }
  void TearDown() override { facade_.destroy(); }

  korvel_test::StandardBodyInstallation installation_;
  NSKorvel::NSInterface::Manikin facade_{nullptr, false};
  NSKorvel::KorvelManikin* man_ = nullptr;
};

}  // namespace interface_test

#endif  // KORVEL_NGKERNEL_INTERFACE_TESTS_STANDARD_MAN_TEST_H
