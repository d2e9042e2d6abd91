/*
 * Checks the configuration reader from its tokens up to whole files. The scanner tests turn text
 * into a string of tokens and compare that with a table. The handler tests register small read and
 * write functions that keep their entries in global maps, then load, save and load again to see
 * which sections reach which handler and what is written back. Scanner and registry are global
 * state, so the fixture resets them around each test. The user type is settled once per process
 * and is therefore tested in child processes.
 */
#include "misc/cfg_handler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "misc/cfg_internal.h"
#include "misc/tests/misc_test_support.h"

namespace KORVEL_UNITY_ID {

using korvel_test::CapturedOutput;
using korvel_test::TempDir;

// Every token of `text` as "W:word", "N:number", "S:string", ",", "=", "LE".
struct Scan {
  std::string tokens;
  // What the scanner printed to standard output during the scan: the characters that belong to no
  // token.
  std::string echoed;
};

// Line mode reports line ends as tokens of their own; the free mode treats them as blanks.
Scan ScanText(const std::string& text, bool line_mode) {
  TempDir dir;
  std::string file = dir.write("in.txt", text);
  Scan scan;
  // Starts before the file is opened and is read after it is closed, so the output of the whole
  // scan is in it.
  CapturedOutput capture;
  EXPECT_EQ(line_mode ? CFG_OpenFileWithLFs(file.c_str()) : CFG_OpenFile(file.c_str()), 0);
  char buffer[CFG_TOKEN_BUFFER_SIZE];
  for (int kind; (kind = CFG_GetToken(buffer)) != CFG_TOKEN_EOF;) {
    if (!scan.tokens.empty()) scan.tokens += ' ';
    double number;
    char text_of_number[64];
    switch (kind) {
      case CFG_TOKEN_WORD:
        scan.tokens += std::string("W:") + buffer;
        break;
      case CFG_TOKEN_NUMBER:
        // For a number the buffer holds the bytes of a double, not text. memcpy reads them without
        // assuming that the char buffer is aligned for a double.
        std::memcpy(&number, buffer, sizeof number);
        std::snprintf(text_of_number, sizeof text_of_number, "N:%g", number);
        scan.tokens += text_of_number;
        break;
      case CFG_TOKEN_STRING:
        scan.tokens += std::string("S:") + buffer;
        break;
      case CFG_TOKEN_COMMA:
        scan.tokens += ",";
        break;
      case CFG_TOKEN_EQUALS:
        scan.tokens += "=";
        break;
      case CFG_TOKEN_LINE_END:
        scan.tokens += "LE";
        break;
    }
  }
  EXPECT_EQ(CFG_CloseFile(), 0);
  scan.echoed = capture.Out();
  return scan;
}

// A number needs a digit before its point: "-.5" echoes "-." and yields 5, and the second point of
// "1.5.5" is echoed too. An exponent without digits is given back, so "1e x" is 1, e and x.
// Several empty lines make one LE, and a comment swallows its own line end, which is why x and y
// have none between them. A # or a quote that is never closed is echoed, and the text after it is
// scanned as usual.
TEST(CfgScanner, TokenLanguage) {
  struct Case {
    const char* text;
    bool line_mode;
    const char* tokens;
    const char* echoed;
  } cases[] = {
      {"1.5.5", false, "N:1.5 N:5", "."},
      {"12abc", false, "N:12 W:abc", ""},
      {"5e5e5", false, "N:500000 W:e5", ""},
      {"-.5", false, "N:5", "-."},
      {"+3 -2.5e-1 4E+2 7. 1e x", false, "N:3 N:-0.25 N:400 N:7 N:1 W:e W:x", ""},
      {"_a;b:c(d) A_1b", false, "W:a W:b W:c W:d W:A_1b", "_;:()"},
      {"a = 1\n\n\n", true, "W:a = N:1 LE", ""},
      {"a = 1\n\n\n", false, "W:a = N:1", ""},
      {"# comment line\nx # comment\r\ny\r\n\r\nz", true, "W:x W:y LE W:z", ""},
      {"x # no line feed", false, "W:x W:no W:line W:feed", "#"},
      {"\"two\nlines\\\" x\"", false, "S:two\nlines\\ W:x", "\""},
      {"\"unterminated", false, "W:unterminated", "\""},
      {"k=\"v\",1", false, "W:k = S:v , N:1", ""},
      {"\xe4\v\f", false, "", "\xe4\v\f"},
  };
  for (const Case& c : cases) {
    Scan scan = ScanText(c.text, c.line_mode);
    EXPECT_EQ(scan.tokens, c.tokens) << c.text;
    EXPECT_EQ(scan.echoed, c.echoed) << c.text;
  }
}

TEST(CfgScanner, LongWordsAndStringsAreCutInTheBuffer) {
  // 1023 characters are kept and the rest of the token is consumed, not handed out as a second
  // token: the string follows right after the word.
  const std::string word(5000, 'w');
  Scan scan = ScanText(word + " \"" + std::string(3000, 's') + "\" 1", false);
  EXPECT_EQ(scan.tokens, "W:" + std::string(1023, 'w') + " S:" + std::string(1023, 's') + " N:1");
}

TEST(CfgScanner, ScanUntilCollectsRawTokens) {
  TempDir dir;
  std::string file = dir.write("in.txt", "a  = \"x y\" # c\n 1.50 , b\nSTOP 2");
  ASSERT_EQ(CFG_OpenFile(file.c_str()), 0);
  char text[100];
  EXPECT_EQ(CFG_ScanUntil(CFG_TOKEN_WORD, "STOP", text, sizeof text), 0);
  // Tokens are joined by single blanks and keep their spelling, so 1.50 does not become 1.5. The
  // comment disappears together with its line end, while the line end after b is kept. STOP itself
  // is consumed but not copied.
  EXPECT_STREQ(text, "a = \"x y\" 1.50 , b \n ");
  char buffer[CFG_TOKEN_BUFFER_SIZE];
  EXPECT_EQ(CFG_GetToken(buffer), CFG_TOKEN_NUMBER);  // free mode again
  // Reaching the end of the file gives 2, even when CFG_TOKEN_EOF is what was asked for.
  EXPECT_EQ(CFG_ScanUntil(CFG_TOKEN_EOF, nullptr, text, sizeof text), 2);
  CFG_CloseFile();

  ASSERT_EQ(CFG_OpenFile(file.c_str()), 0);
  // With 8 bytes, "a = " takes four and the quoted string needs five more. A token that does not
  // fit is left out whole, so the buffer ends after a complete one.
  EXPECT_EQ(CFG_ScanUntil(CFG_TOKEN_WORD, "STOP", text, 8), 3);  // "a = " fits, the string not
  EXPECT_STREQ(text, "a = ");
  double two = 2;
  // A number is passed as a pointer to a double and compared by value. The search goes on after
  // the overflow, in the same open file.
  EXPECT_EQ(CFG_ScanUntil(CFG_TOKEN_NUMBER, &two, text, sizeof text), 0);
  CFG_CloseFile();
}

TEST(CfgScanner, ReadErrorEndsTheInputAndTheProcessGoesOn) {
  TempDir dir;
  CapturedOutput capture;
  ASSERT_EQ(CFG_OpenFile(dir.path().c_str()), 0);  // a directory opens, reading fails
  char buffer[CFG_TOKEN_BUFFER_SIZE];
  // A failed read looks like the end of the file to the caller; only CFG_ScanFailed() tells the
  // two apart.
  EXPECT_EQ(CFG_GetToken(buffer), CFG_TOKEN_EOF);
  EXPECT_EQ(CFG_ScanFailed(), 1);
  CFG_CloseFile();
  // Closing the file clears the error, so it does not carry over to the next one.
  EXPECT_EQ(CFG_ScanFailed(), 0);
  EXPECT_EQ(CFG_LoadConfiguration(dir.path().c_str(), 0), 2);
  EXPECT_NE(capture.Err().find("Is a directory"), std::string::npos) << capture.Err();
  EXPECT_EQ(CFG_OpenFile(dir.file("missing").c_str()), 1);
  // A pipe would wait for a writer, a device might never end.
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  EXPECT_EQ(CFG_OpenFile(dir.file("pipe").c_str()), 1);
  // Refused on opening with 1, so the endless input is not read at all.
  EXPECT_EQ(CFG_LoadConfiguration("/dev/zero", 0), 1);
}

// Section handlers that keep "key = value" entries and log their calls.
std::map<std::string, std::map<std::string, std::string>> g_values;
// The section names in the order of the calls, with " early" added if the loader passed that flag.
std::vector<std::string> g_calls;
int g_version = -1, g_revision = -1;

// A read handler has to consume its section up to and including ENDSECTION. The 77 for malformed
// entries is this test's own number, which lets the tests see that the loader passes a handler's
// result on.
int ReadEntries(const std::string& section, int early) {
  g_calls.push_back(section + (early ? " early" : ""));
  CFG_GetCfgFileVersion(&g_version, &g_revision);
  char key[CFG_TOKEN_BUFFER_SIZE], token[CFG_TOKEN_BUFFER_SIZE];
  for (;;) {
    int kind = CFG_GetToken(key);
    // The comparison is case-sensitive: "endsection" is taken for a key, the missing = after it
    // then gives 77.
    if (kind == CFG_TOKEN_WORD && std::strcmp(key, "ENDSECTION") == 0) return 0;
    if (kind != CFG_TOKEN_WORD || CFG_GetToken(token) != CFG_TOKEN_EQUALS) return 77;
    kind = CFG_GetToken(token);
    if (kind == CFG_TOKEN_STRING || kind == CFG_TOKEN_WORD) {
      g_values[section][key] = token;
    } else if (kind == CFG_TOKEN_NUMBER) {
      double v;
      std::memcpy(&v, token, sizeof v);
      // to_string() writes six decimals, so 1 is kept as "1.000000". WriteEntries() saves that as
      // a string, and the next load returns the same text.
      g_values[section][key] = std::to_string(v);
    } else {
      return 77;
    }
  }
}

int WriteEntries(const std::string& section, std::FILE* file) {
  // find() rather than [], which would add an empty section and upset the later comparison of the
  // maps.
  auto entries = g_values.find(section);
  if (entries == g_values.end()) return 0;
  // Only the body is written here; the SECTION and ENDSECTION lines come from the library. The map
  // puts the keys in sorted order.
  for (const auto& [key, value] : entries->second)
    std::fprintf(file, "%s = \"%s\"\n", key.c_str(), value.c_str());
  return 0;
}

// The callbacks get no section name, so one specialisation per section ties the name to a pair of
// plain functions.
template <int N>
struct Handler;
#define KORVEL_TEST_HANDLER(N, NAME)                                       \
  template <>                                                              \
  struct Handler<N> {                                                      \
    static int Read(int early) { return ReadEntries(NAME, early); }        \
    static int Write(std::FILE* file) { return WriteEntries(NAME, file); } \
  };
KORVEL_TEST_HANDLER(0, "PUB")
KORVEL_TEST_HANDLER(1, "PRIV")
KORVEL_TEST_HANDLER(2, "BOTH")
#undef KORVEL_TEST_HANDLER

class CfgHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registrations and stored sections outlive a test within the process; without the reset a
    // second RegisterAll() would get 5 for names already known.
    cfg_detail::reset();
    g_values.clear();
    g_calls.clear();
    g_version = g_revision = -1;
  }
  void TearDown() override { cfg_detail::reset(); }
  // An ASSERT that fails in here leaves only this function; the test that called it goes on.
  void RegisterAll() {
    ASSERT_EQ(CFG_RegisterCfgHandler("PUB", CFG_KIND_PUBLIC, Handler<0>::Write, Handler<0>::Read),
              0);
    ASSERT_EQ(CFG_RegisterCfgHandler("PRIV", CFG_KIND_PRIVATE, Handler<1>::Write, Handler<1>::Read),
              0);
    ASSERT_EQ(CFG_RegisterCfgHandler("BOTH", CFG_KIND_BOTH, Handler<2>::Write, Handler<2>::Read),
              0);
  }
  // Writes the same file name each time, so a second load in a test replaces the first text.
  int Load(const std::string& text, int early = 0) {
    return CFG_LoadConfiguration(dir_.write("load.cfg", text).c_str(), early);
  }
  TempDir dir_;
};

