/*
 * Answers questions about the host, the user and the process from system calls, environment
 * variables and /proc, swaps byte order and sleeps. The text getters share one path: SizeOk checks
 * the buffer, the value is collected in a std::string, and Deliver copies it and sets the result
 * code. BaseGetNodeID alone writes its text itself, since it must not be cut. The numeric getters
 * that can fail leave their code through SetBSXresult, while the process id and the byte swaps
 * leave the code untouched.
 */
#include "base/host.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

bool SizeOk(char* buffer, int size) { return buffer && size >= 1 && size <= 63000; }

// Copies s into the buffer, cut when needed; the code says which.
int Deliver(const std::string& s, char* buffer, int size) {
  // One byte is kept for the terminating zero, so size must be at least 1, which SizeOk ensures.
  // With size 4, "korvel" becomes "kor" and the code is BASE_W_TRUNCATED.
  const size_t room = static_cast<size_t>(size) - 1;
  const size_t n = std::min(room, s.size());
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return BsxReturn(n < s.size() ? BASE_W_TRUNCATED : BSX_NORMAL);
}

std::string WithSlash(std::string dir) {
  // A backslash also counts as a closing separator, and an empty name becomes "/".
  if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
  return dir;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

int BaseGetUserName(char* buffer, int size) {
  if (!SizeOk(buffer, size)) return BsxReturn(BASE_E_PARAM);
  // Emptied first, so the caller finds an empty string when no source yields a name.
  buffer[0] = '\0';
  std::string name;
  struct passwd pw {};
  struct passwd* found = nullptr;
  char work[4096];
  // getpwuid_r can return 0 and still leave found null when the id has no entry, hence both tests.
  // The entry's strings lie in work, so the name is copied out. The lookup uses the effective id;
  // USER and LOGNAME count only if it gives nothing.
  if (getpwuid_r(geteuid(), &pw, work, sizeof work, &found) == 0 && found && found->pw_name)
    name = found->pw_name;
  if (name.empty())
    if (const char* user = std::getenv("USER")) name = user;
  if (name.empty())
    if (const char* user = std::getenv("LOGNAME")) name = user;
  if (name.empty()) return BsxReturn(BASE_F_NOTAVAIL);
  return Deliver(name, buffer, size);
}

int BaseGetUserID(int x) {
  if (x != 0 && x != 1) {
    SetBSXresult(BASE_E_PARAM);
    return 0;
  }
  SetBSXresult(BSX_NORMAL);
  // 0 is also root's id, so only the result code tells it from a bad argument.
  return static_cast<int>(x == 0 ? getuid() : geteuid());
}

int BaseGetGroupID(int x) {
  if (x != 0 && x != 1) {
    SetBSXresult(BASE_E_PARAM);
    return 0;
  }
  SetBSXresult(BSX_NORMAL);
  return static_cast<int>(x == 0 ? getgid() : getegid());
}

int BaseGetProcessID() { return static_cast<int>(getpid()); }

int BaseGetOSName(char* buffer, int size) {
  if (!SizeOk(buffer, size)) return BsxReturn(BASE_E_PARAM);
  struct utsname u {};
  std::string name = "Linux Unknown";
  if (uname(&u) == 0) name = std::string(u.sysname) + " " + u.release;
  return Deliver(Trim(name), buffer, size);
}

int BaseGetNodeID(char* buffer, int size) {
  if (!SizeOk(buffer, size)) return BsxReturn(BASE_E_PARAM);
  buffer[0] = '\0';
  std::ifstream in("/proc/cpuinfo");
  long family = -1, model = -1, stepping = -1;
  std::string line;
  // Stops once all three values are found, so they come from the first processors listed. If the
  // file can't be opened, the loop does not run and family stays -1.
  while (std::getline(in, line) && (family < 0 || model < 0 || stepping < 0)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, colon));
    const long value = std::strtol(line.c_str() + colon + 1, nullptr, 0);
    // Whole keys are compared, so "model name" is not taken for "model".
    if (key == "cpu family" && family < 0) family = value;
    if (key == "model" && model < 0) model = value;
    if (key == "stepping" && stepping < 0) stepping = value;
  }
  if (family < 0) return BsxReturn(BASE_F_NOTAVAIL);
  // A missing model or stepping counts as 0. Family 6, model 85, stepping 7 give revision 0x5507
  // and the text "65507", which needs a size of at least 6.
  const unsigned long revision =
      (static_cast<unsigned long>(model < 0 ? 0 : model) << 8) | (stepping < 0 ? 0 : stepping);
  char text[64];
  std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(family) * 65536 + revision);
  // A shortened number would read as a different one, so the buffer stays empty instead.
  if (std::strlen(text) >= static_cast<size_t>(size)) return BsxReturn(BASE_W_TRUNCATED);
  std::strcpy(buffer, text);
  return BsxReturn(BSX_NORMAL);
}

