/*
 * Checks that trees of files packed into one text archive unpack byte for byte, and that damaged
 * archives, names leading out of the target, symbolic links and failed writes do no harm to
 * existing files. The fixture builds a small source tree in a temporary directory, Write packs it,
 * and tests then edit the archive text before unpacking it. Reseal gives an edited archive a
 * matching digest, so that checks other than the checksum are reached. Results come back as a
 * return code plus an ArchiveInfo, which is released before it is used for the next unpacking.
 */
#include "base/filearchive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/md5.h"
#include "testsupport/scoped_env.h"
#include "testsupport/unprivileged.h"

// Handed to posix_spawnp below, so that md5sum runs with the environment of the test process.
extern char** environ;

using namespace std::string_literals;
namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;
namespace fs = std::filesystem;

// The 32 hexadecimal digits of the digest start right after this text, so its position plus its
// length locates them in an archive.
const char kKey[] = "Checksum = \"";

// A binary payload with line ends, carriage returns and zero bytes.
std::string Payload(int n, int seed) {
  // Since 31 is odd, the values run through all 256 bytes before they repeat, so the 3000-byte
  // payload contains every byte value.
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((i * 31 + seed) % 256);
  // The s suffix keeps the zero byte and what follows it; a plain literal would end there. The
  // suffix adds 8 bytes, so Payload(10, 2) is 18 bytes long.
  return s + "\r\n\n\0tail"s;
}

std::string Md5Of(const std::string& data) {
  MD5 md5;
  md5.update(reinterpret_cast<const unsigned char*>(data.data()),
             static_cast<unsigned int>(data.size()));
  // The digest has to be finalized before its text is requested. The unique_ptr then owns the
  // returned array and frees it with delete[].
  md5.finalize();
  std::unique_ptr<char[]> hex(md5.hex_digest());
  return hex.get();
}

// Puts the right digest into an archive text that was edited.
std::string Reseal(std::string archive) {
  // Expects a text that contains the checksum line; the first match is taken, which is the one in
  // the header.
  const size_t at = archive.find(kKey) + std::strlen(kKey);
  // The digest covers the archive with the placeholder in the digest field, since a digest cannot
  // include itself. The placeholder must therefore be in place before Md5Of runs, and being 32
  // characters long it leaves the other offsets unchanged.
  archive.replace(at, 32, kArchiveDigestPlaceholder);
  archive.replace(at, 32, Md5Of(archive));
  return archive;
}