const char kHeader[] = "KORVEL_CONFIGURATION_FILE\nVERSION = 3\nREVISION = 9\nPUBLIC = 1\n";

TEST_F(CfgHandlerTest, HeaderAndSectionSyntax) {
  RegisterAll();
  struct Case {
    std::string text;
    int result;
    // What the handler saw and the type of the file: 0 public, 1 private. A version of -1 means
    // that no handler ran, and a read_type of -1 that the type is not checked.
    int version, revision, read_type;
  } cases[] = {
      {"KORVEL_CONFIGURATION_FILE VERSION = 3.6 REVISION=8.4 PUBLIC = 0.0\n"
       "SECTION \"BOTH\" a = 1 ENDSECTION",
       0, 4, 8, 1},
      {"KORVEL_CONFIGURATION_FILE version = 2 Revision = 1 public = 5 section \"BOTH\" ENDSECTION",
       0, 2, 1, 0},
      {"korvel_configuration_file VERSION = 3 REVISION = 9 PUBLIC = 1", 2, -1, -1, -1},
      {"KORVEL_CONFIGURATION_FILE VERSION 3 REVISION = 9 PUBLIC = 1", 2, -1, -1, -1},
      {"KORVEL_CONFIGURATION_FILE VERSION = 3 REVISION = 9", 2, -1, -1, -1},
      {std::string(kHeader) + "SECTION BOTH ENDSECTION", 2, -1, -1, -1},
      {std::string(kHeader) + "ENDSECTION", 2, -1, -1, -1},
      {std::string(kHeader) + "SECTION \"BOTH\" a = 1 endsection", 77, 3, 9, 0},
      {std::string(kHeader) + "SECTION \"STORED\" a = 1", 2, -1, -1, 0},
  };
  // Header numbers are rounded: 3.6 counts as version 4 and 8.4 as revision 8. PUBLIC is false
  // only for 0, so 5 is public. The names of the header fields may be in lower case, but the
  // opening word may not, and a section name has to be quoted. The row without ENDSECTION fails
  // after a good header, so its type is already set.
  for (const Case& c : cases) {
    g_version = g_revision = -1;
    EXPECT_EQ(Load(c.text), c.result) << c.text;
    EXPECT_EQ(g_version, c.version) << c.text;
    EXPECT_EQ(g_revision, c.revision) << c.text;
    if (c.read_type >= 0) {
      EXPECT_EQ(CFG_GetWriteType4Reading(), c.read_type) << c.text;
    }
  }
  int version = -1;
  // No file is being loaded here, so the call gives 6 and leaves the variable alone.
  EXPECT_EQ(CFG_GetCfgFileVersion(&version, nullptr), 6);
  EXPECT_EQ(version, -1);
}

