// Feeds arbitrary text to the small readers of the base library, one per
// input: the first byte selects the reader, the rest is its text.
//   0  argument vectors: ParaSplitParams, ParaCollapseParams and
//      ParaExpandArgv (patterns below a private directory)
//   1  PrcSpawnCmd's command-line splitting (nothing is started)
//   2  DbgSetDebugLevel and AnalyzeLevelSpec
//   3  TimeScan / TimeScanTV (format, a zero byte, text)
//   4  MsgReplaceParameter with parameters of every type
//   5  the text-unit readers of the numeric routines and ValidDataSetName
// Texts are passed in exact-size heap copies so that a stray read is caught.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/dbg.h"
#include "base/filelist.h"
#include "base/ftnfile.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/paratool.h"
#include "base/process.h"
#include "base/str.h"
#include "base/timefunc.h"
#include "base/validdsn.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "fuzz/fuzz_words.h"

namespace {

// Words separated by blanks (at most 40).
using fuzz_support::Words;

// Patterns stay below the private directory: no absolute names, no "..",
// no references to variables that could name other places.
bool StaysInside(const std::string& word) {
  return word.find("..") == std::string::npos && word.find('%') == std::string::npos &&
         word.find('/') != 0 && word.find('\\') != 0;
}

void ArgumentVectors(const std::string& text) {
  const std::vector<std::string> words = Words(text);
  std::vector<const char*> strings;
  strings.push_back("prog");
  for (const std::string& w : words) strings.push_back(w.c_str());
  int count = 0;
  char** vector = nullptr;
  if (ParaCopyArgVector(static_cast<int>(strings.size()), strings.data(), &count, &vector) == 0) {
    ParaSplitParams(&count, vector);
    ParaCollapseParams(&count, vector);
    ParaFreeArgVector(vector);
  }
  bool inside = true;
  for (const std::string& w : words) inside = inside && StaysInside(w);
  if (!inside) return;
  // Patterns below the private directory tree.
  std::vector<std::string> patterns = {"prog"};
  for (const std::string& w : words) patterns.push_back(fuzz_support::TempDirPath() + "/" + w);
  std::vector<char*> args;
  for (std::string& p : patterns) args.push_back(&p[0]);
  args.push_back(nullptr);
  int argc = static_cast<int>(patterns.size());
  char** argv = args.data();
  if (ParaExpandArgv(&argc, &argv) == 0 && argv != args.data()) {
    if (argv[argc] != nullptr) abort();
    for (int i = 0; i < argc; ++i) StrFreeF2(&argv[i], __FILE__, __LINE__);
    MemFreeF(&argv);
  }
}

void CommandLine(const std::string& text) {
  std::vector<std::string> argv;
  if (PrcSplitCommandLine(text.c_str(), &argv) == 0 && (argv.empty() || argv.size() > 19)) abort();
}

void DebugLevels(const std::string& text) {
  const std::vector<char> spec(text.c_str(), text.c_str() + text.size() + 1);
  DbgSetDebugLevel(spec.data());
  DbgIsLevelActive(static_cast<long>(text.size()));
  // Every level off again but 0 (always on once levels were set), so that
  // the other readers write nothing.
  DbgSetDebugLevel("-1-4999");
  if (!DbgIsLevelActive(0) || DbgIsLevelActive(1) || DbgIsLevelActive(4999)) abort();
  unsigned char bits[16] = {};
  long highest = -1;
  AnalyzeLevelSpec(spec.data(), bits, sizeof bits, &highest);
  if (highest >= static_cast<long>(sizeof bits * 8)) abort();
}

void Times(const std::string& text) {
  const std::size_t cut = text.find('\0');
  const std::string format = text.substr(0, cut);
  const std::string value = cut == std::string::npos ? "" : text.substr(cut + 1);
  TimeTV tv{};
  TimeScanTV(value.c_str(), format.c_str(), &tv);
  TimeScan(value.c_str(), format.empty() ? nullptr : format.c_str());
  char out[64];
  if (TimeScanTV(value.c_str(), nullptr, &tv) == 0) TimeStringTV(&tv, format.c_str(), out, 64);
}

void Parameters(const std::string& text) {
  for (std::size_t capacity : {text.size() + 1, text.size() + 16, std::size_t{600}}) {
    std::vector<char> buffer(capacity, '\0');
    std::memcpy(buffer.data(), text.data(), std::min(text.size(), capacity - 1));
    int size = static_cast<int>(capacity);
    char c = 'c';
    int i = -7;
    long l = 1234567890L;
    float f = 2.5f;
    double d = -1e300;
    MsgReplaceParameter(buffer.data(), &size, MSG_PAR_CHAR, 'x', MSG_PAR_STRING, "text %1%",
                        MSG_PAR_INT, 42, MSG_PAR_LONG, -9L, MSG_PAR_FLOAT, 0.5, MSG_PAR_DOUBLE,
                        1e-310, MSG_PAR_PCHAR, &c, MSG_PAR_PINT, &i, MSG_PAR_PLONG, &l,
                        MSG_PAR_PFLOAT, &f, MSG_PAR_PDOUBLE, &d, MSG_PAR_STRING, "", MSG_PAR_END);
    if (!std::memchr(buffer.data(), '\0', capacity)) abort();
  }
}

void TextUnits(const std::string& text) {
  // Blank-padded fields without a terminating zero, in exact-size copies.
  const std::vector<char> field(text.begin(), text.end());
  const char* p = field.empty() ? "" : field.data();
  const auto len = static_cast<ftnlen>(field.size());
  int l = 0;
  for (int mode : {1, -1, 0}) trtlen(p, len, &l, &mode);
  for (int dir : {1, -1}) {
    int pos = dir > 0 ? 1 : static_cast<int>(len);
    trfipo(p, len, "/", 1, &pos, &dir);
    pos = 1;
    trfipo(p, len, p, std::min<ftnlen>(len, 3), &pos, &dir);
  }
  int value = 0, ierr = 0;
  trrdi4(p, len, &value, &ierr);
  tprdsn(p, len, &ierr);
  char env[64];
  int vlen = 0;
  trgets(p, len, env, sizeof env, &vlen, &ierr);
  char result[300];
  for (int mode : {0, 1, 2}) {
    int one = 1;
    tcrfnx(&mode, p, len, &one, p, len, &one, "ext", 3, result, sizeof result, &ierr);
  }
  const std::string zero_ended(text.c_str());
  ValidDataSetName(zero_ended.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A small tree to expand patterns in.
  const std::string& dir = fuzz_support::TempDir("base-text-fuzz");
  std::filesystem::create_directories(dir + "/sub/deeper");
  for (const char* name : {"/a.txt", "/b.dat", "/sub/c.txt", "/sub/deeper/d.txt"}) {
    if (std::FILE* f = std::fopen((dir + name).c_str(), "w")) std::fclose(f);
  }
  setenv("A", "alpha", 1);
  setenv("TX_VERBOSE", "OFF", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz_floor::Reached();
  switch (data[0] % 6) {
    case 0:
      ArgumentVectors(text.substr(0, text.find('\0')));
      break;
    case 1:
      CommandLine(text.substr(0, text.find('\0')));
      break;
    case 2:
      DebugLevels(text.substr(0, text.find('\0')));
      break;
    case 3:
      Times(text);
      break;
    case 4:
      Parameters(text.substr(0, text.find('\0')));
      break;
    default:
      TextUnits(text);
      break;
  }
  return 0;
}
