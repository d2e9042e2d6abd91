// Animation restrictions and result records, their files and the point
// names brought into the active manikin's naming.
#include "misc/motion/anim_restrictions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "misc/tools/kv_utils.h"
#include "misc/tools/write_beside.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Limit for the restrictions of a file and for each of the four arrays in a result record: 20000
// passes, 20001 ends the reading with 38.
constexpr long kMaxEntries = 20000;
// Lies outside the ranges accepted for chosen modes (-1 to 1 and -1 to 4), so it cannot be taken
// for one of them.
constexpr long kNotSet = -2;

template <typename T>
T* AllocArray(long count) {
  return static_cast<T*>(
      MemAlloc0F2(static_cast<std::size_t>(count) * sizeof(T), __FILE__, __LINE__));
}

template <typename T>
void FreeBlock(T** p) {
  MemFreeF2(reinterpret_cast<void**>(p), __FILE__, __LINE__);
}

void FreeName(char** s) { StrFreeF2(s, __FILE__, __LINE__); }

// A copy of s (null stays null); false when memory fails.
bool CopyName(char** to, const char* s) {
  *to = nullptr;
  if (!s) return true;
  *to = StrNewF2(s, __FILE__, __LINE__);
  return *to != nullptr;
}

// ---- Writing ----

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats in two passes: the first only measures, the second writes into the grown string. The
// first pass uses up args, hence the copy for the second. For "%ld " with 42, n is 3; the string
// grows by 4 to hold the terminator and is then cut back by 1.
void Append(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(&out[at], static_cast<std::size_t>(n) + 1, format, again);
    out.resize(at + static_cast<std::size_t>(n));
  }
  va_end(again);
}

// A name that the word-based reader gets back whole.
bool Writable(const char* name) {
  // An empty name would leave no word in the file, and "left hand" would come back as two; either
  // way the words after it would be taken for the wrong fields.
  if (!name || !*name) return false;
  for (const char* c = name; *c; ++c)
    if (std::isspace(static_cast<unsigned char>(*c))) return false;
  return true;
}

// ---- Reading ----

// A cursor over the whole file: words separated by white space, lines and
// raw bytes.
class Input {
 public:
  explicit Input(std::string text) : s_(std::move(text)) {}

