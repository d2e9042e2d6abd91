// Test helper: data sets of the 3.8 release and VORDAX data sets written by
// testsupport/legacy38/make_fixtures.py (an independent writer of the
// formats), run with an argument vector.
#ifndef KORVEL_NGKERNEL_KVS_C_EMULATION_TESTS_LEGACY_FIXTURE_H
#define KORVEL_NGKERNEL_KVS_C_EMULATION_TESTS_LEGACY_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace legacy_test {

// Writes a fixture of `kind` to `out` with the JSON options; true when the
// writer succeeded.
inline bool MakeFixture(const std::string& kind, const std::string& out,
                        const std::string& options = "{}") {
  const std::string script = korvel_test::SourceDir() + "/testsupport/legacy38/make_fixtures.py";
  return korvel_test::RunTool({"/usr/bin/python3", script, kind, out, options}) == 0;
}

}  // namespace legacy_test

#endif  // KORVEL_NGKERNEL_KVS_C_EMULATION_TESTS_LEGACY_FIXTURE_H
