// The task facade's life cycle: copies, assignment and destruction of
// undestroyable facades, with the warnings on the standard error stream.
#include "ngkernel/interface/task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ngkernel/interface/interface_exception.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::NSPosturePrediction::RestrSet;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Task;

class TaskTest : public ::testing::Test {
 protected:
  korvel_test::KernelInstallation installation_;
  RestrSet set_;
  RestrSet other_;
};

int CopyError(const Task& source) {
  try {
    Task copy(source);
  } catch (const InterfaceException& e) {
    EXPECT_STREQ(e.what(), "Trying to create an uncreateable object");
    return e.getErrorcode();
  }
  return 0;
}

TEST_F(TaskTest, OrdinaryFacadesCopyAndAssign) {
  Task a(&set_, false);
  Task b(a);
  EXPECT_EQ(b.getObject(), &set_);
  Task c(&other_, false);
  c = a;
  EXPECT_EQ(c.getObject(), &set_);
}

TEST_F(TaskTest, UndestroyableFacadesAreNeitherCopiedNorDestroyed) {
  auto fixed = std::make_unique<Task>(&set_, true);
  EXPECT_EQ(CopyError(*fixed), 20003);

  // Assigning from it throws; the target keeps its fields.
  Task target(&other_, false);
  EXPECT_THROW(target = *fixed, InterfaceException);
  EXPECT_EQ(target.getObject(), &other_);

  // Assigning over it warns and goes on; self-assignment does nothing.
  testing::internal::CaptureStderr();
  Task& self = *fixed;
  *fixed = self;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  *fixed = target;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Trying to destroy an undestroyable object");
  EXPECT_EQ(fixed->getObject(), &other_);

  // Destroying an undestroyable facade warns; the set stays alive.
  testing::internal::CaptureStderr();
  { std::unique_ptr<Task> doomed(new Task(&set_, true)); }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Trying to destroy an undestroyable object");
  EXPECT_EQ(set_.size(), 0u);
  testing::internal::CaptureStderr();
  fixed.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no longer undestroyable
}

}  // namespace KORVEL_UNITY_ID