// The digest md5sum computes for a file (run without a shell).
std::string Md5sum(const std::string& file, const TempDir& dir) {
  const std::string out = dir.file("md5sum.out");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 is the standard output of the child, so the printed digest lands in a file
  // without shell redirection.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const char* argv[] = {"md5sum", file.c_str(), nullptr};
  pid_t pid;
  // A failed start, for example because md5sum is not installed, gives an empty string, which the
  // calling test turns into a skip.
  if (posix_spawnp(&pid, "md5sum", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
    return "";
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // Waiting for the child ensures that its output is complete before it is read. The digest is the
  // first 32 characters of the line, ahead of the file name.
  waitpid(pid, &status, 0);
  return TempDir::read(out).substr(0, 32);
}

bool DirEmpty(const std::string& dir) { return fs::is_empty(dir); }

// Shared setting of the archive tests: a source tree under base_, the archive at x.arc and the
// target out, which SetUp leaves uncreated so that unpacking has to make it.
class FileArchive : public testing::Test {
 protected:
  void SetUp() override {
    base_ = dir_.file("base");
    fs::create_directories(base_ + "/data/sub");
    // An empty directory gets no entry: the archive of this tree counts three files.
    fs::create_directories(base_ + "/data/empty");
    dir_.write("base/data/a.txt", "alpha\n");
    dir_.write("base/data/sub/b.txt", Payload(3000, 1));
    dir_.write("base/top.bin", Payload(10, 2));
    archive_ = dir_.file("x.arc");
    target_ = dir_.file("out");
  }
  int Write() {
    // Two names give three entries, because the directory is walked: data/a.txt is index 0,
    // data/sub/b.txt index 1 and top.bin index 2. The tests rely on this order when they index
    // info_.
    const char* names[] = {"data", "top.bin"};
    return WriteArchiveFile(archive_.c_str(), base_.c_str(), 2, names, "Seat Archive");
  }
  std::string ArchiveText() const { return TempDir::read(archive_); }
  // Overwrites the same x.arc that Write produces, so the next unpacking reads the edited text.
  void Replace(const std::string& text) const { dir_.write("x.arc", text); }

  TempDir dir_;
  std::string base_, archive_, target_;
  ArchiveInfo info_{};
};

TEST_F(FileArchive, RoundTripIsByteIdentical) {
  ASSERT_EQ(Write(), 0);
  const std::string text = ArchiveText();
  EXPECT_EQ(text.rfind("Korvel V3.9.17\nArchive File V1.0\n\nauthor: ", 0), 0u);
  EXPECT_NE(text.find("Archive File Type = \"Seat Archive\"\nNumber of Files in Archive = 3\n"
                      "Checksum = \""),
            std::string::npos);
  // Pins the entry layout: a line of 88 dashes, the running number, the name with backslashes
  // between levels, the size, then the raw contents and one more line end. The size counts the
  // contents alone, so "alpha" and its line end give 6.
  EXPECT_NE(text.find("\n\n\n" + std::string(88, '-') +
                      "\nNumber of File = 1\n"
                      "Archive Filename = \"data\\a.txt\"\nFile Size = 6\nalpha\n\n" +
                      std::string(88, '-') +
                      "\nNumber of File = 2\n"
                      "Archive Filename = \"data\\sub\\b.txt\"\n"),
            std::string::npos)
      << text.substr(0, 600);
  EXPECT_NE(text.find("Archive Filename = \"top.bin\"\nFile Size = 18\n"), std::string::npos);

  ASSERT_EQ(UnpackArchiveFile(archive_.c_str(), target_.c_str(), nullptr, &info_), 0);
  EXPECT_EQ(info_.nrFiles, 3);
  EXPECT_EQ(info_.checksumOk, 1);
  EXPECT_STREQ(info_.archiveType, "Seat Archive");
  for (const char* f : {"data/a.txt", "data/sub/b.txt", "top.bin"}) {
    EXPECT_EQ(TempDir::read(target_ + "/" + f), TempDir::read(base_ + "/" + f)) << f;
  }
  // The reported names are full paths below the target, with the stored backslashes turned back
  // into slashes.
  EXPECT_STREQ(info_.filenames[1], (target_ + "/data/sub/b.txt").c_str());
  EXPECT_EQ(info_.extracted[0] + info_.extracted[1] + info_.extracted[2], 3);
  testing::internal::CaptureStdout();
  EXPECT_EQ(PrintArchiveInfo(&info_), 3);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("(checksum ok)\n\nNr of file: 3\n1 / 3: '"), std::string::npos);
  EXPECT_NE(printed.find("' (successfully written)\n"), std::string::npos);
  FreeArchiveInfo(&info_);
  // Releasing also resets the count and the pointer, which lets the tests use one info_ for
  // several unpackings in a row.
  EXPECT_EQ(info_.nrFiles, 0);
  EXPECT_EQ(info_.filenames, nullptr);
}

// Compares the digest with that of a separate program, since a mistake shared by the writer and
// the reader would still pass the round trip.
TEST_F(FileArchive, HeaderDigestIsMd5sumOfArchiveWithPlaceholder) {
  ASSERT_EQ(Write(), 0);
  std::string text = ArchiveText();
  const size_t at = text.find(kKey) + std::strlen(kKey);
  const std::string digest = text.substr(at, 32);
  text.replace(at, 32, kArchiveDigestPlaceholder);
  const std::string sealed = dir_.write("placeholder.arc", text);
  const std::string expected = Md5sum(sealed, dir_);
  if (expected.empty()) GTEST_SKIP() << "md5sum not available";
  EXPECT_EQ(digest, expected);
}

TEST_F(FileArchive, OneFlippedByteWritesNothing) {
  ASSERT_EQ(Write(), 0);
  std::string text = ArchiveText();
  const size_t at = text.find("alpha");
  // Changing the case keeps the length, so the structure still parses and three files are
  // reported; the digest alone reveals the change. That no file appears shows that it is checked
  // before the first write.
  text[at] = 'A';
  Replace(text);
  // DirEmpty needs an existing directory, because fs::is_empty throws when the path is missing.
  fs::create_directories(target_);
  EXPECT_EQ(UnpackArchiveFile(archive_.c_str(), target_.c_str(), nullptr, &info_), 3);
  EXPECT_EQ(info_.checksumOk, 0);
  EXPECT_EQ(info_.nrFiles, 3);
  EXPECT_EQ(info_.extracted[0] + info_.extracted[1] + info_.extracted[2], 0);
  EXPECT_TRUE(DirEmpty(target_));
  testing::internal::CaptureStdout();
  PrintArchiveInfo(&info_);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("(*** checksum error ***)"), std::string::npos);
  EXPECT_NE(printed.find("(*** not extracted ***)"), std::string::npos);
  FreeArchiveInfo(&info_);
}