TEST_F(CfgHandlerTest, SectionKindsAgainstFileTypes) {
  RegisterAll();
  const std::string sections =
      "SECTION \"PUB\" a = 1 ENDSECTION SECTION \"PRIV\" b = 2 ENDSECTION "
      "SECTION \"BOTH\" c = 3 ENDSECTION";
  const std::string head = "KORVEL_CONFIGURATION_FILE VERSION = 3 REVISION = 9 ";
  EXPECT_EQ(Load(head + "PUBLIC = 1 " + sections, 1), 0);
  // A public file skips the private section, a private file the public one; a handler of kind BOTH
  // reads from either. The skipped sections are passed over without an error.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"PUB early", "BOTH early"}));
  g_calls.clear();
  EXPECT_EQ(Load(head + "PUBLIC = 0 " + sections), 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"PRIV", "BOTH"}));
}

TEST_F(CfgHandlerTest, RegistrationIsOncePerName) {
  RegisterAll();
  EXPECT_EQ(CFG_RegisterCfgHandler("BOTH", CFG_KIND_PUBLIC, nullptr, nullptr), 5);
  EXPECT_EQ(Load(std::string(kHeader) + "SECTION \"BOTH\" x = 1 ENDSECTION"), 0);
  // Had the second registration replaced the first, its null reader would have left no call in the
  // list.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"BOTH"}));  // the first registration reads
}

