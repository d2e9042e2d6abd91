// Test helpers of the anthropometric statistics: a private configuration
// directory (ANTHROKFG, with the error log FEHLER/PROGFEHL beside it),
// writers of coded distribution files, and numbers from a Python oracle.
#ifndef KORVEL_MISC_TESTS_ANTHRO_TEST_SUPPORT_H
#define KORVEL_MISC_TESTS_ANTHRO_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/codtrans.h"
#include "misc/anthro/korrel_info.h"
#include "misc/anthro/mass_info.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace anthro_test {

// "%.17g" of a value.
inline std::string Num(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

// A distribution file: the age keys, then per measure number the (mean,
// sd) pairs of every age group, coded unless `coded` is false.
struct Block {
  int number;
  std::vector<double> values;  // k x p
};
inline std::string DistributionText(const std::vector<int>& keys, int p,
                                    const std::vector<Block>& blocks, bool coded = true) {
  std::ostringstream out;
  out << "! test distribution\n" << keys.size() << "\n";
  for (int k : keys) out << k << " ";
  out << "\n! type, parameters, blocks\n0 " << p << " " << blocks.size() << "\n";
  for (const Block& b : blocks) {
    out << "! measure\n" << b.number << "\n";
    for (double v : b.values) out << Num(coded ? codtrans(v) : v) << " ";
    out << "\n";
  }
  return out.str();
}

// The numbers a Python 3 program (with numpy and scipy) prints, white-space
// separated.
inline std::vector<double> Python(const korvel_test::TempDir& dir, const std::string& program,
                                  const std::vector<std::string>& args = {}) {
  const std::string script = dir.write("oracle.py", program);
  std::vector<std::string> argv = {"/usr/bin/python3", script};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  EXPECT_EQ(korvel_test::RunToolWithOutput(argv, &out), 0) << program;
  std::istringstream in(out);
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// A private configuration directory with its error log; the statistics
// tables are freed before and after.
class AnthroDir : public ::testing::Test {
 protected:
  AnthroDir()
      : kfg_("ANTHROKFG", dir_.path()),
        fehler_("FEHLER", dir_.path()),
        progfehl_("PROGFEHL", "errors.log") {
    Free_Full_Mass_Info();
    Free_Korrel_Info();
  }
  ~AnthroDir() override {
    Free_Full_Mass_Info();
    Free_Korrel_Info();
  }
  std::string Write(const std::string& name, const std::string& text) {
    return dir_.write(name, text);
  }
  std::string Log() { return korvel_test::TempDir::read(dir_.file("errors.log")); }

  korvel_test::TempDir dir_;
  korvel_test::ScopedEnv kfg_;
  korvel_test::ScopedEnv fehler_;
  korvel_test::ScopedEnv progfehl_;
};

}  // namespace anthro_test

#endif  // KORVEL_MISC_TESTS_ANTHRO_TEST_SUPPORT_H
