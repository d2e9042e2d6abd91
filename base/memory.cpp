/*
 * Allocates, resizes and frees memory, either straight through the C heap or, in tracking mode,
 * with a header before and a guard byte behind each block. DecideMode picks the path once from the
 * settings file, and the state g holds that choice, the settings, the counters and the lists of
 * live and freed blocks. Tracked calls look a pointer up in the live list by way of Search, which
 * also tests the guards of the blocks it passes, and then relink the block and adjust the
 * counters. Outcomes travel through the process-wide result code, so the order in which it is set
 * matters throughout.
 */
#include "base/memory.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/dbg.h"
#include "base/env.h"
#include "base/process.h"
#include "base/profile.h"
#include "base/str.h"

namespace {

// The upper bound also guarantees that a size fits the header's 32-bit field and that adding
// kOverhead cannot overflow.
bool BadSize(std::size_t size) { return size == 0 || size > kMemMaxSize; }

// ---- Tracking mode: state ----

enum class Mode { kUndecided, kOff, kOn };
// kAlways returns blocks to the heap and also passes on pointers it does not know; kOnlyOwn frees
// just the blocks found in the live list; kNever moves freed blocks to g.freed and keeps their
// memory.
enum class Policy { kAlways, kOnlyOwn, kNever };

// Header in front of every user block in tracking mode.  Its size keeps user
// blocks aligned to 16 bytes; the guard word lies right before the user area
// and a guard byte 'T' right behind it.
struct alignas(16) BlockHeader {
  BlockHeader* next;  // live or freed list
  const char* file;   // caller's file name (static lifetime, not copied)
  std::uint32_t size;
  std::uint16_t line;
  // With 8-byte pointers the fields add up to 8+8+4+2+8+2 = 32 bytes, which puts the guard in the
  // last two bytes before the user area.
  std::uint8_t reserved[sizeof(void*) == 8 ? 8 : 12];
  std::uint16_t guard;
};
static_assert(sizeof(BlockHeader) % 16 == 0, "user blocks must stay aligned to 16 bytes");

constexpr std::uint16_t kGuardWord = 0x1234;
constexpr unsigned char kGuardByte = 'T';
// Internal bytes per block: header and guard byte.
constexpr std::size_t kOverhead = sizeof(BlockHeader) + 1;

// Both bounds are inclusive. The default 0-0 holds only size 0, which the allocators refuse, so it
// switches the report or dump off.
struct Range {
  unsigned long low = 0;
  unsigned long high = 0;
  bool Holds(std::size_t size) const { return low <= size && size <= high; }
};

struct Tracking {
  Mode mode = Mode::kUndecided;
  Policy policy = Policy::kAlways;
  bool fill = false;
  unsigned char fill_byte = 0xFF;
  std::int32_t check_interval = 0;
  BlockHeader* live = nullptr;
  BlockHeader* freed = nullptr;
  // Counts attempts, including failed ones and resizes, and sets the rhythm of the whole-list
  // tests in Search.
  std::uint32_t allocations = 0;
  // Sum of the user sizes in the live list, without headers and guard bytes. Link adds to it, but
  // Unlink does not subtract, so callers do that themselves.
  std::size_t current_bytes = 0;
  std::size_t peak_bytes = 0;
  Range trace_report, trace_dump;
  long trace_dump_size = 32, trace_level = 32;
  Range stat_report, stat_dump;
  long stat_dump_size = 32, stat_level = 32;
};
Tracking g;

void* UserArea(BlockHeader* h) { return reinterpret_cast<char*>(h) + sizeof(BlockHeader); }
BlockHeader* HeaderOf(void* user) {
  return reinterpret_cast<BlockHeader*>(static_cast<char*>(user) - sizeof(BlockHeader));
}
unsigned char* GuardByte(BlockHeader* h) {
  return static_cast<unsigned char*>(UserArea(h)) + h->size;
}
bool Damaged(BlockHeader* h) { return *GuardByte(h) != kGuardByte || h->guard != kGuardWord; }

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// "(line,file)" with the part of the file name behind its last separator;
// two buffers used in turn so that both locations of one message are valid.
const char* Location(const char* file, int line) {
  static char buffers[2][48];
  static int next = 0;
  char* out = buffers[next];
  next ^= 1;
  const char* name = "unknown.file";
  if (file) {
    name = file;
    for (const char* p = file; *p; ++p) {
      if (*p == '\\' || *p == '/') name = p + 1;
    }
  }
  // The longest text is 44 characters (an 11-character number, 30 of the name, 3 of punctuation),
  // which fits the 48-byte buffer.
  std::snprintf(out, sizeof buffers[0], "(%4d,%.30s)", line, name);
  return out;
}

void FillHeader(BlockHeader* h, std::size_t size, const char* file, int line) {
  h->next = nullptr;
  h->file = file;
  // The size must be stored before the guard byte is written, because GuardByte finds its place
  // from this field.
  h->size = static_cast<std::uint32_t>(size);
  h->line = static_cast<std::uint16_t>(line);
  std::memset(h->reserved, 0, sizeof h->reserved);
  h->guard = kGuardWord;
  *GuardByte(h) = kGuardByte;
}

// New blocks go to the front, so the most recent ones are found soonest. The size must already be
// in the header.
void Link(BlockHeader* h) {
  h->next = g.live;
  g.live = h;
  g.current_bytes += h->size;
  g.peak_bytes = std::max(g.peak_bytes, g.current_bytes);
}

void ReportDamage(BlockHeader* h, const char* location) {
  void* user = UserArea(h);
  DbgPrintMessage(0, "MemTest failed for %08" PRIXPTR " (size %u)\nAlloc in %s (Called in %s)",
                  Address(user), h->size, Location(h->file, h->line), location);
  if (g.trace_dump.Holds(h->size)) {
    long n = std::min<long>(static_cast<long>(h->size), g.trace_dump_size);
    DbgPrintMemory(g.trace_level, user, n, "%s", "");
  }
}

// Searches the live list for `target`.  With a check interval N, every block
// passed before the target is tested; when the allocation count is a multiple
// of N the whole list is tested.  *prev receives the predecessor of the
// target; *whole tells whether the whole list was tested.
BlockHeader* Search(BlockHeader* target, BlockHeader** prev, bool* whole, const char* location) {
  // With an interval of 100, the whole list is tested while the count stands at 0, 100, 200 and so
  // on; an interval of 0 turns testing off.
  const bool check = g.check_interval != 0;
  *whole = check && g.allocations % static_cast<std::uint32_t>(g.check_interval) == 0;
  *prev = nullptr;
  BlockHeader* found = nullptr;
  BlockHeader* before = nullptr;
  for (BlockHeader* h = g.live; h; before = h, h = h->next) {
    // The target is only compared, never read through, so a foreign or already freed pointer can
    // be looked up as well.
    if (!found && h == target) {
      found = h;
      *prev = before;
      // Stopping here leaves the target itself untested. That is why callers test it themselves
      // and report damage only when *whole is false.
      if (!*whole) break;
    }
    if (check && Damaged(h) && (*whole || !found)) ReportDamage(h, location);
  }
  return found;
}

// prev must come from a Search with no change to the list in between; null means that h is the
// head.
void Unlink(BlockHeader* h, BlockHeader* prev) {
  if (prev) {
    prev->next = h->next;
  } else {
    g.live = h->next;
  }
  h->next = nullptr;
}

// A pointer freed earlier under the OnlyOwn or Never policy: report it.
void ReportFreedTwice(void* user) {
  // Blocks enter this list only under kNever, so under kOnlyOwn the search finds nothing and the
  // caller's MEM_E_ALLOC stands.
  for (BlockHeader* h = g.freed; h; h = h->next) {
    if (UserArea(h) == user) {
      DbgPrintMessage(0, "Ptr %08" PRIXPTR " already freed in %s\n", Address(user),
                      Location(h->file, h->line));
      SetBSXresult(MEM_E_MULTIFREE);
      return;
    }
  }
}

// ---- Tracking mode: settings ----

// A string key of the settings file (at most max_chars - 1 characters).
std::string ProfileString(const char* file, const char* section, const char* key,
                          const char* fallback, std::size_t max_chars) {
  std::string value(max_chars, '\0');
  unsigned n = GetPrivateProfileString(section, key, fallback, &value[0],
                                       static_cast<unsigned>(max_chars), file);
  value.resize(std::min<std::size_t>(n, max_chars - 1));
  return value;
}

// "low-high"; a missing or non-numeric part leaves that bound at 0.
Range ProfileRange(const char* file, const char* section, const char* key, const char* fallback) {
  std::string value = ProfileString(file, section, key, fallback, 256);
  Range r;
  unsigned long* bounds[2] = {&r.low, &r.high};
  int part = 0;
  std::size_t pos = 0;
  while (part < 2 && pos <= value.size()) {
    // "100-2000" gives 100 and 2000. Leading dashes are skipped, so "-5" sets the low bound to 5;
    // a lone "100" leaves the high bound at 0, and such a range holds no size.
    std::size_t start = value.find_first_not_of('-', pos);
    if (start == std::string::npos) break;
    std::size_t end = value.find('-', start);
    std::string piece =
        value.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::int32_t number = 0;
    // Saved and put back so that parsing a setting leaves the result code as it was.
    BsxResult saved = GetBSXresult();
    if (StrToLong(piece.c_str(), &number) == 0) *bounds[part] = static_cast<std::uint32_t>(number);
    SetBSXresult(saved);
    ++part;
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return r;
}

// Fixes the mode on the first call of an allocator or of MemFreeF2.
void DecideMode() {
  if (g.mode != Mode::kUndecided) return;
  // Set before anything else, so each early return below leaves tracking off, and an allocator
  // call made while the settings are being read takes the plain path instead of entering here
  // again. kOn follows only once all settings are in place.
  g.mode = Mode::kOff;
  BsxResult saved = GetBSXresult();
  char ini[260];
  int rc = EnvGet("BSXMEMDEBUGINI", ini, sizeof ini);
  SetBSXresult(saved);
  if (rc != 0) return;

  // The program's file name as recorded at start, else as the system knows it.
  char program[20] = "";
  if (BaseGetMyName(nullptr, program, sizeof program, nullptr, 0) != 0 || !program[0]) {
    const char* name = program_invocation_short_name;
    // A name of up to 19 characters plus its terminator just fills the 20-byte buffer; a longer
    // one is replaced by the placeholder.
    std::strcpy(program, (name && *name && std::strlen(name) <= 19) ? name : "<unknwn>");
  }
  std::string pattern = ProfileString(ini, "Settings", "Programs", "", 256);
  // Tracking needs a program pattern that matches; with an empty or absent one it stays off.
  int match = pattern.empty() ? 0 : StrMatch(program, pattern.c_str());
  SetBSXresult(saved);
  if (!match) return;

  std::string release = ProfileString(ini, "Settings", "RealyFree", "Always", 256);
  // Comparing 10 characters takes in the terminator, so the whole word must match, in either case.
  // Any other text keeps kAlways.
  if (strncasecmp(release.c_str(), "OnlyOwn", 10) == 0) g.policy = Policy::kOnlyOwn;
  if (strncasecmp(release.c_str(), "Never", 10) == 0) g.policy = Policy::kNever;
  g.check_interval =
      static_cast<std::int32_t>(GetPrivateProfileLong("Settings", "CheckAlways", 0, ini));
  g.fill = GetPrivateProfileLong("Settings", "MemoryFill", 1, ini) != 0;
  // The fallback -1 masked with 0xFF gives the fill byte 0xFF.
  g.fill_byte =
      static_cast<unsigned char>(GetPrivateProfileLong("Settings", "FillPattern", -1, ini) & 0xFF);
  g.trace_report = ProfileRange(ini, "Call Trace", "ReportBlockSize", "0-0");
  g.trace_dump = ProfileRange(ini, "Call Trace", "DumpBlockSize", "0-0");
  g.trace_dump_size = GetPrivateProfileLong("Call Trace", "DumpSize", 32, ini);
  g.trace_level = GetPrivateProfileLong("Call Trace", "PrintLevel", 32, ini);
  // This fallback covers every size the allocators accept, so the statistic lists all live blocks
  // by default, while call traces and dumps are off.
  g.stat_report = ProfileRange(ini, "Statistic Report", "ReportBlockSize", "0-2000000000");
  g.stat_dump = ProfileRange(ini, "Statistic Report", "DumpBlockSize", "0-0");
  g.stat_dump_size = GetPrivateProfileLong("Statistic Report", "DumpSize", 32, ini);
  g.stat_level = GetPrivateProfileLong("Statistic Report", "PrintLevel", 32, ini);
  g.mode = Mode::kOn;
}

// ---- Tracking mode: operations ----

void* TrackedAllocate(std::size_t size, bool zero, const char* file, int line) {
  // Copied because Location reuses its two buffers: a few damage reports during the search would
  // overwrite the text.
  const std::string where = Location(file, line);
  const char* location = where.c_str();
  if (g.check_interval != 0) {
    BlockHeader* prev;
    bool whole;
    // The list head as target ends the search at once, so an allocation tests blocks only when a
    // whole-list test is due.
    Search(g.live, &prev, &whole, location);
  }
  // The overhead is added to the user size: with a 32-byte header, a request for 100 bytes takes
  // 133 from the heap.
  void* raw = zero ? std::calloc(1, size + kOverhead) : std::malloc(size + kOverhead);
  ++g.allocations;
  if (!raw) {
    SetBSXresult(MEM_E_NOMEM);
    return nullptr;
  }
  auto* h = static_cast<BlockHeader*>(raw);
  FillHeader(h, size, file, line);
  Link(h);
  void* user = UserArea(h);
  if (!zero && g.fill) std::memset(user, g.fill_byte, size);
  if (g.trace_report.Holds(size)) {
    DbgPrintMessage(
        g.trace_level,
        zero ? "%08" PRIXPTR " = MemAlloc0( %zu) %s\n" : "%08" PRIXPTR " = MemAlloc( %zu) %s\n",
        Address(user), size, location);
  }
  SetBSXresult(BSX_NORMAL);
  return user;
}

void TrackedFree(void* user, const char* file, int line) {
  const std::string where = Location(file, line);
  const char* location = where.c_str();
  BlockHeader* prev = nullptr;
  bool whole = false;
  BlockHeader* h = user ? Search(HeaderOf(user), &prev, &whole, location) : nullptr;
  // No block matches a null target, so with checking on, freeing a null pointer tests the entire
  // live list.
  if (!user && g.check_interval != 0) Search(nullptr, &prev, &whole, location);
  // A null pointer ends up here too and gives the message and MEM_E_ALLOC; std::free does nothing
  // with it.
  if (!h) {
    SetBSXresult(MEM_E_ALLOC);
    DbgPrintMessage(0, "MemFree: %08" PRIXPTR " not found %s\n", Address(user), location);
    if (g.policy == Policy::kAlways) {
      std::free(user);  // a foreign block
    } else if (user) {
      ReportFreedTwice(user);
    }
    return;
  }
  g.current_bytes -= h->size;
  if (Damaged(h)) {
    if (!whole) ReportDamage(h, location);  // a whole-list test has reported it already
    if (g.policy == Policy::kNever) {
      g.current_bytes += h->size;  // a damaged block stays allocated
      return;
    }
  }
  Unlink(h, prev);
  if (g.trace_report.Holds(h->size)) {
    DbgPrintMessage(g.trace_level, "%08" PRIXPTR " freed. %s\n", Address(user), location);
  }
  // Covers just the user bytes, so header and guard byte stay intact for a block that is kept.
  if (g.fill) std::memset(user, g.fill_byte, h->size);
  if (g.policy == Policy::kNever) {
    // From here on the header names the place of the free instead of the allocation;
    // ReportFreedTwice prints it as "already freed in".
    h->file = file;
    h->line = static_cast<std::uint16_t>(line);
    h->next = g.freed;
    g.freed = h;
  } else {
    std::free(h);
  }
}

void* TrackedReAllocate(void* old_user, std::size_t size, const char* file, int line) {
  const std::string where = Location(file, line);
  const char* location = where.c_str();
  BlockHeader* h = nullptr;
  std::size_t old_size = 0;
  if (!old_user) {
    void* user = TrackedAllocate(size, false, file, line);
    if (!user) return nullptr;
    h = HeaderOf(user);
  } else {
    BlockHeader* prev = nullptr;
    bool whole = false;
    BlockHeader* found = Search(HeaderOf(old_user), &prev, &whole, location);
    ++g.allocations;
    // Stands as the result if the heap gives out below; MemReAllocF2 replaces it on success.
    SetBSXresult(MEM_E_NOMEM);
    if (found) {
      old_size = found->size;
      g.current_bytes -= old_size;
      if (Damaged(found)) {
        if (!whole) ReportDamage(found, location);
        if (g.policy == Policy::kNever) {
          g.current_bytes += old_size;
          return nullptr;
        }
      }
      // Has to happen before realloc, which may move the header and would leave the predecessor
      // pointing at released memory.
      Unlink(found, prev);
      if (g.policy == Policy::kNever) {
        // The old block is kept under this policy, so the new one always lies at another address,
        // even when shrinking.
        h = static_cast<BlockHeader*>(std::malloc(size + kOverhead));
        if (h) {
          std::memcpy(UserArea(h), old_user, std::min(old_size, size));
          found->file = file;
          found->line = static_cast<std::uint16_t>(line);
          found->next = g.freed;
          g.freed = found;
        }
      } else {
        h = static_cast<BlockHeader*>(std::realloc(found, size + kOverhead));
      }
      if (!h) {
        // Puts the block back at the head of the list and adds its size to current_bytes again,
        // undoing the subtraction above.
        Link(found);  // the old block stays live and unchanged
        return nullptr;
      }
    } else if (g.policy == Policy::kAlways) {
      // A foreign block is adopted: its bytes move up behind a new header.
      h = static_cast<BlockHeader*>(std::realloc(old_user, size + kOverhead));
      if (!h) return nullptr;
      // Source and destination overlap, hence memmove. It must run before FillHeader, which
      // overwrites the start of the block where the caller's first bytes still lie.
      std::memmove(UserArea(h), h, size);
      old_size = size;  // its bytes are kept, not filled
    } else {
      SetBSXresult(MEM_E_ALLOC);
      DbgPrintMessage(0, "MemReAlloc: %08" PRIXPTR " not found %s\n", Address(old_user), location);
      ReportFreedTwice(old_user);
      return nullptr;
    }
    FillHeader(h, size, file, line);
    Link(h);
  }
  void* user = UserArea(h);
  // Only the added tail is filled: growing from 100 to 150 bytes fills offsets 100 to 149 and
  // keeps the contents before them.
  if (g.fill && size > old_size) {
    std::memset(static_cast<char*>(user) + old_size, g.fill_byte, size - old_size);
  }
  if (g.trace_report.Holds(size)) {
    DbgPrintMessage(g.trace_level, "%08" PRIXPTR " = MemReAlloc( %08" PRIXPTR ", %zu) %s\n",
                    Address(user), Address(old_user), size, location);
  }
  return user;
}

void* Allocate(std::size_t size, bool zero, const char* file, int line) {
  if (BadSize(size)) {
    SetBSXresult(MEM_E_BADSIZE);
    return nullptr;
  }
  DecideMode();
  if (g.mode == Mode::kOn) return TrackedAllocate(size, zero, file, line);
  void* p = zero ? std::calloc(1, size) : std::malloc(size);
  SetBSXresult(p ? BSX_NORMAL : MEM_E_NOMEM);
  return p;
}

}  // namespace

void* MemAllocF2(std::size_t size, const char* file, int line) {
  return Allocate(size, false, file, line);
}

void* MemAlloc0F2(std::size_t size, const char* file, int line) {
  return Allocate(size, true, file, line);
}

void* MemReAllocF2(void** pp, std::size_t size, const char* file, int line) {
  if (BadSize(size)) {
    SetBSXresult(MEM_E_BADSIZE);
    return nullptr;
  }
  DecideMode();
  // Set in advance for a failing plain realloc; TrackedReAllocate may replace it with a more
  // specific code, which then stands when null is returned.
  SetBSXresult(MEM_E_NOMEM);
  void* old = pp ? *pp : nullptr;
  void* p =
      g.mode == Mode::kOn ? TrackedReAllocate(old, size, file, line) : std::realloc(old, size);
  if (!p) return nullptr;
  if (p != old) {
    if (pp) *pp = nullptr;
    SetBSXresult(MEM_I_MOVE);
  } else {
    SetBSXresult(BSX_NORMAL);
  }
  return p;
}

int MemFreeF2(void** pp, const char* file, int line) {
  // Set first so that TrackedFree can overwrite it with an error; the return value is 0 either
  // way, and only the result code shows the difference.
  SetBSXresult(BSX_NORMAL);
  DecideMode();
  if (!pp) return 0;
  if (g.mode == Mode::kOn) {
    TrackedFree(*pp, file, line);
  } else {
    std::free(*pp);
  }
  *pp = nullptr;
  return 0;
}

// Without a file, tracking messages show the location as "(   0,unknown.file)".
void* MemAllocF(std::size_t size) { return MemAllocF2(size, nullptr, 0); }
void* MemAlloc0F(std::size_t size) { return MemAlloc0F2(size, nullptr, 0); }
void* MemReAllocF(void** pp, std::size_t size) { return MemReAllocF2(pp, size, nullptr, 0); }
int MemFreeF(void** pp) { return MemFreeF2(pp, nullptr, 0); }

void MemStatistic() {
  SetBSXresult(BSX_NORMAL);
  if (g.mode != Mode::kOn) return;
  const long level = g.stat_level;
  DbgPrintMessage(level, "Currently Allocated:");
  std::size_t blocks = 0;
  for (BlockHeader* h = g.live; h; h = h->next) {
    ++blocks;
    void* user = UserArea(h);
    // Each block gets at most one entry: a damage report comes first, then a dump, then the plain
    // line.
    if (g.check_interval != 0 && Damaged(h)) {
      ReportDamage(h, Location(__FILE__, __LINE__));
    } else if (g.stat_dump.Holds(h->size)) {
      long n = std::min<long>(static_cast<long>(h->size), g.stat_dump_size);
      DbgPrintMemory(level, user, n, "%u Bytes, allocated in %s\n", h->size,
                     Location(h->file, h->line));
    } else if (g.stat_report.Holds(h->size)) {
      DbgPrintMessage(level, "%9u Bytes at %08" PRIXPTR ", allocated in %s\n", h->size,
                      Address(user), Location(h->file, h->line));
    }
  }
  std::size_t internal = blocks * kOverhead;
  // A live block counts with its overhead only, a kept freed block with its user bytes too. With
  // 33 bytes of overhead, two live blocks and a freed one of 100 bytes give 66 + 133 = 199.
  for (BlockHeader* h = g.freed; h; h = h->next) internal += h->size + kOverhead;
  DbgPrintMessage(level, "Alloc %u times called, max. %zu Bytes allocated\n", g.allocations,
                  g.peak_bytes);
  DbgPrintMessage(level, "Now: %zu Bytes in %zu Blocks (%zu used internal)\n", g.current_bytes,
                  blocks, internal);
  SetBSXresult(BSX_NORMAL);
}

void MemFinish() {
  // Emptied before the statistic, so its internal figure covers just the live blocks. Those blocks
  // and the mode stay as they are.
  while (g.freed) {
    BlockHeader* h = g.freed;
    g.freed = h->next;
    std::free(h);
  }
  MemStatistic();
}

int MemRestartMode() {
  // A tracked user pointer lies behind its header, not at the start of the heap block. If the list
  // were forgotten, a later free could no longer find that start.
  if (g.live) return BsxReturn(MEM_E_ALLOC);
  while (g.freed) {
    BlockHeader* h = g.freed;
    g.freed = h->next;
    std::free(h);
  }
  // Clears the counters and settings along with the mode.
  g = Tracking{};
  return BsxReturn(BSX_NORMAL);
}

int MemCopy(void* dst, const void* src, std::size_t length) {
  if (BadSize(length)) return BsxReturn(MEM_E_BADSIZE);
  std::memmove(dst, src, length);
  return BsxReturn(BSX_NORMAL);
}

int MemFill(void* dst, unsigned value, std::size_t length) {
  if (value > 255) return BsxReturn(MEM_E_BADVALUE);
  if (BadSize(length)) return BsxReturn(MEM_E_BADSIZE);
  std::memset(dst, static_cast<int>(value), length);
  return BsxReturn(BSX_NORMAL);
}

int MemCompare(const void* a, const void* b, std::size_t length) {
  if (BadSize(length)) {
    // The returned 0 also means equal, so only the result code tells a refused length from a
    // match.
    SetBSXresult(MEM_E_BADSIZE);
    return 0;
  }
  SetBSXresult(BSX_NORMAL);
  int c = std::memcmp(a, b, length);
  // memcmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
