// Helpers of the autonomous manikin's tests: token files from text, and the
// scipy/numpy peer run over a file of numbers.
#ifndef KORVEL_MISC_TESTS_AUTONOM_TEST_SUPPORT_H
#define KORVEL_MISC_TESTS_AUTONOM_TEST_SUPPORT_H

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace autonom_test {

struct Closer {
  void operator()(FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, Closer>;

// A read-only stream over the text.
inline File Text(const std::string& text) {
  FILE* f = std::tmpfile();
  if (f == nullptr) return File();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return File(f);
}

// Runs the Python script (sys.argv[1] the input file of numbers, one
// whitespace-separated list; sys.argv[2] where to write the result numbers)
// and returns the numbers it wrote; empty when it failed.
inline std::vector<double> Python(const korvel_test::TempDir& dir, const std::string& script,
                                  const std::vector<double>& input) {
  const std::string in = dir.file("in.txt");
  const std::string out = dir.file("out.txt");
  {
    std::ofstream f(in);
    f.precision(17);
    for (double v : input) f << v << '\n';
  }
  const std::string prelude =
      "import sys\nimport numpy as np\n"
      "data = np.loadtxt(sys.argv[1], ndmin=1)\n"
      "def put(values):\n"
      "  np.savetxt(sys.argv[2], np.asarray(values, dtype=float).ravel(), fmt='%.17g')\n";
  if (korvel_test::RunTool({"/usr/bin/python3", "-c", prelude + script, in, out}) != 0) return {};
  std::ifstream f(out);
  std::vector<double> result;
  double v;
  while (f >> v) result.push_back(v);
  return result;
}

}  // namespace autonom_test

#endif  // KORVEL_MISC_TESTS_AUTONOM_TEST_SUPPORT_H
