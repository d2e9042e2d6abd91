// The main of every test program.  One program start runs the cases of a
// whole test suite; the runner marks such a run skipped only when each of
// its cases was skipped and none failed, by the exit status 77 (a skipped
// case beside passing ones leaves the run passed, beside a failing one
// failed).
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  if (status == 0 && unit.test_to_run_count() > 0 &&
      unit.skipped_test_count() == unit.test_to_run_count())
    return 77;
  return status;
}