TEST_F(CfgHandlerTest, SaveWritesStoredSectionsThenHandlers) {
  RegisterAll();
  // FOO and the two long names have no handler, so the library stores their text. The long names
  // agree in their first 30 characters and count as one section: the saved file has the name of
  // the first with the content of the second.
  const std::string text = std::string(kHeader) +
                           "SECTION \"FOO\"\n"
                           "  color = 1.0,  0.5   # comment\n"
                           "\n"
                           "  name=\"a b\"\n"
                           "ENDSECTION\n"
                           "SECTION \"BOTH\" key = \"v\" ENDSECTION\n"
                           "SECTION \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123first\" x = 1 ENDSECTION\n"
                           "SECTION \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123second\" y = 2 ENDSECTION\n"
                           "SECTION \"PUB\" p = \"q\" ENDSECTION\n";
  ASSERT_EQ(Load(text), 0);
  const std::string out = dir_.file("saved.cfg");
  // The second argument is the type to write, 0 for public and 1 for private.
  ASSERT_EQ(CFG_SaveConfiguration(out.c_str(), 0), 0);
  EXPECT_EQ(CFG_GetWriteType(), 0);
  // Newest stored section first; both long names share the first record.
  const std::string expected =
      "KORVEL_CONFIGURATION_FILE\nVERSION = 3\nREVISION = 9\nPUBLIC = 1\n"
      "SECTION \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123first\"y = 2 ENDSECTION\n"
      "SECTION \"FOO\"\n color = 1.0 , 0.5 \n name = \"a b\" \n ENDSECTION\n"
      "SECTION \"PUB\"\np = \"q\"\nENDSECTION\n"
      "SECTION \"BOTH\"\nkey = \"v\"\nENDSECTION\n";
  EXPECT_EQ(TempDir::read(out), expected);

  // A private file leaves out the public handler's section.
  ASSERT_EQ(CFG_SaveConfiguration(out.c_str(), 1), 0);
  EXPECT_EQ(CFG_GetWriteType(), 1);
  EXPECT_EQ(TempDir::read(out).find("SECTION \"PUB\""), std::string::npos);
  EXPECT_NE(TempDir::read(out).find("PUBLIC = 0\n"), std::string::npos);

  // Load, save and load again: the handlers see the same values.
  ASSERT_EQ(CFG_SaveConfiguration(out.c_str(), 0), 0);
  auto first = g_values;
  // Emptied so that the comparison sees only what the saved file delivers.
  g_values.clear();
  ASSERT_EQ(CFG_LoadConfiguration(out.c_str(), 0), 0);
  EXPECT_EQ(g_values, first);

  // A handler registered for a stored section takes it over.
  ASSERT_EQ(CFG_RegisterCfgHandler("FOO", CFG_KIND_BOTH, nullptr, nullptr), 0);
  ASSERT_EQ(CFG_SaveConfiguration(out.c_str(), 0), 0);
  EXPECT_NE(TempDir::read(out).find("SECTION \"FOO\"\nENDSECTION\n"), std::string::npos);
}

