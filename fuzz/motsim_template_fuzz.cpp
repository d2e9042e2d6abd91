// Arbitrary bytes as a solver input template and its values through the
// template fill: the first line gives text keys and values ("key=value"
// pairs separated by tabs), the rest is the template.  The fill ends (a
// value holding its key or an empty key does not make it run on), keeps
// the template's line count, and the file form writes what the text form
// gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/autonomy/motsiminterface.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

namespace {

std::size_t Lines(const std::string& text) {
  std::size_t n = 0, start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    ++n;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t eol = bytes.find('\n');
  const std::string head = bytes.substr(0, eol);
  const std::string body = eol == std::string::npos ? std::string() : bytes.substr(eol + 1);
  MotSimTemplate t;
  // Whether a text key (any text, not only a bracketed one) occurs in the
  // template: only then may the fill make it longer without a '['.
  bool key_in_body = false;
  std::size_t start = 0;
  while (start <= head.size()) {
    std::size_t end = head.find('\t', start);
    if (end == std::string::npos) end = head.size();
    const std::string pair = head.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    if (eq != std::string::npos) {
      const std::string key = pair.substr(0, eq);
      t.text(key) = pair.substr(eq + 1);
      if (key.empty() || body.find(key) != std::string::npos) key_in_body = true;
    }
    start = end + 1;
  }
  t.number("[N]") = static_cast<double>(size) / 7.0;
  t.point("[P]") = {1, 2.5, 0.25};
  t.vector("[V]") = {-0.0, 1e300, -1e-300};
  const std::string filled = t.fillText(body);
  if (Lines(filled) != Lines(body)) std::abort();
  if (!filled.empty() && filled.back() != '\n') std::abort();
  if (body.find('[') == std::string::npos && !key_in_body && filled.size() > body.size() + 1)
    std::abort();
  if (filled != body) fuzz_floor::Reached();

  static const std::string dir = fuzz_support::TempDir("motsim-template");
  const std::string in = dir + "/template.xml", out = dir + "/input.xml";
  std::FILE* f = std::fopen(in.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(body.data(), 1, body.size(), f);
  std::fclose(f);
  if (!t.fill(in, out)) std::abort();
  std::ifstream written(out, std::ios::binary);
  std::stringstream s;
  s << written.rdbuf();
  if (s.str() != filled) std::abort();
  if (t.fill(dir + "/missing.xml", out)) std::abort();
  return 0;
}
