#include "base/filearchive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/file_detail.h"
#include "base/filesacc.h"
#include "base/keyvalue.h"
#include "base/md5.h"
#include "base/memory.h"
#include "base/str.h"

const char kArchiveDigestPlaceholder[33] = "00000000000000000000000000000000";

namespace {

const char* const kTitle = "Archive File";
const char* const kUnknown = "[unknown]";
const std::string kSeparator(88, '-');
const char kChecksumKey[] = "Checksum = \"";
constexpr size_t kChecksumKeyLength = sizeof kChecksumKey - 1;
// The digest must lie within this many bytes from the start.
constexpr long kDigestArea = 1024;
// The longest value line the key-value reader takes.
constexpr size_t kMaxValueLine = 499;

// The longest text a string value line of `key` can carry so that reading it
// back gives the whole text: key, " = ", two quotes.
constexpr size_t MaxStringValue(const char* key) {
  size_t n = 0;
  while (key[n]) ++n;
  return kMaxValueLine - n - 5;
}

// A text the key-value reader gives back unchanged as a string value of
// `key`: no quote or line end, and short enough for one value line.
bool Storable(const std::string& text, const char* key) {
  return text.size() <= MaxStringValue(key) && text.find_first_of("\"\n\r") == std::string::npos;
}

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::string ToSlashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::string ToBackslashes(std::string s) {
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every file below dir, relative to it, each level in name order.
bool ListTree(const std::string& dir, const std::string& prefix, std::vector<std::string>* out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.push_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // A backslash inside a name would read back as a level separator.
    if (name.find('\\') != std::string::npos) return false;
    const std::string full = dir + "/" + name;
    if (IsDirectory(full)) {
      if (!ListTree(full, prefix + name + "\\", out)) return false;
    } else {
      out->push_back(prefix + name);
    }
  }
  return true;
}

// A temporary file beside `path`, created exclusively (see CommitBeside).
FILE* CreateBeside(const std::string& path, std::string* temp_name) {
  const int fd = file_detail::CreateBeside(path, temp_name);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w+b");
  if (!f) {
    close(fd);
    unlink(temp_name->c_str());
  }
  return f;
}

template <typename T>
void Release(T** field) {
  if (*field) MemFreeF2(field, __FILE__, __LINE__);
}

void SetText(char** field, const std::string& s) {
  Release(field);
  *field = StrNewF2(s.c_str(), __FILE__, __LINE__);
}

// The MD5 of a whole archive with the placeholder put behind the checksum
// key, which must lie in the first 1024 bytes.  The key is the first one at
// or after `from`, the end of the value line before it, so the same text
// inside an earlier field (the archive type, the system) is not taken for
// it.  Empty when there is none.
std::string ArchiveDigest(FILE* f, long from) {
  if (from < 0 || from >= kDigestArea || std::fseek(f, 0, SEEK_SET) != 0) return "";
  unsigned char head[kDigestArea];
  const size_t n = std::fread(head, 1, sizeof head, f);
  const unsigned char* end = head + n;
  const unsigned char* pattern = reinterpret_cast<const unsigned char*>(kChecksumKey);
  if (static_cast<size_t>(from) > n) return "";
  unsigned char* key = std::search(head + from, head + n, pattern, pattern + kChecksumKeyLength);
  if (key == end || static_cast<size_t>(end - key) < kChecksumKeyLength + 32) return "";
  std::memcpy(key + kChecksumKeyLength, kArchiveDigestPlaceholder, 32);
  MD5 md5;
  md5.update(head, static_cast<unsigned int>(n));
  md5.update(f);
  md5.finalize();
  std::unique_ptr<char[]> hex(md5.hex_digest());
  return hex ? std::string(hex.get()) : std::string();
}

// Reads and drops one line; false at the end of the file.
bool SkipLine(FILE* f) {
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') return true;
  }
  return any;
}

// Skips what is left of the header after readHeader: the rest of the line it
// stopped in and every line up to and including the empty line that ends the
// header.  readHeader takes one word each of author and system, so a system
// of two words ("Debian 12") or an author of two words leaves text there
// that must not be read as value lines.  False at the end of the file.
bool SkipHeaderRest(FILE* f) {
  if (!SkipLine(f)) return false;
  for (;;) {
    std::string line;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') line += static_cast<char>(c);
    if (line.find_first_not_of(" \t\r") == std::string::npos) return c != EOF || !line.empty();
    if (c == EOF) return false;
  }
}

