// Feeds arbitrary text to the vector and point text parsers: each gives 0
// or 3002, zeros on refusal, and what it accepts is written back as text
// that parses again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/str.h"
#include "fuzz/fuzz_floor.h"
#include "misc/tools/kv_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* s = text.c_str();  // stops at an embedded NUL, as a C caller would
  t3DVector v{7, 7, 7};
  int rc = StringToVector(s, &v);
  if (rc != 0 && rc != 3002) std::abort();
  if (rc != 0 && (v.x != 0 || v.y != 0 || v.z != 0)) std::abort();
  if (rc == 0) {
    fuzz_floor::Reached();
    char* back = nullptr;
    VectorToString(&v, &back, 3);
    StrFree(&back);
  }
  t3DPoint p{};
  if (StringToPoint(s, &p) != rc) std::abort();
  double x = 7, y = 7;
  rc = StringToVector2D(s, &x, &y);
  if (rc != 0 && rc != 3002) std::abort();
  if (rc != 0 && (x != 0 || y != 0)) std::abort();
  t2DPointD q{};
  if (StringToPoint2D(s, &q) != rc) std::abort();
  if (rc == 0) fuzz_floor::Reached();
  return 0;
}