  void SkipSpace() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
  }
  bool Word(std::string& w) {
    SkipSpace();
    const std::size_t start = p_;
    while (p_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
    w.assign(s_, start, p_ - start);
    return p_ > start;
  }
  // A word that does not parse is consumed all the same. Since the cursor cannot go back,
  // ReadRestriction splits a line into words before it tries two layouts.
  bool Long(long& v) {
    std::string w;
    return Word(w) && ParseLong(w, v);
  }
  bool Double(double& v) {
    std::string w;
    return Word(w) && ParseDouble(w, v);
  }
  // The next line (after white space), without its line end, up to 1000
  // characters.
  bool Line(std::string& line) {
    SkipSpace();
    if (p_ >= s_.size()) return false;
    std::size_t end = s_.find('\n', p_);
    if (end == std::string::npos) end = s_.size();
    line.assign(s_, p_, std::min<std::size_t>(end - p_, 1000));
    // The cursor stops on the line end, not behind it; the next read that skips white space passes
    // over it. The part of a long line beyond 1000 characters is dropped, not returned as another
    // line.
    p_ = end;
    return true;
  }
  // The blank that follows a word, and the line end that ends a text line
  // before binary data: exactly one, so that data bytes that look like
  // white space are not lost.
  bool Char(char c) {
    if (p_ >= s_.size() || s_[p_] != c) return false;
    ++p_;
    return true;
  }
  bool LineEnd() {
    // The carriage return is optional, so text lines ending in CR LF or in LF alone both work.
    Char('\r');
    return Char('\n');
  }
  bool Bytes(void* out, std::size_t n) {
    if (s_.size() - p_ < n) return false;
    if (n) std::memcpy(out, s_.data() + p_, n);
    p_ += n;
    return true;
  }
  bool Word32(int32_t& v) {
    unsigned char b[4];
    if (!Bytes(b, 4)) return false;
    // Puts the lowest byte first whatever the byte order of the machine: 01 02 00 00 gives 513.
    // The bytes are unsigned, so values from 0x80 up do not extend their sign into the higher
    // bits.
    v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                             static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  bool Word64(uint64_t& v) {
    unsigned char b[8];
    if (!Bytes(b, 8)) return false;
    v = 0;
    // Starts with the last byte, which is the highest, and shifts it up as the lower ones follow.
    for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
    return true;
  }
  bool Real64(double& v) {
    uint64_t bits = 0;
    if (!Word64(bits)) return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
  }
  bool Real32(float& v) {
    int32_t bits = 0;
    if (!Word32(bits)) return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
  }

  static bool ParseLong(const std::string& w, long& v) {
    if (w.empty()) return false;
    char* end = nullptr;
    // strtol reports overflow only through errno and does not clear it on success, so an old error
    // would make a good number fail.
    errno = 0;
    v = std::strtol(w.c_str(), &end, 10);
    // The whole word must be used up: "12" passes, "12x" does not.
    return errno == 0 && *end == '\0';
  }
  static bool ParseDouble(const std::string& w, double& v) {
    if (w.empty()) return false;
    char* end = nullptr;
    v = std::strtod(w.c_str(), &end);
    // Only leftover characters are refused. A number too large for a double is accepted as strtod
    // returns it, 1e999 as infinity.
    return *end == '\0';
  }

 private:
  std::string s_;
  // Never greater than s_.size(). Bytes depends on this: its unsigned subtraction would otherwise
  // wrap and make any length seem available.
  std::size_t p_ = 0;
};

// kV10 restrictions carry no modes or value. kV10 and kV11 files hold binary result records, kV12
// files hold them as text.
enum Version { kV10, kV11, kV12 };

// A restriction of the file; 0 or 35.
long ReadRestriction(Input& in, Version version, tAnimRestriction& r, long& oldFormat) {
  std::string point, trajectory;
  long state = 0;
  if (!in.Word(point)) return 35;
  if (version == kV10) {
    if (!in.Word(trajectory) || !in.Long(state)) return 35;
    r.positionMode = kNotSet;
    r.orientationMode = kNotSet;
    r.value = 0.0;
    oldFormat = 1;
  } else {
    std::string line;
    if (!in.Line(line)) return 35;
    std::vector<std::string> words;
    // A second cursor confined to this line keeps a short line from borrowing words from the next
    // one, where the state stands.
    Input fields(line);
    for (std::string w; fields.Word(w);) words.push_back(w);
    long position = 0, orientation = 0;
    double value = 0.0;
    // The layout with four words is tried first: "T 1 2 3" means position 1, value 2, orientation
    // 3. In the other order it would match the layout with three words and give orientation 2.
    if (words.size() >= 4 && Input::ParseLong(words[1], position) &&
        Input::ParseDouble(words[2], value) && Input::ParseLong(words[3], orientation)) {
    } else if (words.size() >= 3 && Input::ParseLong(words[1], position) &&
               Input::ParseLong(words[2], orientation)) {
      // The failed attempt above may already have stored a value: "T 1 2 x" sets it to 2 before x
      // is refused.
      value = 0.0;
    } else {
      return 35;
    }
    // "Not set" (-2) is what the writer writes for a restriction whose
    // modes were never chosen: it must read again.
    if ((position < -1 || position > 1) && position != kNotSet) return 35;
    if ((orientation < -1 || orientation > 4) && orientation != kNotSet) return 35;
    trajectory = words[0];
    r.positionMode = position;
    r.orientationMode = orientation;
    r.value = value;
    if (!in.Long(state)) return 35;
  }
  if (state < RESTR_ACTIVE || state > 20445) return 35;
  // A word taken from the file may contain a zero byte. The copies below are made through c_str()
  // and would end there, giving a shortened name.
  if (point.find('\0') != std::string::npos || trajectory.find('\0') != std::string::npos)
    return 35;
  // Two states remain in memory: an accepted number other than RESTR_INACTIVE becomes
  // RESTR_ACTIVE.
  r.state = state == RESTR_INACTIVE ? RESTR_INACTIVE : RESTR_ACTIVE;
  // Running out of memory gives 6. A point name already copied stays in r and is released by the
  // caller together with its list.
  if (!CopyName(&r.pointName, point.c_str()) || !CopyName(&r.trajectoryName, trajectory.c_str()))
    return 6;
  return 0;
}

// Allocates and fills one array, with read storing a single element. A count of 0 leaves the
// pointer as it was; after a failed element the array stays in the record, to be released with it.
template <typename T, typename Read>
long ReadArray(long count, T** array, Read read) {
  if (count == 0) return 0;
  *array = AllocArray<T>(count);
  if (!*array) return 6;
  for (long i = 0; i < count; ++i)
    if (!read((*array)[i])) return 35;
  return 0;
}

// The counts of a result record; 0, 35 or 38.
long CheckCount(long count) {
  if (count < 0) return 35;
  return count > kMaxEntries ? 38 : 0;
}

long ReadTextResult(Input& in, tAnimResSet& set) {
  tDataRecord& d = set.data;
  long counts[4] = {};
  if (!in.Double(set.time)) return 35;
  for (long& c : counts)
    if (!in.Long(c)) return 35;
  for (long c : counts)
    if (const long rc = CheckCount(c)) return rc;
  // CheckCount has limited the numbers to 0 through 20000, so the casts to int lose nothing.
  // Capacity equals count because the arrays are allocated at exactly that size.
  d.intCapacity = d.intCount = static_cast<int>(counts[0]);
  d.floatCapacity = d.floatCount = static_cast<int>(counts[1]);
  d.doubleCapacity = d.doubleCount = static_cast<int>(counts[2]);
  d.wordCapacity = d.wordCount = static_cast<int>(counts[3]);
  long rc = ReadArray(counts[0], &d.ints, [&](int32_t& v) {
    long l = 0;
    // long may be wider than 32 bits, so a number such as 3000000000 has to be refused here
    // instead of changing in the cast.
    if (!in.Long(l) || l < INT32_MIN || l > INT32_MAX) return false;
    v = static_cast<int32_t>(l);
    return true;
  });
  if (!rc)
    rc = ReadArray(counts[1], &d.floats, [&](float& v) {
      double x = 0;
      if (!in.Double(x)) return false;
      v = static_cast<float>(x);
      return true;
    });
  if (!rc) rc = ReadArray(counts[2], &d.doubles, [&](double& v) { return in.Double(v); });
  // The tag is present only when there are words, just as AnimSim_WriteFile writes it; reading it
  // for an empty array would swallow the time of the next record.
  if (!rc && counts[3] > 0) {
    long tag = 0;
    if (!in.Long(tag) || !in.Char(' ')) return 35;
    d.tailBytes = tag;
    // The bytes are taken over in the memory order of the machine, matching the raw append in the
    // writer, unlike the binary records with their fixed order.
    rc = ReadArray(counts[3], &d.words, [&](double& v) { return in.Bytes(&v, sizeof v); });
  }
  return rc;
}

long ReadBinaryResult(Input& in, tAnimResSet& set) {
  tDataRecord& d = set.data;
  // Eight bytes of time and these 13 words make 60 bytes. A record with 2 ints and 1 double then
  // goes on for 2 * 4 + 8 = 16 bytes.
  int32_t header[13];
  if (!in.Real64(set.time)) return 35;
  for (int32_t& w : header)
    if (!in.Word32(w)) return 35;
  // Capacity, count and a pointer word for each of the four arrays, then
  // the tag.
  const long counts[4] = {header[1], header[4], header[7], header[10]};
  for (long c : counts)
    if (const long rc = CheckCount(c)) return rc;
  // The capacities stored in the file are ignored: the arrays made below have room for exactly the
  // counted elements. The pointer words are skipped too, as they mean nothing in this process.
  d.intCapacity = d.intCount = header[1];
  d.floatCapacity = d.floatCount = header[4];
  d.doubleCapacity = d.doubleCount = header[7];
  d.wordCapacity = d.wordCount = header[10];
  d.tailBytes = header[12];
  long rc = ReadArray(counts[0], &d.ints, [&](int32_t& v) { return in.Word32(v); });
  if (!rc) rc = ReadArray(counts[1], &d.floats, [&](float& v) { return in.Real32(v); });
  if (!rc) rc = ReadArray(counts[2], &d.doubles, [&](double& v) { return in.Real64(v); });
  if (!rc)
    rc = ReadArray(counts[3], &d.words, [&](double& v) {
      uint64_t bits = 0;
      if (!in.Word64(bits)) return false;
      std::memcpy(&v, &bits, sizeof v);
      return true;
    });
  return rc;
}

void DestroyChain(tAnimResSet* first) {
  while (first) {
    // The link has to be read before the block that holds it is released.
    tAnimResSet* next = first->next;
    DestroyDataRecordCont(&first->data);
    FreeBlock(&first);
    first = next;
  }
}

}  // namespace