// A name that stays below the target directory: relative, no drive, no
// ".." level.
bool SafeName(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return name.back() != '/';
}

struct Entry {
  std::string target;    // the full name, for the callback and the record
  std::string relative;  // below the target, levels separated by "/"
  long offset;
  long size;
  bool safe;
};

// A descriptor closed with its holder.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// The target directory (the caller's choice, links followed), created when
// it does not exist.  -1 when it cannot be created or opened.
int OpenTarget(const std::string& target) {
  int fd = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && FileCreateDir(target.c_str()) == 0)
    fd = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

// Opens the directory `relative` ("/"-separated, may be empty) below the
// directory `root`, creating missing levels, never following a symbolic
// link.  -1 when a level cannot be created or is not a directory (a link
// to one included).
int OpenDirBelow(int root, const std::string& relative) {
  int fd = fcntl(root, F_DUPFD_CLOEXEC, 0);
  size_t start = 0;
  while (fd >= 0 && start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string level = relative.substr(start, end - start);
    start = end + 1;
    if (level.empty() || level == ".") continue;
    if (mkdirat(fd, level.c_str(), 0777) != 0 && errno != EEXIST) {
      close(fd);
      return -1;
    }
    const int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  return fd;
}

// Writes the entry's bytes to a fresh file in `dir` and renames it onto
// `name` there, so a failure leaves an existing file whole.  The new file
// gets the permissions of the one it replaces (`replaced`), else those of a
// new file.  True when `name` holds the entry.
bool WriteEntry(FILE* in, const Entry& e, int dir, const std::string& name,
                const struct stat* replaced) {
  // A short temporary name: `name` itself may be as long as a name can be.
  static unsigned counter = 0;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, ".unpack.%d.%u", static_cast<int>(getpid()), ++counter);
    temp = buffer;
    fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  mode_t mode;
  if (replaced) {
    mode = replaced->st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = fchmod(fd, mode) == 0 && std::fseek(in, e.offset, SEEK_SET) == 0;
  char buffer[4096];
  long left = e.size;
  while (ok && left > 0) {
    const size_t want = static_cast<size_t>(std::min<long>(left, sizeof buffer));
    ok = std::fread(buffer, 1, want, in) == want;
    for (size_t done = 0; ok && done < want;) {
      const ssize_t n = write(fd, buffer + done, want - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<size_t>(n);
    }
    left -= static_cast<long>(want);
  }
  // The data reach the disk before the entry takes the name, as in the
  // archive writer, so a crash never leaves a short file under it.
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
  if (!ok) unlinkat(dir, temp.c_str(), 0);
  return ok;
}

}  // namespace

int WriteArchiveFile(const char* archive, const char* base_directory, int nr_names,
                     const char* const* names, const char* archive_type) {
  if (!archive || !*archive || nr_names < 0 || (nr_names > 0 && !names)) return 2;
  const std::string base = base_directory && *base_directory ? ToSlashes(base_directory) : ".";
  std::vector<std::string> entries;
  for (int i = 0; i < nr_names; ++i) {
    if (!names[i]) return 3;
    const std::string name = ToBackslashes(names[i]);
    const std::string full = base + "/" + ToSlashes(name);
    if (IsDirectory(full)) {
      if (!ListTree(full, name + "\\", &entries)) return 3;
    } else {
      entries.push_back(name);
    }
  }
  // Refuse what unpacking could not read back: the archive would be lost.
  for (const std::string& e : entries)
    if (!Storable(e, "Archive Filename")) return 3;
  if (archive_type && !Storable(archive_type, "Archive File Type")) return 3;

  std::string temp;
  File f(CreateBeside(archive, &temp));
  if (!f) return 2;
  auto fail = [&](int code) {
    f.reset();
    unlink(temp.c_str());
    return code;
  };
  FILE* out = f.get();
  writeHeader(out, "Archive File V1.0", 1);
  std::fputc('\n', out);
  writeString(out, "Archive File Type", archive_type ? archive_type : "", 1);
  writeInteger(out, "Number of Files in Archive", static_cast<int>(entries.size()), 1);
  const long checksum_line = std::ftell(out);
  writeString(out, "Checksum", kArchiveDigestPlaceholder, 1);
  std::fprintf(out, "\n\n%s\n", kSeparator.c_str());
  // The header is short by the limits above; a digest outside the area the
  // reader searches would make the archive unreadable.
  if (checksum_line < 0 || checksum_line + static_cast<long>(kChecksumKeyLength) + 32 > kDigestArea)
    return fail(3);

  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string path = base + "/" + ToSlashes(entries[i]);
    File in(std::fopen(path.c_str(), "rb"));
    struct stat st;
    if (!in || fstat(fileno(in.get()), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT_MAX)
      return fail(3);
    writeInteger(out, "Number of File", static_cast<int>(i + 1), 1);
    writeString(out, "Archive Filename", entries[i].c_str(), 1);
    writeInteger(out, "File Size", static_cast<int>(st.st_size), 1);
    char buffer[1024];
    long left = static_cast<long>(st.st_size);
    while (left > 0) {
      const size_t want = static_cast<size_t>(std::min<long>(left, sizeof buffer));
      const size_t got = std::fread(buffer, 1, want, in.get());
      if (got != want) return fail(3);  // the file shrank or cannot be read
      if (std::fwrite(buffer, 1, got, out) != got) return fail(2);
      left -= static_cast<long>(got);
    }
    std::fprintf(out, "\n%s\n", kSeparator.c_str());
  }
  if (std::fflush(out) != 0 || std::ferror(out) || checksum_line < 0) return fail(2);

  std::fseek(out, 0, SEEK_SET);
  MD5 md5(out);
  std::unique_ptr<char[]> hex(md5.hex_digest());
  if (!hex ||
      std::fseek(out, checksum_line + static_cast<long>(kChecksumKeyLength), SEEK_SET) != 0 ||
      std::fwrite(hex.get(), 1, 32, out) != 32 || std::fflush(out) != 0 || fsync(fileno(out)) != 0)
    return fail(2);
  const bool closed = std::fclose(f.release()) == 0;
  return file_detail::CommitBeside(temp, archive, closed) ? 0 : 2;
}

int UnpackArchiveFile(const char* archive, const char* target_directory,
                      ArchiveOverwriteCallback callback, ArchiveInfo* info) {
  if (!info) return 2;
  std::memset(info, 0, sizeof *info);
  if (!archive) return 2;
  File f(std::fopen(archive, "rb"));
  if (!f) return 2;
  FILE* in = f.get();
  struct stat st;
  if (fstat(fileno(in), &st) != 0 || !S_ISREG(st.st_mode)) return 2;
  const long archive_size = static_cast<long>(st.st_size);

  std::string target;
  if (target_directory && *target_directory) {
    target = ToSlashes(target_directory);
    if (target.size() > 255) return 4;
    if (target.back() != '/') target += '/';
  } else {
    const std::string a = ToSlashes(archive);
    const size_t slash = a.rfind('/');
    target = slash == std::string::npos ? "./" : a.substr(0, slash + 1);
  }

  char author[100], date[100], time[100], system[100];
  if (!readHeader(in, kTitle, nullptr, nullptr, nullptr, nullptr, nullptr, author, date, time,
                  system))
    return 3;
  SetText(&info->author, author);
  SetText(&info->creationDate, date);
  SetText(&info->creationTime, time);
  SetText(&info->system, system);
  if (!SkipHeaderRest(in)) return 3;
  char text[500];
  int count = 0, nr_files = 0;
  if (!readString(in, "Archive File Type", text)) return 3;
  SetText(&info->archiveType, text);
  if (!readInteger(in, "Number of Files in Archive", &nr_files, &count) || count != 1 ||
      nr_files < 0)
    return 3;
  const long checksum_from = std::ftell(in);
  if (!readString(in, "Checksum", text)) return 3;
  SetText(&info->checksum, text);
  info->checksumOk = 1;

  // Each entry needs far more than 16 bytes, so a count beyond that is a lie
  // that must not size any allocation.
  const long plausible = archive_size / 16;
  const int announced = nr_files;
  const int slots = static_cast<int>(std::min<long>(announced, plausible));
  info->filenames = static_cast<char**>(
      MemAlloc0F2((static_cast<size_t>(slots) + 1) * sizeof(char*), __FILE__, __LINE__));
  info->extracted = static_cast<int*>(
      MemAlloc0F2((static_cast<size_t>(slots) + 1) * sizeof(int), __FILE__, __LINE__));
  if (!info->filenames || !info->extracted) return 3;
  info->nrFiles = slots;

  // First pass: read every entry and check the digest; nothing is written.
  int result = slots < announced ? 3 : 0;
  std::vector<Entry> entries;
  SkipLine(in);
  for (int i = 0; i < slots; ++i) {
    if (!SkipLine(in) || !SkipLine(in)) {
      result = 3;
      break;
    }
    int number = 0, size = 0, n1 = 0, n2 = 0;
    if (!readInteger(in, "Number of File", &number, &n1) ||
        !readString(in, "Archive Filename", text) || !readInteger(in, "File Size", &size, &n2) ||
        n2 != 1 || size < 0) {
      result = 3;
      break;
    }
    const long offset = std::ftell(in);
    if (offset < 0 || size > archive_size - offset || std::fseek(in, size, SEEK_CUR) != 0) {
      result = 3;
      break;
    }
    const std::string name = ToSlashes(text);
    Entry e{target + name, name, offset, size, SafeName(name)};
    SetText(&info->filenames[i], e.target);
    entries.push_back(e);
  }
  const std::string digest = ArchiveDigest(in, checksum_from);
  if (digest.empty() || digest != info->checksum) info->checksumOk = 0;
  if (result != 0 || !info->checksumOk) return 3;

  // Second pass: write.  Every directory and file below the target is
  // created and opened relative to its parent's descriptor without following
  // symbolic links, so a link inside the target tree (put there before or
  // while unpacking) never lets an entry be written elsewhere.
  bool overwrite_all = false;
  Descriptor root;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (!e.safe) continue;
    if (root.fd < 0) root.fd = OpenTarget(target);
    const size_t slash = e.relative.rfind('/');
    const std::string base = slash == std::string::npos ? e.relative : e.relative.substr(slash + 1);
    Descriptor dir;
    if (root.fd >= 0)
      dir.fd = OpenDirBelow(root.fd, slash == std::string::npos ? "" : e.relative.substr(0, slash));
    if (dir.fd < 0) {
      result = 4;
      continue;
    }
    struct stat ts;
    const bool exists = fstatat(dir.fd, base.c_str(), &ts, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(ts.st_mode)) {  // never replaced: it was not ours
      result = 5;
      continue;
    }
    if (exists && !S_ISDIR(ts.st_mode) && callback && !overwrite_all) {
      const int answer = callback(e.target.c_str());
      if (answer == ARCHIVE_SKIP) continue;
      if (answer == ARCHIVE_CANCEL) {
        for (size_t j = i + 1; j < entries.size(); ++j) SetText(&info->filenames[j], kUnknown);
        return 6;
      }
      if (answer == ARCHIVE_OVERWRITE_ALL) overwrite_all = true;
    }
    if (WriteEntry(in, e, dir.fd, base, exists && S_ISREG(ts.st_mode) ? &ts : nullptr)) {
      info->extracted[i] = 1;
    } else {
      result = 5;
    }
  }
  return result;
}