int BaseGetNodeName(char* buffer, int size) {
  if (!SizeOk(buffer, size)) return BsxReturn(BASE_E_PARAM);
  char host[99] = "";
  // A failed call yields an empty name, and the function still returns 0. The last byte is held
  // back for the terminating zero.
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  host[98] = '\0';
  Deliver(host, buffer, size);
  return 0;
}

int BaseGetTmpDir(char* buffer, int size) {
  if (!SizeOk(buffer, size)) return BsxReturn(BASE_E_PARAM);
  std::string dir;
  for (const char* name : {"TEMP", "TMPDIR"}) {
    const char* v = std::getenv(name);
    // A variable that is set but empty is passed over like an unset one.
    if (v && *v) {
      dir = v;
      break;
    }
  }
  if (dir.empty()) dir = "/tmp";
  // The slash is added before the copy, so "/tmp" needs 6 bytes; in a smaller buffer the slash is
  // the first character lost.
  return Deliver(WithSlash(dir), buffer, size);
}

int BaseGetHomeDir(char* buffer, int size) {
  if (!SizeOk(buffer, size)) return BsxReturn(BASE_E_PARAM);
  std::string dir;
  if (const char* home = std::getenv("HOME")) dir = home;
  if (dir.empty()) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char work[4096];
    // The entry's strings live in work, which ends with this block, so the directory is copied
    // into dir here.
    if (getpwuid_r(getuid(), &pw, work, sizeof work, &found) == 0 && found && found->pw_dir)
      dir = found->pw_dir;
  }
  if (dir.empty()) dir = "/";
  return Deliver(WithSlash(dir), buffer, size);
}

int BaseGetDisplay(char* buffer, int size) {
  if (!SizeOk(buffer, size)) return BsxReturn(BASE_E_PARAM);
  const char* display = std::getenv("DISPLAY");
  return Deliver(display && *display ? display : "?MSW?", buffer, size);
}

int BaseGetNumberFormat() {
  // The integer type of 32 bits is int here (long has 64 bits on this
  // platform).
  if (sizeof(char) != 1 || sizeof(short) != 2 || sizeof(int) != 4 || sizeof(double) != 8) {
    SetBSXresult(BASE_F_NOTAVAIL);
    return -1;
  }
  const double one = 1.0;
  unsigned char bytes[8];
  std::memcpy(bytes, &one, 8);
  SetBSXresult(BSX_NORMAL);
  // 1.0 is stored as 3F F0 followed by six zero bytes, most significant first; finding 3F at the
  // highest address means little-endian.
  if (bytes[7] == 0x3F && bytes[6] == 0xF0) return 25;
  if (bytes[0] == 0x3F && bytes[1] == 0xF0) return 17;
  SetBSXresult(BASE_F_NOTAVAIL);
  return -1;
}

int BaseDelay(float seconds) {
  // Written as a negated comparison so that NaN is rejected too.
  if (!(seconds >= 0.0f) || seconds > 2147483648.0f) return BsxReturn(BASE_E_DELAY);
  // The fraction is dropped: 2.9 sleeps 2 seconds, while 0 and 0.5 are raised to 1.
  long whole = static_cast<long>(seconds);
  if (whole < 1) whole = 1;
  std::this_thread::sleep_for(std::chrono::seconds(whole));
  return BsxReturn(BSX_NORMAL);
}

int BaseSwapIsNeeded() { return 1; }

std::uint16_t BaseHtoNs_f(std::uint16_t value) {
  // The operands are promoted to int, and the cast drops the bits above 16: 0x1234 gives 0x3412.
  return static_cast<std::uint16_t>((value >> 8) | (value << 8));
}
// Swapping twice restores the value, so one function serves both directions.
std::uint16_t BaseNtoHs_f(std::uint16_t value) { return BaseHtoNs_f(value); }
std::uint32_t BaseHtoNl_f(std::uint32_t value) {
  // The masks keep each middle byte apart from its neighbours: 0x11223344 gives 0x44332211.
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}
std::uint32_t BaseNtoHl_f(std::uint32_t value) { return BaseHtoNl_f(value); }

void BaseHtoNsa(const std::uint16_t* source, std::uint16_t* destination, int count) {
  // Each element is read before its slot is written, so source and destination may be the same
  // array. A count of 0 or less does nothing.
  for (int i = 0; i < count; ++i) destination[i] = BaseHtoNs_f(source[i]);
}
void BaseNtoHsa(const std::uint16_t* source, std::uint16_t* destination, int count) {
  BaseHtoNsa(source, destination, count);
}
void BaseHtoNla(const std::uint32_t* source, std::uint32_t* destination, int count) {
  for (int i = 0; i < count; ++i) destination[i] = BaseHtoNl_f(source[i]);
}
void BaseNtoHla(const std::uint32_t* source, std::uint32_t* destination, int count) {
  BaseHtoNla(source, destination, count);
}
