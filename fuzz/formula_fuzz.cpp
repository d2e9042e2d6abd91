// Feeds arbitrary text to the formula interpreter with a small function
// table of every parameter type.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/fit.h"

#include "fuzz/fuzz_floor.h"

namespace {

int Mix(tFitValue* r, tFitValue* a, tFitValue* b, tFitValue* c, tFitValue*, tFitValue*, tFitValue*,
        tFitValue*, tFitValue*) {
  r->type = FIT_DOUBLE;
  r->value.d = a->value.i + b->value.d + static_cast<double>(std::strlen(c->value.s));
  return 0;
}
int One(tFitValue* r, tFitValue*, tFitValue*, tFitValue*, tFitValue*, tFitValue*, tFitValue*,
        tFitValue*, tFitValue*) {
  r->type = FIT_INT;
  r->value.i = 1;
  return 0;
}
int Fails(tFitValue*, tFitValue* a, tFitValue*, tFitValue*, tFitValue*, tFitValue*, tFitValue*,
          tFitValue*, tFitValue*) {
  return a->value.i;
}

const tFitFunction kTable[] = {
    {"mix", Mix, {FIT_INT, FIT_DOUBLE, FIT_STRING}},
    {"one", One, {}},
    {"fails", Fails, {FIT_INT}},
    {nullptr, nullptr, {}},
};

int g_errors = 0;
void Count(int, const char*, const char*) { ++g_errors; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // stops at a zero byte
  tFitValue v{};
  const int errors_before = g_errors;
  const int rc = FitCompute(&v, text.c_str(), kTable, Count);
  if (rc == 0) fuzz_floor::Reached();
  // Exactly one report on failure, none on success.
  if ((rc == 0) != (g_errors == errors_before)) __builtin_trap();
  return 0;
}