int PrintArchiveInfo(const ArchiveInfo* info) {
  if (!info) return 0;
  auto s = [](const char* p) { return p ? p : ""; };
  std::printf("Author: '%s'\n", s(info->author));
  std::printf("Creation date: '%s'\n", s(info->creationDate));
  std::printf("Creation time: '%s'\n", s(info->creationTime));
  std::printf("System: '%s'\n", s(info->system));
  std::printf("Archive file type: '%s'\n", s(info->archiveType));
  std::printf("MD5 checksum: '%s' (%s)\n", s(info->checksum),
              info->checksumOk ? "checksum ok" : "*** checksum error ***");
  std::printf("\n");
  std::printf("Nr of file: %d\n", info->nrFiles);
  for (int i = 0; i < info->nrFiles; ++i) {
    std::printf(
        "%d / %d: '%s' (%s)\n", i + 1, info->nrFiles,
        s(info->filenames ? info->filenames[i] : nullptr),
        info->extracted && info->extracted[i] ? "successfully written" : "*** not extracted ***");
  }
  std::fflush(stdout);
  return info->nrFiles;
}

void FreeArchiveInfo(ArchiveInfo* info) {
  if (!info) return;
  if (info->filenames)
    for (int i = 0; i < info->nrFiles; ++i) Release(&info->filenames[i]);
  Release(&info->filenames);
  Release(&info->extracted);
  for (char** p : {&info->author, &info->creationDate, &info->creationTime, &info->system,
                   &info->archiveType, &info->checksum})
    Release(p);
  std::memset(info, 0, sizeof *info);
}