TEST_F(FileArchive, DamagedArchivesWriteNothing) {
  ASSERT_EQ(Write(), 0);
  const std::string good = ArchiveText();
  const size_t count_at = good.find("Number of Files in Archive = 3");
  // The resealed cases carry a correct digest, so the reader has to refuse them for their
  // structure or their numbers. The offsets follow from the text: the count line with its one
  // digit has 30 characters, so count_at + 31 cuts just after its line end.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"truncated in the header", good.substr(0, 60)},
      {"truncated in the last file", good.substr(0, good.size() - 120)},
      {"truncated after the count", good.substr(0, count_at + 31)},
      {"announces more entries",
       Reseal(std::string(good).replace(count_at, 30, "Number of Files in Archive = 5"))},
      {"announces two billion entries",
       Reseal(std::string(good).replace(count_at, 30, "Number of Files in Archive = 2000000000"))},
      {"negative count",
       Reseal(std::string(good).replace(count_at, 30, "Number of Files in Archive = -1"))},
      {"size beyond the end",
       Reseal(std::string(good).replace(good.find("File Size = 6"), 13, "File Size = 999999"))},
      {"missing separator",
       Reseal(std::string(good).replace(good.find("File Size = 6"), 13, "File Size 6"))},
      {"binary junk",
       "\x7f"
       "ELF\x01\x02\x00\x00junk"},
      {"empty", ""},
  };
  for (const auto& [what, text] : cases) {
    Replace(text);
    // A fresh target for every case, so that a file left by one case cannot be blamed on the next.
    fs::remove_all(target_);
    fs::create_directories(target_);
    EXPECT_EQ(UnpackArchiveFile(archive_.c_str(), target_.c_str(), nullptr, &info_), 3) << what;
    EXPECT_TRUE(DirEmpty(target_)) << what;
    FreeArchiveInfo(&info_);
  }
}