extern "C" {

// Overwrites the name pointers without freeing them, so it is meant for fresh memory; on a filled
// record the names would be lost.
long Init_tAnimRestriction_Cont(tAnimRestriction* r) {
  if (!r) return 3;
  r->pointName = nullptr;
  r->trajectoryName = nullptr;
  r->state = RESTR_INACTIVE;
  r->positionMode = kNotSet;
  r->value = 0.0;
  r->orientationMode = kNotSet;
  return 0;
}

long Destroy_tAnimRestriction_Cont(tAnimRestriction* r) {
  if (!r) return 3;
  FreeName(&r->pointName);
  FreeName(&r->trajectoryName);
  return 0;
}

long Copy_tAnimRestriction_Cont(tAnimRestriction* dst, const tAnimRestriction* src) {
  if (!dst || !src) return 3;
  if (dst == src) return 0;
  // dst must already be initialised, because its names are freed here. They are gone even when the
  // copy fails with 8, while the other fields of dst then keep their values.
  Destroy_tAnimRestriction_Cont(dst);
  char* point = nullptr;
  char* trajectory = nullptr;
  if (!CopyName(&point, src->pointName) || !CopyName(&trajectory, src->trajectoryName)) {
    // Only point can hold a copy here: the test stops at the first failure, and a failed CopyName
    // leaves null behind.
    FreeName(&point);
    return 8;
  }
  *dst = *src;
  // The structure copy has just put the pointers of src into dst. Without these two lines both
  // records would own, and later free, the same names.
  dst->pointName = point;
  dst->trajectoryName = trajectory;
  return 0;
}

tAnimRestrictList* Create_tAnimRestrictList(void) { return AllocArray<tAnimRestrictList>(1); }

long Init_tAnimRestrictList_Cont(tAnimRestrictList* list) {
  if (!list) return 3;
  list->count = 0;
  list->restrictions = nullptr;
  return 0;
}

long Destroy_tAnimRestrictList_Cont(tAnimRestrictList* list) {
  if (!list) return 3;
  for (long i = 0; i < list->count && list->restrictions; ++i)
    Destroy_tAnimRestriction_Cont(&list->restrictions[i]);
  FreeBlock(&list->restrictions);
  list->count = 0;
  return 0;
}

long Destroy_tAnimRestrictList(tAnimRestrictList* list) {
  if (!list) return 3;
  Destroy_tAnimRestrictList_Cont(list);
  // Clears only the local parameter; the caller's own pointer still holds the old address and must
  // not be used again.
  FreeBlock(&list);
  return 0;
}

// Builds a new block with copies of the other list behind the own records and swaps it in at the
// end, so a failure with 8 leaves the list unchanged. A list may be appended to itself: 2 records
// become 4, since the old block is read to the end before it is released.
long Append_tAnimRestrictList_Cont(tAnimRestrictList* list, const tAnimRestrictList* other) {
  if (!list || !other) return 3;
  if (other->count <= 0) return 0;
  const long total = list->count + other->count;
  tAnimRestriction* joined = AllocArray<tAnimRestriction>(total);
  if (!joined) return 8;
  for (long i = 0; i < other->count; ++i) {
    // The copy first frees the names in its target, so the new block must come zeroed from the
    // allocator.
    if (Copy_tAnimRestriction_Cont(&joined[list->count + i], &other->restrictions[i]) != 0) {
      for (long k = 0; k < i; ++k) Destroy_tAnimRestriction_Cont(&joined[list->count + k]);
      FreeBlock(&joined);
      return 8;
    }
  }
  // The list's own records move over as they are (their names with them).
  if (list->count > 0) std::memcpy(joined, list->restrictions, list->count * sizeof *joined);
  // Only the block is released, not the names in it, which now belong to the joined block.
  FreeBlock(&list->restrictions);
  list->restrictions = joined;
  list->count = total;
  return 0;
}

long Copy_tAnimRestrictList_Cont(tAnimRestrictList* list, const tAnimRestrictList* other) {
  if (!list || !other) return 3;
  if (list == other) return 0;
  Destroy_tAnimRestrictList_Cont(list);
  // The old contents are already gone, so a failure here leaves an empty list.
  return Append_tAnimRestrictList_Cont(list, other);
}

tAnimResSet* Create_tAnimResSet(void) { return AllocArray<tAnimResSet>(1); }

long Init_tAnimResSet_Cont(tAnimResSet* set) {
  if (!set) return 3;
  set->next = nullptr;
  set->time = 0.0;
  InitDataRecordCont(&set->data);
  return 0;
}

long DestroyComplete_tAnimResSet(tAnimResSet** chain) {
  if (!chain) return 3;
  DestroyChain(*chain);
  *chain = nullptr;
  return 0;
}

long Append_tAnimResSet(tAnimResSet** chain, tAnimResSet** other) {
  if (!chain || !other) return 3;
  // Walking along the links rather than the records lets an empty chain work without a special
  // case: end then is the caller's own pointer. The records change owner and are not copied.
  tAnimResSet** end = chain;
  while (*end) end = &(*end)->next;
  *end = *other;
  *other = nullptr;
  return 0;
}

long AnimSim_WriteFile(const char* path, const tAnimRestrictList* list, const tAnimResSet* first,
                       long numResults) {
  // numResults serves only this test: a positive number without any record is refused.
  if (!path || !*path || !list || (numResults > 0 && !first)) return 34;
  if (list->count > 0 && !list->restrictions) return 34;
  long chained = 0;
  for (const tAnimResSet* s = first; s; s = s->next) ++chained;
  // The text is built completely in memory, so a name or array refused below returns 34 before the
  // file is touched.
  std::string out;
  // The header counts the records that follow, so that the reader finds
  // them all whatever count the caller gave.
  Append(out, "%s\n%ld\n%ld\n", "ANIMRES_V1.2", list->count > 0 ? list->count : 0L, chained);
  for (long i = 0; i < list->count; ++i) {
    const tAnimRestriction& r = list->restrictions[i];
    if (!Writable(r.pointName) || !Writable(r.trajectoryName)) return 34;
    Append(out, "%s\n%s %ld %lf %ld\n%ld\n", r.pointName, r.trajectoryName, r.positionMode, r.value,
           r.orientationMode, r.state);
  }
  for (const tAnimResSet* s = first; s; s = s->next) {
    const tDataRecord& d = s->data;
    // A negative count is written as 0. The checks, the record line and the loops all use these
    // adjusted numbers and therefore agree.
    const int ints = std::max(d.intCount, 0), floats = std::max(d.floatCount, 0),
              doubles = std::max(d.doubleCount, 0), words = std::max(d.wordCount, 0);
    if ((ints && !d.ints) || (floats && !d.floats) || (doubles && !d.doubles) ||
        (words && !d.words))
      return 34;
    // Times keep six decimals: 0.1234567 comes back as 0.123457.
    Append(out, "%f %d %d %d %d\n", s->time, ints, floats, doubles, words);
    if (ints) {
      for (int k = 0; k < ints; ++k) Append(out, "%ld ", static_cast<long>(d.ints[k]));
      out += '\n';
    }
    if (floats) {
      // The blank at the end separates the numbers. Floats are written with 8 significant digits
      // and the doubles below with 14, so the last bits may differ after reading.
      for (int k = 0; k < floats; ++k) Append(out, "%15.7e ", static_cast<double>(d.floats[k]));
      out += '\n';
    }
    if (doubles) {
      for (int k = 0; k < doubles; ++k) Append(out, "%21.13e ", d.doubles[k]);
      out += '\n';
    }
    if (words) {
      Append(out, "%ld ", d.tailBytes);
      out.append(reinterpret_cast<const char*>(d.words), words * sizeof(double));
      out += '\n';
    }
  }
  return NSKorvelMisc::WriteFileBeside(path, out) ? 0 : 34;
}

long AnimSim_ReadFile(const char* path, tAnimRestrictList* list, tAnimResSet** chain,
                      long* numResults, long* oldFormat) {
  if (!path || !list || !chain || !numResults || !oldFormat) return 5;
  // Results are stored only into an empty chain; replacing one here would lose its records. The
  // restriction list, in contrast, may be filled and is replaced.
  if (*chain) return 2;
  *numResults = 0;
  *oldFormat = 0;
  // Binary mode keeps the bytes as they are; a translation of line ends would shift or alter the
  // raw data.
  std::ifstream file(path, std::ios::binary);
  if (!file) return 35;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return 35;
  Input in(std::move(text));

  std::string version;
  long count = 0, results = 0;
  if (!in.Word(version) || !in.Long(count) || !in.Long(results)) return 35;
  Version v;
  // Compares up to 100 characters of the word with the complete text, so ANIMRES_V1.20 does not
  // pass for ANIMRES_V1.2.
  if (version.compare(0, 100, "ANIMRES_V1.2") == 0)
    v = kV12;
  else if (version.compare(0, 100, "ANIMRES_V1.1") == 0)
    v = kV11;
  else if (version.compare(0, 100, "ANIMRES_V1.0") == 0)
    v = kV10;
  else
    return 36;
  // A negative count passes and is treated as no restrictions, whereas a negative number of
  // results is an error.
  if (count > kMaxEntries) return 38;
  if (results < 0) return 35;

  // Everything is read into records of this call first: a failure leaves
  // the caller's list and chain as they were.
  long old = 0;
  tAnimRestrictList read{0, nullptr};
  long rc = 0;
  if (count > 0) {
    read.restrictions = AllocArray<tAnimRestriction>(count);
    if (!read.restrictions) return 6;
    // The count also goes up after a restriction that failed, so the cleanup below reaches its
    // names. Initialising each record first gives that cleanup null pointers for names not yet
    // read.
    for (; read.count < count && rc == 0; ++read.count) {
      Init_tAnimRestriction_Cont(&read.restrictions[read.count]);
      rc = ReadRestriction(in, v, read.restrictions[read.count], old);
    }
  }
  // The binary records start right after the line end of the last text
  // line.
  if (rc == 0 && v != kV12 && results > 0 && !in.LineEnd()) rc = 35;
  tAnimResSet* first = nullptr;
  tAnimResSet** end = &first;
  for (long i = 0; i < results && rc == 0; ++i) {
    tAnimResSet* set = Create_tAnimResSet();
    if (!set) {
      rc = 6;
      break;
    }
    Init_tAnimResSet_Cont(set);
    *end = set;
    // The record joins the chain before its data is read, so DestroyChain also releases one that
    // is only partly filled.
    end = &set->next;
    rc = v == kV12 ? ReadTextResult(in, *set) : ReadBinaryResult(in, *set);
  }
  if (rc != 0) {
    DestroyChain(first);
    Destroy_tAnimRestrictList_Cont(&read);
    return rc;
  }
  if (count > 0) {
    // The structure assignment hands the records over to the list, which is why read is not
    // destroyed on success. A file without restrictions leaves the caller's list as it was.
    Destroy_tAnimRestrictList_Cont(list);
    *list = read;
  }
  *chain = first;
  *numResults = results;
  *oldFormat = old;
  return 0;
}

// Returns copies of both names, which the caller must free. On 37 or 1 both outputs are null.
long AnimSim_GenBothNames(long manikin, const char* name, char** genericName,
                          char** individualName) {
  if (!name || !*name || !genericName || !individualName) return 5;
  *genericName = nullptr;
  *individualName = nullptr;
  long kind = 0;
  char* other = nullptr;
  const int rc = GenOrIndName(manikin, name, MPM_BODYPOINT, &kind, &other);
  if (rc != 0 && rc != 1) {
    FreeName(&other);
    return 37;
  }
  char* same = StrNewF2(name, __FILE__, __LINE__);
  // A missing counterpart becomes an empty text instead of null, so callers have to test the first
  // character as well.
  if (!other) other = StrNewF2("", __FILE__, __LINE__);
  if (kind == OF_GENERIC) {
    *genericName = same;
    *individualName = other;
  } else if (kind == OF_INDIVIDUAL || kind == OF_INDIVIDUAL_PREFERED) {
    *genericName = other;
    *individualName = same;
  } else {
    FreeName(&same);
    FreeName(&other);
    return 1;
  }
  return 0;
}

long AnimSim_AdoptAnimRestrictions(tAnimRestrictList* list) {
  if (!list) return 5;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 9;
  for (long i = 0; i < list->count; ++i) {
    tAnimRestriction& r = list->restrictions[i];
    char* generic = nullptr;
    char* individual = nullptr;
    // A point without a usable pair of names keeps the name it has, and the function still returns
    // 0. Both pointers are null in this case, so nothing needs freeing.
    if (AnimSim_GenBothNames(manikin, r.pointName, &generic, &individual) != 0) continue;
    long id = 0;
    // Must look up the name before it is replaced below. A skin point takes the individual name if
    // there is one; other points, and skin points without one, take the generic name.
    const bool skin = KVS_MapName2Id(manikin, MPM_SKINPOINT, r.pointName, &id) == KVSERR_OK;
    char* chosen = nullptr;
    if (skin && individual && *individual)
      chosen = individual;
    else if (generic && *generic)
      chosen = generic;
    if (chosen) {
      FreeName(&r.pointName);
      r.pointName = chosen;
      // The chosen text now belongs to the restriction. Clearing the local pointer keeps the two
      // calls below from freeing it, while the name not chosen is still released.
      if (chosen == individual) individual = nullptr;
      if (chosen == generic) generic = nullptr;
    }
    FreeName(&generic);
    FreeName(&individual);
  }
  return 0;
}

}  // extern "C"
