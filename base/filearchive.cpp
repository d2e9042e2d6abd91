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
// key, which must lie in the first 1024 bytes.  Empty when it does not.
std::string ArchiveDigest(FILE* f) {
  if (std::fseek(f, 0, SEEK_SET) != 0) return "";
  unsigned char head[1024];
  const size_t n = std::fread(head, 1, sizeof head, f);
  const unsigned char* end = head + n;
  const unsigned char* pattern = reinterpret_cast<const unsigned char*>(kChecksumKey);
  unsigned char* key = std::search(head, head + n, pattern, pattern + kChecksumKeyLength);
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
  std::string target;
  long offset;
  long size;
  bool safe;
};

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
  for (const std::string& e : entries)
    if (e.find_first_of("\"\n\r") != std::string::npos) return 3;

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
  char text[500];
  int count = 0, nr_files = 0;
  if (!readString(in, "Archive File Type", text)) return 3;
  SetText(&info->archiveType, text);
  if (!readInteger(in, "Number of Files in Archive", &nr_files, &count) || count != 1 ||
      nr_files < 0)
    return 3;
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
    Entry e{target + name, offset, size, SafeName(name) && target.size() + name.size() < 4096};
    SetText(&info->filenames[i], e.target);
    entries.push_back(e);
  }
  const std::string digest = ArchiveDigest(in);
  if (digest.empty() || digest != info->checksum) info->checksumOk = 0;
  if (result != 0 || !info->checksumOk) return 3;

  // Second pass: write.
  bool overwrite_all = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (!e.safe) continue;
    const size_t slash = e.target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : e.target.substr(0, slash);
    if (!dir.empty() && FileCreateDir(dir.c_str()) != 0) {
      result = 4;
      continue;
    }
    struct stat ts;
    if (lstat(e.target.c_str(), &ts) == 0 && !S_ISDIR(ts.st_mode) && callback && !overwrite_all) {
      const int answer = callback(e.target.c_str());
      if (answer == ARCHIVE_SKIP) continue;
      if (answer == ARCHIVE_CANCEL) {
        for (size_t j = i + 1; j < entries.size(); ++j) SetText(&info->filenames[j], kUnknown);
        return 6;
      }
      if (answer == ARCHIVE_OVERWRITE_ALL) overwrite_all = true;
    }
    std::string temp;
    File out(CreateBeside(e.target, &temp));
    if (!out) return 5;
    bool ok = std::fseek(in, e.offset, SEEK_SET) == 0;
    char buffer[1024];
    long left = e.size;
    while (ok && left > 0) {
      const size_t want = static_cast<size_t>(std::min<long>(left, sizeof buffer));
      ok = std::fread(buffer, 1, want, in) == want &&
           std::fwrite(buffer, 1, want, out.get()) == want;
      left -= static_cast<long>(want);
    }
    ok = std::fflush(out.get()) == 0 && ok;
    ok = std::fclose(out.release()) == 0 && ok;
    if (file_detail::CommitBeside(temp, e.target, ok)) {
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