// A stored section is written back byte for byte, NUL bytes in its strings
// too: the saved file loads again and saves into the same file.
TEST_F(CfgHandlerTest, StoredSectionsKeepEveryByte) {
  RegisterAll();
  using namespace std::string_literals;
  // The s suffix builds the string with its full length; as a plain C string it would end at the
  // NUL byte.
  const std::string body = "\n  s = \"a\0b\" t = 1\n"s;
  ASSERT_EQ(Load(std::string(kHeader) + "SECTION \"FOO\"" + body +
                 "ENDSECTION\nSECTION \"BOTH\" k = \"v\" ENDSECTION\n"),
            0);
  const std::string first = dir_.file("first.cfg"), second = dir_.file("second.cfg");
  ASSERT_EQ(CFG_SaveConfiguration(first.c_str(), 0), 0);
  const std::string saved = TempDir::read(first);
  EXPECT_NE(saved.find("SECTION \"FOO\"\n s = \"a\0b\" t = 1 \n ENDSECTION\n"s), std::string::npos);
  const auto values = g_values;
  // Drops the stored sections as well, so that the second save can draw only on the file just
  // loaded.
  cfg_detail::reset();
  g_values.clear();
  RegisterAll();
  ASSERT_EQ(CFG_LoadConfiguration(first.c_str(), 0), 0);
  EXPECT_EQ(g_values, values);
  ASSERT_EQ(CFG_SaveConfiguration(second.c_str(), 0), 0);
  // Blanks were already brought into the saved form the first time, so another save must give the
  // same file again.
  EXPECT_EQ(TempDir::read(second), saved);
}