TEST_F(FileArchive, NamesLeavingTheTargetAreNeverWritten) {
  const char* names[] = {"top.bin"};
  ASSERT_EQ(WriteArchiveFile(archive_.c_str(), base_.c_str(), 1, names, nullptr), 0);
  const std::string one = ArchiveText();
  EXPECT_NE(one.find("Archive File Type = \"\"\n"), std::string::npos);
  // Build entries with hostile names from the one good entry.
  const size_t sep = one.find(std::string(88, '-'));
  // 88 dashes and a line end make 89 characters. head thus keeps the header and the opening
  // separator, and entry is everything after them, ready to be repeated.
  const std::string head = one.substr(0, sep + 89);
  const std::string entry = one.substr(sep + 89);
  std::string text = head;
  const char* hostile[] = {"..\\x.txt",  "/abs.txt",          "C:\\drive.txt",
                           "ok/fwd.txt", "a\\..\\..\\up.txt", "fine.txt"};
  for (int i = 0; i < 6; ++i) {
    std::string e = entry;
    e.replace(e.find("top.bin"), 7, hostile[i]);
    // The first "= 1" in an entry is its running number; the one in "File Size = 18" comes later
    // and stays as it is.
    e.replace(e.find("= 1"), 3, "= " + std::to_string(i + 1));
    text += e;
  }
  // The header must announce the six entries that were appended, and the digest is renewed last
  // because it covers this edit as well.
  text.replace(text.find("Archive = 1"), 11, "Archive = 6");
  Replace(Reseal(text));
  // Refused names do not make the call fail: it returns 0, and the zero in extracted is the sign
  // that an entry was left out. A forward slash inside a relative name is accepted.
  ASSERT_EQ(UnpackArchiveFile(archive_.c_str(), target_.c_str(), nullptr, &info_), 0);
  EXPECT_EQ(info_.checksumOk, 1);
  const int expected[] = {0, 0, 0, 1, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(info_.extracted[i], expected[i]) << hostile[i];
  EXPECT_EQ(TempDir::read(target_ + "/ok/fwd.txt"), Payload(10, 2));
  EXPECT_EQ(TempDir::read(target_ + "/fine.txt"), Payload(10, 2));
  EXPECT_FALSE(fs::exists(dir_.file("x.txt")));
  EXPECT_FALSE(fs::exists("/abs.txt"));
  FreeArchiveInfo(&info_);
}

// The callback is a plain function that receives a path and no context, so its call count lives in
// a global, which the test resets before use.
int g_calls = 0;
int SkipFirst(const char*) { return ++g_calls == 1 ? ARCHIVE_SKIP : 0; }
int Cancel(const char*) { return ARCHIVE_CANCEL; }

TEST_F(FileArchive, OverwriteCallback) {
  ASSERT_EQ(Write(), 0);
  fs::create_directories(target_ + "/data/sub");
  dir_.write("out/data/a.txt", "mine");
  dir_.write("out/data/sub/b.txt", "mine too");
  chmod((target_ + "/data/sub/b.txt").c_str(), 0600);
  g_calls = 0;
  ASSERT_EQ(UnpackArchiveFile(archive_.c_str(), target_.c_str(), SkipFirst, &info_), 0);
  // Three files are unpacked but two calls are made: the callback is asked about files that
  // already exist, and top.bin does not. The first answer skips a.txt, the second, 0, lets b.txt
  // be replaced.
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(TempDir::read(target_ + "/data/a.txt"), "mine");
  EXPECT_EQ(info_.extracted[0], 0);
  EXPECT_EQ(TempDir::read(target_ + "/data/sub/b.txt"), Payload(3000, 1));
  EXPECT_EQ(info_.extracted[2], 1);
  // A replaced file keeps its permissions.
  struct stat st;
  ASSERT_EQ(stat((target_ + "/data/sub/b.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  FreeArchiveInfo(&info_);

  dir_.write("out/data/a.txt", "mine");
  // With top.bin gone, its absence after the call shows that cancelling ends the whole run, not
  // just the entry that was asked about.
  fs::remove(target_ + "/top.bin");
  EXPECT_EQ(UnpackArchiveFile(archive_.c_str(), target_.c_str(), Cancel, &info_), 6);
  EXPECT_EQ(TempDir::read(target_ + "/data/a.txt"), "mine");
  // The run stopped at the first entry, so the third was never reached and keeps its filler name.
  EXPECT_STREQ(info_.filenames[2], "[unknown]");
  EXPECT_FALSE(fs::exists(target_ + "/top.bin"));
  FreeArchiveInfo(&info_);
}

TEST_F(FileArchive, BlockedDirectoryFailsOnlyItsEntries) {
  ASSERT_EQ(Write(), 0);
  dir_.write("out/data", "a file where a directory belongs");
  // Code 4 reports that a directory could not be made. Both entries below data fail, but the run
  // goes on to top.bin.
  EXPECT_EQ(UnpackArchiveFile(archive_.c_str(), target_.c_str(), nullptr, &info_), 4);
  EXPECT_EQ(info_.extracted[0], 0);
  EXPECT_EQ(info_.extracted[1], 0);
  EXPECT_EQ(info_.extracted[2], 1);
  EXPECT_EQ(TempDir::read(target_ + "/top.bin"), Payload(10, 2));
  FreeArchiveInfo(&info_);
}

TEST_F(FileArchive, DefaultTargetIsTheArchivesDirectory) {
  const char* names[] = {"top.bin"};
  ASSERT_EQ(WriteArchiveFile(archive_.c_str(), base_.c_str(), 1, names, "t"), 0);
  // A null target unpacks beside the archive, here directly into the temporary directory.
  ASSERT_EQ(UnpackArchiveFile(archive_.c_str(), nullptr, nullptr, &info_), 0);
  EXPECT_EQ(TempDir::read(dir_.file("top.bin")), Payload(10, 2));
  FreeArchiveInfo(&info_);
}

TEST_F(FileArchive, WriteFailures) {
  ASSERT_EQ(Write(), 0);
  const std::string before = ArchiveText();
  // The readable file comes first, so the failure on the second name arises with a valid input
  // already listed, and the earlier archive still has to survive.
  const char* missing[] = {"top.bin", "no-such-file"};
  EXPECT_EQ(WriteArchiveFile(archive_.c_str(), base_.c_str(), 2, missing, "t"), 3);
  EXPECT_EQ(ArchiveText(), before);  // the earlier archive stays
  const std::string nowhere = dir_.file("no/such/dir/x.arc");
  const char* names[] = {"top.bin"};
  EXPECT_EQ(WriteArchiveFile(nowhere.c_str(), base_.c_str(), 1, names, "t"), 2);
  EXPECT_EQ(UnpackArchiveFile(nowhere.c_str(), nullptr, nullptr, &info_), 2);
  FreeArchiveInfo(&info_);
  // No temporary file is left behind.
  int entries = 0;
  // Looks at the top level alone, where x.arc is the one regular file expected; base is a
  // directory and is not counted.
  for (const auto& e : fs::directory_iterator(dir_.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

TEST_F(FileArchive, EmptyArchive) {
  // With a count of 0 the name list may be null. The result is a valid archive with a matching
  // digest.
  ASSERT_EQ(WriteArchiveFile(archive_.c_str(), base_.c_str(), 0, nullptr, "t"), 0);
  ASSERT_EQ(UnpackArchiveFile(archive_.c_str(), target_.c_str(), nullptr, &info_), 0);
  EXPECT_EQ(info_.nrFiles, 0);
  EXPECT_EQ(info_.checksumOk, 1);
  FreeArchiveInfo(&info_);
}

// What the writer writes, unpacking reads back: names and archive types at
// the longest length that fits a value line are written and read back whole,
// one character more is refused when writing (the earlier archive stays);
// header keywords inside the archive type, the system, names and contents
// change nothing.
TEST_F(FileArchive, WrittenArchivesReadBackAtAndPastEveryLimit) {
  ASSERT_EQ(Write(), 0);
  const std::string before = ArchiveText();
  const std::string separator(88, '-');
  // Round trip of one file `name` (relative, "/"-separated) with `type`.
  auto roundTrip = [&](const std::string& name, const std::string& type,
                       const std::string& content) {
    const std::string base = dir_.file("rt");
    // Both trees are removed first, so the comparison below cannot succeed on a file from an
    // earlier round.
    fs::remove_all(base);
    fs::remove_all(target_);
    // A name may contain levels, and one keyword used as a name has slashes in its date, so the
    // parent directories are made from the whole path.
    fs::create_directories(fs::path(base + "/" + name).parent_path());
    dir_.write("rt/" + name, content);
    const char* names[] = {name.c_str()};
    const int written = WriteArchiveFile(archive_.c_str(), base.c_str(), 1, names, type.c_str());
    // A refused write returns here, before info_ is filled, so there is nothing to release.
    if (written != 0) return written;
    const int unpacked = UnpackArchiveFile(archive_.c_str(), target_.c_str(), nullptr, &info_);
    EXPECT_EQ(unpacked, 0) << name.size() << " " << type.substr(0, 40);
    EXPECT_EQ(info_.checksumOk, 1);
    EXPECT_STREQ(info_.archiveType, type.c_str());
    EXPECT_EQ(TempDir::read(target_ + "/" + name), content) << name.size();
    FreeArchiveInfo(&info_);
    return written;
  };
  // Names: three levels, the last of 255 characters (the longest file name).
  auto nameOf = [](size_t length) {
    // The rest of the length is split over two directory names, so that no level exceeds 255
    // characters. For 300: 300 - 255 - 2 = 43, split into 21 and 22, and 21 + 1 + 22 + 1 + 255 =
    // 300. The length must be at least 259, or a directory name would be empty.
    const std::string last(255, 'f');
    const size_t first = (length - 255 - 2) / 2;
    return std::string(first, 'd') + "/" + std::string(length - 255 - 2 - first, 'e') + "/" + last;
  };
  EXPECT_EQ(roundTrip(nameOf(300), "t", "three hundred"), 0);
  // 478 characters for a name and 477 for a type are the same limit: 'Archive Filename = "' takes
  // 20 characters and 'Archive File Type = "' takes 21, so with the closing quote both lines come
  // to 499.
  EXPECT_EQ(roundTrip(nameOf(478), "t", "longest"), 0);
  EXPECT_EQ(roundTrip(nameOf(479), "t", "too long"), 3);
  EXPECT_EQ(roundTrip("x", std::string(477, 'T'), "longest type"), 0);
  for (const std::string& type :
       {std::string(478, 'T'), std::string(3000, 'T'), std::string("a \"quoted\" type"),
        std::string("two\nlines"), std::string("Checksum = \"")}) {
    // Puts a known archive in place, so that the comparison after the refused write has something
    // to protect.
    Write();
    const std::string kept = ArchiveText();
    EXPECT_EQ(roundTrip("x", type, "refused"), 3) << type.substr(0, 40);
    EXPECT_EQ(ArchiveText(), kept);
  }
  const char* names[] = {"a\"b"};
  // The file does exist, so code 3 comes from the quote in its name, which would end the quoted
  // value early, and not from a missing input.
  dir_.write("base/a\"b", "quote");
  EXPECT_EQ(WriteArchiveFile(archive_.c_str(), base_.c_str(), 1, names, "t"), 3);
  // A backslash inside a name found in a directory would read back as a level.
  fs::create_directories(base_ + "/bs");
  dir_.write("base/bs/a\\b", "backslash");
  const char* tree[] = {"bs"};
  EXPECT_EQ(WriteArchiveFile(archive_.c_str(), base_.c_str(), 1, tree, "t"), 3);

  // Every header keyword (without quotes where a quote cannot be stored) in
  // the archive type, the system, a name and the contents.
  const std::vector<std::string> keywords = {"Korvel V3.9.17",
                                             "Archive File V1.0",
                                             "author: someone",
                                             "creation date: 1/2/2003, 4:05",
                                             "system: other",
                                             "Archive File Type = ",
                                             "Number of Files in Archive = 9",
                                             "Checksum = ",
                                             "Number of File = 7",
                                             "Archive Filename = ",
                                             "File Size = 99",
                                             separator};
  std::string all;
  for (const std::string& k : keywords) all += k + "\n";
  // Adds a complete checksum line with the placeholder to the contents. The writer must fill in
  // the digest in the header and leave this copy alone, or the file would come back changed.
  all += kKey + std::string(kArchiveDigestPlaceholder) + "\"\n";
  for (const std::string& k : keywords) {
    EXPECT_EQ(roundTrip("x", k, "type"), 0) << k;
    EXPECT_EQ(roundTrip("d/" + k, "t", "name"), 0) << k;
    EXPECT_EQ(roundTrip("x", "t", k + "\n" + all), 0) << k;
  }
  // The writer takes the system line of the header from the SYSTEM variable. The added values try
  // to start header lines of their own with line ends, or leave the value blank; each archive must
  // still read back with its real type and digest.
  std::vector<std::string> systems = keywords;
  systems.push_back(kKey);
  systems.push_back(kKey + std::string(kArchiveDigestPlaceholder) + "\"");
  systems.push_back("x\nChecksum = \"");
  systems.push_back("x\rArchive File Type = \"forged\"\nChecksum = \"");
  systems.push_back("Debian GNU/Linux 12");  // the reader takes one word
  systems.push_back("");
  systems.push_back("   ");
  for (const std::string& system : systems) {
    korvel_test::ScopedEnv env("SYSTEM", system);
    EXPECT_EQ(roundTrip("x", "t", "system"), 0) << system;
    EXPECT_EQ(ArchiveText().find("forged"), std::string::npos);
  }
  EXPECT_NE(before, "");
}

// No symbolic link below the target is followed or replaced: a directory
// level that is a link fails its entries (4), a file name that is a link
// fails its entry (5); nothing is written through them, the rest unpacks.
TEST_F(FileArchive, LinksBelowTheTargetAreNeverFollowed) {
  ASSERT_EQ(Write(), 0);
  const std::string outside = dir_.file("outside");
  // The outside tree has a matching sub directory, so following the link would succeed in writing
  // both files there and the checks below would notice.
  fs::create_directories(outside + "/sub");
  dir_.write("outside/top.bin", "outside file");
  fs::create_directories(target_);
  fs::create_directory_symlink(outside, target_ + "/data");
  EXPECT_EQ(UnpackArchiveFile(archive_.c_str(), target_.c_str(), nullptr, &info_), 4);
  EXPECT_EQ(info_.extracted[0] + info_.extracted[1], 0);
  EXPECT_EQ(info_.extracted[2], 1);
  EXPECT_FALSE(fs::exists(outside + "/a.txt"));
  EXPECT_FALSE(fs::exists(outside + "/sub/b.txt"));
  EXPECT_TRUE(fs::is_symlink(target_ + "/data"));
  FreeArchiveInfo(&info_);

  // One level deeper, and the file itself.
  fs::remove_all(target_);
  fs::create_directories(target_ + "/data");
  fs::create_directory_symlink(outside + "/sub", target_ + "/data/sub");
  fs::create_symlink(outside + "/top.bin", target_ + "/top.bin");
  // Two entries fail in this run, b.txt at the linked directory and top.bin at the linked file,
  // and the call returns the 5 of the file.
  EXPECT_EQ(UnpackArchiveFile(archive_.c_str(), target_.c_str(), nullptr, &info_), 5);
  EXPECT_EQ(info_.extracted[0], 1);
  EXPECT_EQ(info_.extracted[1], 0);
  EXPECT_EQ(info_.extracted[2], 0);
  EXPECT_EQ(TempDir::read(target_ + "/data/a.txt"), "alpha\n");
  EXPECT_FALSE(fs::exists(outside + "/sub/b.txt"));
  EXPECT_EQ(TempDir::read(outside + "/top.bin"), "outside file");
  EXPECT_TRUE(fs::is_symlink(target_ + "/top.bin"));
  FreeArchiveInfo(&info_);

  // A target that is itself a link is the caller's choice and is followed.
  fs::remove_all(target_);
  const std::string real = dir_.file("real");
  fs::create_directories(real);
  fs::create_directory_symlink(real, target_);
  EXPECT_EQ(UnpackArchiveFile(archive_.c_str(), target_.c_str(), nullptr, &info_), 0);
  EXPECT_EQ(TempDir::read(real + "/data/sub/b.txt"), Payload(3000, 1));
  FreeArchiveInfo(&info_);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// Run as an unprivileged user (a forked child when the tests run as root).
TEST_F(FileArchive, UnreadableFileFailsTheWrite) {
  ASSERT_EQ(Write(), 0);
  const std::string before = ArchiveText();
  auto unprivileged = [&] {
    // Mode 0 does not stop root from reading, which is why this step needs an unprivileged user.
    ASSERT_EQ(chmod((base_ + "/data/sub/b.txt").c_str(), 0), 0);
    EXPECT_EQ(Write(), 3);
    EXPECT_EQ(ArchiveText(), before);
    // Gives the file its permissions back, so the source tree is readable again after the check.
    chmod((base_ + "/data/sub/b.txt").c_str(), 0644);
  };
  EXPECT_TRUE(korvel_test::RunUnprivileged({dir_.path()}, unprivileged));
}

}  // namespace KORVEL_UNITY_ID