// Fails after some output, so that a save writing straight into the target would leave a damaged
// file behind.
int FailingWriter(std::FILE* file) {
  std::fputs("half written", file);
  return 42;
}

TEST_F(CfgHandlerTest, FailedSaveKeepsThePreviousFile) {
  const std::string out = dir_.write("keep.cfg", "previous");
  ASSERT_EQ(CFG_RegisterCfgHandler("BAD", CFG_KIND_BOTH, FailingWriter, nullptr), 0);
  // The writer's own code comes back from the save.
  EXPECT_EQ(CFG_SaveConfiguration(out.c_str(), 0), 42);
  EXPECT_EQ(TempDir::read(out), "previous");
  EXPECT_EQ(CFG_SaveConfiguration(dir_.file("no/such/dir.cfg").c_str(), 0), 4);
  EXPECT_EQ(CFG_LoadConfiguration(dir_.file("missing.cfg").c_str(), 0), 1);
  // Nothing but the file itself is left in the directory.
  std::vector<std::string> names;
  // A temporary file left over from one of the saves would show up in this list.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"keep.cfg"});
}

// The user type is computed once per process: each case runs in a child.
TEST(CfgUserType, FirstUserBecomesTheInstallingUser) {
  TempDir profile;
  std::filesystem::create_directories(profile.file("runtime"));
  // The profile directory decides where the log lies; a fresh one makes the first child the first
  // user.
  const std::vector<std::string> env = {"KORVEL_ROOT=" + korvel_test::SourceDir(),
                                        "KORVEL_RT_PROFILE=" + profile.path()};
  korvel_test::ChildResult first = korvel_test::RunChild({"usertype"}, env);
  // Without a log the running user is entered as the installing one and gets type 1.
  EXPECT_EQ(first.out, "1\n") << first.err;
  const std::string log = TempDir::read(profile.file("runtime/instuser.log"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(korvel_test::RunChild({"usertype"}, env).out, "1\n");
  std::string upper = log;
  // toupper() is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The same user still matches in upper case and with further text after a tab.
  profile.write("runtime/instuser.log", upper + "\tinstalled\n");
  EXPECT_EQ(korvel_test::RunChild({"usertype"}, env).out, "1\n");
  profile.write("runtime/instuser.log", "someone-else\n");
  // Another name in the log gives type 0.
  EXPECT_EQ(korvel_test::RunChild({"usertype"}, env).out, "0\n");
}

}  // namespace KORVEL_UNITY_ID
