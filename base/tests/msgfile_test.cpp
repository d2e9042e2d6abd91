/*
 * Checks the message file library from the byte level up to the message handlers. MsgFileTest
 * writes two message files and a configuration naming them, then looks up texts, variables and
 * facilities; the lookup loads its settings on first use, so a changed configuration needs a
 * restart before it counts. Further tests fill placeholders from typed argument lists, read a file
 * laid out byte by byte, walk the index trees directly and exercise the sorted lists. Most calls
 * report through a return value plus a code in GetBSXresult(), and both are checked.
 */
#include "base/msgfile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "base/cfg3.h"
#include "base/dbg.h"
#include "base/msglist.h"
#include "base/redirect.h"
#include "testsupport/message_lookup.h"
#include "testsupport/msgfile_writer.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::BuildMessageFile;
using korvel_test::MsgQuote;
using korvel_test::MsgSpec;
using korvel_test::RestartMessageLookup;
using korvel_test::TempDir;

// Positions in the first file's language list. The second file lists just Deutsch, which is
// therefore its language 0.
constexpr int kEnglish = 0, kGerman = 1;

// Two message files: the first knows English and German, the second German
// only.  Facility 11 lives in both, facility 3 in the first.
class MsgFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops what an earlier test may have loaded, so the first lookup of each test starts from
    // this fixture's files.
    RestartMessageLookup();

    MsgSpec a;
    a.languages = {"English", "Deutsch"};
    MsgSpec::Facility mem;
    mem.number = 11;
    mem.name = "BSXMEM";
    // Descriptions, variables and texts are expressions: quoted parts are literal, bare names are
    // variables. This one yields "Memory of Korvel".
    mem.description = MsgQuote("Memory of ") + " + PROG";
    mem.variables = {{"PROG", {{kEnglish, MsgQuote("Korvel")}, {kGerman, MsgQuote("Korvel")}}},
                     {"NAME", {{kEnglish, MsgQuote("World")}, {kGerman, MsgQuote("Welt")}}},
                     {"LOOP_A", {{kEnglish, "LOOP_B"}}},
                     {"LOOP_B", {{kEnglish, "LOOP_A"}}},
                     {"GERMAN_ONLY", {{kGerman, MsgQuote("nur")}}}};
    // Each language entry holds three expressions: identification, text and explanation. The odd
    // names carry special cases, such as "loop", whose variables refer to each other, and
    // "unterminated", which lacks its closing quote.
    mem.messages = {
        {"1",
         {{kEnglish, {MsgQuote("NOMEM"), MsgQuote("Hello ") + " + NAME + " + MsgQuote("!"), ""}},
          {kGerman, {MsgQuote("KEINSP"), MsgQuote("Hallo ") + "+NAME+" + MsgQuote("!"), ""}}}},
        {"7", {{kEnglish, {MsgQuote("BADARG"), MsgQuote("bad argument"), MsgQuote("first file")}}}},
        {"percent",
         {{kEnglish, {MsgQuote("P"), MsgQuote("100%") + " " + MsgQuote("say \"hi\""), ""}}}},
        {"loop", {{kEnglish, {MsgQuote("L"), "LOOP_A", ""}}}},
        {"german", {{kGerman, {MsgQuote("G"), MsgQuote("nur deutsch"), ""}}}},
        {"unterminated", {{kEnglish, {MsgQuote("U"), "\"open end", ""}}}},
    };
    MsgSpec::Facility cfg;
    cfg.number = 3;
    cfg.name = "BSXCFG";
    cfg.messages = {{"1", {{kEnglish, {MsgQuote("CFG1"), MsgQuote("configuration"), ""}}}}};
    a.facilities = {mem, cfg};

    MsgSpec b;
    b.languages = {"Deutsch"};
    MsgSpec::Facility mem2;
    // Same facility number as in the first file, so message 7 exists twice and the lookup has to
    // choose.
    mem2.number = 11;
    mem2.name = "BSXMEM";
    mem2.messages = {{"7", {{0, {MsgQuote("BADARG2"), MsgQuote("zweite Datei"), ""}}}},
                     {"second", {{0, {MsgQuote("S"), MsgQuote("aus der zweiten"), ""}}}}};
    b.facilities = {mem2};

    file_a_ = dir_.write("a.msg", BuildMessageFile(a));
    file_b_ = dir_.write("b.msg", BuildMessageFile(b));
    WriteConfig("English");
  }

  void TearDown() override {
    RestartMessageLookup();
    CFGUndefineFile(1);
  }

  // Writes the configuration and registers it as file 1, after removing the previous registration.
  // Key case varies on purpose, and FileX tests a key without a number. The extra text follows the
  // [Messages] section, so it can open a section of its own.
  void WriteConfig(const std::string& language, const std::string& extra = "") {
    CFGUndefineFile(1);
    const std::string ini =
        dir_.write("msg.ini", "[Messages]\nLanguage=" + language + "\nFile1=" + file_a_ +
                                  "\nfile2=" + file_b_ + "\nFileX=" + file_b_ + "\n" + extra);
    ASSERT_EQ(CFGDefineFile(1, ini.c_str()), 0);
  }

  // Returns the text of one message, or what the call left in the buffer, which starts out empty.
  // size is the capacity told to the library and must not exceed the 700 bytes of buf.
  std::string Text(int facility, const char* name, int* status = nullptr, int size = 700) {
    char buf[700] = "";
    // MsgGetText takes the size by address and may change it, so it gets a local copy.
    int n = size;
    const int r = MsgGetText(facility, name, buf, &n);
    if (status) *status = r;
    return buf;
  }

  TempDir dir_;
  std::string file_a_, file_b_;
};

TEST_F(MsgFileTest, LookupAcrossFilesAndLanguages) {
  // The message 7 case shows that file order counts more than language: the German text of the
  // second file wins over the English one of the first.
  struct Case {
    int facility;
    const char* name;
    const char* text;
    BsxResult code;
  } cases[] = {
      {11, "1", "Hello World!", BSX_NORMAL},
      {11, "7", "zweite Datei", BSX_NORMAL},          // the later file takes over
      {11, "second", "aus der zweiten", BSX_NORMAL},  // file without English: its first language
      {11, "percent", "100%say \"hi\"", BSX_NORMAL},  // items join without blanks
      {11, "unterminated", "open end", BSX_NORMAL},
      {3, "1", "configuration", BSX_NORMAL},
      {11, "german", "", MSG_E_NOLANGMSG},
      {11, "missing", "", MSG_E_NOMSG},
      {3, "7", "", MSG_E_NOMSG},
      {99, "1", "", MSG_E_NOFAC},
      {11, "loop", "", MSG_E_NOVAR},  // variables that refer to each other
  };
  for (const Case& c : cases) {
    int status = 0;
    EXPECT_EQ(Text(c.facility, c.name, &status), c.text) << c.name;
    EXPECT_EQ(GetBSXresult(), c.code) << c.facility << " " << c.name;
    EXPECT_EQ(status, c.code == BSX_NORMAL ? 0 : -1) << c.name;
  }
  EXPECT_EQ(MsgGetMsgInitialised(), 1);
  EXPECT_STREQ(MsgGetMsgDefaultLanguage(), "English");
  // Each file once (File2 and FileX name the same file; FileX is no file key).
  const StringList* files = MsgGetMsgFileNameList();
  ASSERT_NE(files, nullptr);
  // The list keeps the order of the configuration, with File1 at its head.
  EXPECT_STREQ(StringListGetString(files), file_a_.c_str());
  ASSERT_FALSE(StringListIsLast(files));
  EXPECT_STREQ(StringListGetString(StringListGetNext(files)), file_b_.c_str());
  EXPECT_TRUE(StringListIsLast(StringListGetNext(files)));
  // MsgEnd() empties the list, so files is not used after this call.
  MsgEnd();
  EXPECT_TRUE(StringListIsEmpty(MsgGetMsgFileNameList()));
}

TEST_F(MsgFileTest, AllFieldsAndCutFields) {
  char id[30], text[200], expl[200];
  // The sizes work both ways: on entry the capacity of each buffer, on return the length without
  // the zero byte, so "NOMEM" gives 5 and "Hello World!" gives 12.
  int id_size = sizeof id, text_size = sizeof text, expl_size = sizeof expl;
  ASSERT_EQ(MsgGet(11, "1", id, &id_size, text, &text_size, expl, &expl_size), 0);
  EXPECT_STREQ(id, "NOMEM");
  EXPECT_EQ(id_size, 5);
  EXPECT_EQ(text_size, 12);
  EXPECT_EQ(expl_size, 0);
  EXPECT_STREQ(expl, "");

  char small[6];
  int small_size = sizeof small;
  // The first call left 5 here, which would cut the identification to four characters.
  id_size = sizeof id;
  // A capacity of 6 holds "Hello" and its zero byte. Cutting counts as failure in the return value
  // although the code is a warning, and fields passed as null are left out.
  EXPECT_EQ(MsgGet(11, "1", id, &id_size, small, &small_size, nullptr, nullptr), -1);
  EXPECT_EQ(GetBSXresult(), MSG_W_TRUNCATED);
  EXPECT_STREQ(small, "Hello");
  EXPECT_STREQ(id, "NOMEM");  // the other field is still filled
}

TEST_F(MsgFileTest, VariablesAndFacilities) {
  char buf[64];
  int size = sizeof buf;
  ASSERT_EQ(MsgGetVariable(11, "NAME", buf, &size), 0);
  EXPECT_STREQ(buf, "World");
  // The new value is an expression as well and has to be quoted; a bare Korvel would name a
  // variable.
  ASSERT_EQ(MsgSetVariable(11, "NAME", MsgQuote("Korvel").c_str()), 0);
  EXPECT_EQ(Text(11, "1"), "Hello Korvel!");
  // Setting changes existing variables and does not create new ones.
  EXPECT_EQ(MsgSetVariable(11, "UNKNOWN", "\"x\""), -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_NOVAR);
  size = sizeof buf;
  // A variable without a value in the current language is not taken from another one.
  EXPECT_EQ(MsgGetVariable(11, "GERMAN_ONLY", buf, &size), -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_NOVAR);

  char description[64], name[8];
  int description_size = sizeof description, name_size = sizeof name;
  ASSERT_EQ(MsgGetFacility(11, description, &description_size, name, &name_size), 0);
  EXPECT_STREQ(description, "Memory of Korvel");
  EXPECT_STREQ(name, "BSXMEM");
  EXPECT_EQ(name_size, 6);
  // Four bytes leave room for "BSX" and the zero byte.
  name_size = 4;
  EXPECT_EQ(MsgGetFacility(3, nullptr, nullptr, name, &name_size), -1);
  EXPECT_EQ(GetBSXresult(), MSG_W_TRUNCATED);
  EXPECT_STREQ(name, "BSX");
}

TEST_F(MsgFileTest, OtherLanguage) {
  RestartMessageLookup();
  WriteConfig("deutsch");  // languages compare without case
  EXPECT_EQ(Text(11, "1"), "Hallo Welt!");
  EXPECT_EQ(Text(11, "german"), "nur deutsch");
  int status = 0;
  // This message has just an English entry, and the lookup does not fall back to it.
  Text(11, "percent", &status);
  EXPECT_EQ(GetBSXresult(), MSG_E_NOLANGMSG);
}

TEST_F(MsgFileTest, SettingsSteps) {
  char language[32] = "";
  // Reads the configuration directly and copies the language name into the buffer, so repeated
  // calls follow each new WriteConfig.
  ASSERT_EQ(MsgSetDefLanguage(language), 0);
  EXPECT_STREQ(language, "English");
  WriteConfig("English", "[intl]\nsLanguage=Deutsch\n");  // the user's setting comes first
  ASSERT_EQ(MsgSetDefLanguage(language), 0);
  EXPECT_STREQ(language, "Deutsch");
  // An empty Language entry counts as no language.
  WriteConfig("");
  EXPECT_EQ(MsgSetDefLanguage(language), -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_NOLANG);
  // Without a language the first one of the first file is taken.
  EXPECT_EQ(Text(11, "1"), "Hello World!");
  EXPECT_STREQ(MsgGetMsgDefaultLanguage(), "English");

  StringList* files = nullptr;
  // The list built here belongs to the caller, who releases it with StringListFree; that also
  // resets the variable to null, so it can be passed again below.
  ASSERT_EQ(MsgSetMsgFiles(&files), 0);
  ASSERT_NE(files, nullptr);
  EXPECT_STREQ(files->name, file_a_.c_str());
  StringListFree(&files);
  CFGUndefineFile(1);
  EXPECT_EQ(MsgSetDefLanguage(language), -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_NOCFG);
  EXPECT_EQ(MsgSetMsgFiles(&files), -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_NOCFG);
}

TEST_F(MsgFileTest, ResultCodeTexts) {
  char buf[100];
  // The layout is facility, severity letter and identification joined by dashes, then the text.
  EXPECT_EQ(MsgBsxMsg(1, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "BSX-I-NORMAL, normal completion");
  EXPECT_EQ(MsgBsxMsg(BSX_NOMEM, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "BSX-E-NOMEM, no memory");
  // The identification comes from the message files, here BADARG2 from the second one, which takes
  // over message 7.
  EXPECT_EQ(MsgBsxMsg(BsxMakeCode(11, 7, BSX_SEV_E), buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "BSXMEM-E-BADARG2, zweite Datei");
  // The severity letter comes from the code, not from the message: the same message with BSX_SEV_W
  // shows a W.
  EXPECT_EQ(MsgBsxMsg(BsxMakeCode(11, 1, BSX_SEV_W), buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "BSXMEM-W-NOMEM, Hello World!");
}

TEST_F(MsgFileTest, MissingConfigurationAndBadFiles) {
  MsgEnd();
  CFGUndefineFile(1);
  EXPECT_EQ(Text(11, "1").size(), 0u);
  EXPECT_EQ(GetBSXresult(), MSG_E_NOCFG);
  EXPECT_EQ(MsgGetMsgInitialised(), 0);
  char buf[100];
  // Without message files the call still succeeds and names the facility and severity, leaving
  // identification and text empty.
  EXPECT_EQ(MsgBsxMsg(BsxMakeCode(11, 7, BSX_SEV_E), buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "BSXMEM-E-, ");

  // Only files that do not exist: no message files at all.
  const std::string ini = dir_.write("none.ini", "[Messages]\nFile1=" + dir_.file("gone.msg"));
  ASSERT_EQ(CFGDefineFile(1, ini.c_str()), 0);
  Text(11, "1");
  EXPECT_EQ(GetBSXresult(), MSG_E_NOCFG);

  // Damaged files fail the lookup and never crash.
  const std::string good = TempDir::read(file_a_);
  // The cuts range from an empty file to one lacking its last three bytes.
  for (std::size_t cut :
       {std::size_t{0}, std::size_t{10}, std::size_t{30}, good.size() / 2, good.size() - 3}) {
    // Ends the lookup so that the next one opens the newly cut file.
    MsgEnd();
    CFGUndefineFile(1);
    const std::string bad = dir_.write("bad.msg", good.substr(0, cut));
    const std::string bad_ini = dir_.write("bad.ini", "[Messages]\nFile1=" + bad);
    ASSERT_EQ(CFGDefineFile(1, bad_ini.c_str()), 0);
    int status = 0;
    Text(11, "1", &status);
    EXPECT_EQ(status, -1) << cut;
  }
}

// Fills the placeholders of text from the arguments after status, given as pairs of type code and
// value and closed by a 0. text must fit into 256 bytes, and size must not exceed that.
std::string Replace(const char* text, int size, int* status, ...) {
  char buf[256];
  std::strcpy(buf, text);
  va_list ap;
  // va_start needs the last named parameter, so status has to stay in front of the list.
  va_start(ap, status);
  *status = MsgReplaceParameterV(buf, &size, ap);
  va_end(ap);
  return buf;
}

TEST(MsgReplaceParameter, Placeholders) {
  int s = 0;
  EXPECT_EQ(Replace("File %1% not found (%2%)", 256, &s, 2, "a.txt", 3, 5, 0),
            "File a.txt not found (5)");
  EXPECT_EQ(s, 0);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  EXPECT_EQ(Replace("%1% %1%", 256, &s, 2, "ab", 0), "ab ab");
  // The inserted text contains a placeholder itself and is not scanned again; otherwise the
  // replacement could go on without end.
  EXPECT_EQ(Replace("<%1%>", 256, &s, 2, "%1%", 0), "<%1%>");  // inserted once
  EXPECT_EQ(Replace("no placeholders", 256, &s, 2, "x", 0), "no placeholders");
  const int i = -12;
  const long l = 123456L;
  const float f = 2.7f;
  const double d = 0.3;
  const char c = 'q';
  // The type code tells how the argument is read from the list, so code and C type must agree: 4
  // goes with 77L, 5 and 6 with doubles, and 7 with a pointer to a character.
  EXPECT_EQ(Replace("%1%|%2%|%3%|%4%|%5%", 256, &s, 1, 'z', 4, 77L, 5, 1.3, 6, -3.0, 7, &c, 0),
            "z|77|1.3|-3.0|q");
  // Codes 8 to 11 take pointers to int, long, float and double. The float 2.7f must print as 2.7,
  // without the extra digits it gains as a double.
  EXPECT_EQ(Replace("%1%|%2%|%3%|%4%", 256, &s, 8, &i, 9, &l, 10, &f, 11, &d, 0),
            "-12|123456|2.7|0.3");
  // An unknown type code leaves the text unchanged, since the size of its argument is not known.
  EXPECT_EQ(Replace("%1%", 256, &s, 12, 5, 0), "%1%");
  EXPECT_EQ(s, -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_BADARG);
  // Four characters and the zero byte fit into 5. Unlike in MsgGet, cutting here returns 0 and
  // shows in the code alone.
  EXPECT_EQ(Replace("x%1%y", 5, &s, 2, "long value", 0), "xlon");
  EXPECT_EQ(s, 0);
  EXPECT_EQ(GetBSXresult(), MSG_W_TRUNCATED);
}

TEST(MsgReplaceParameter, TwentyParametersAtMost) {
  char buf[256] = "%1% %20% %21%";
  int size = sizeof buf;
  // The 21st pair is ignored with a warning, and its placeholder stays in the text.
  EXPECT_EQ(MsgReplaceParameter(buf, &size, 3, 1, 3, 2, 3, 3, 3, 4, 3, 5, 3, 6, 3, 7, 3, 8, 3, 9, 3,
                                10, 3, 11, 3, 12, 3, 13, 3, 14, 3, 15, 3, 16, 3, 17, 3, 18, 3, 19,
                                3, 20, 3, 21, 0),
            0);
  EXPECT_EQ(GetBSXresult(), MSG_W_MANYPARAMS);
  EXPECT_STREQ(buf, "1 20 %21%");
}

// Forwards its own pairs as the handlers do.
int Forward(char* buf, int* size, int first, ...) {
  va_list ap;
  va_start(ap, first);
  const int r = MsgReplaceParameter(buf, size, MSG_PAR_FORWARD, first, &ap);
  va_end(ap);
  return r;
}

std::string g_seen;
// A handler that stores what it was given in g_seen. Its unusual result 42 proves that
// MsgPrintMessage returns the handler's own value.
int Recording(int facility, const char* name, const void* context, ...) {
  char buf[128] = "[%1%:%2%]";
  int size = sizeof buf;
  va_list ap;
  va_start(ap, context);
  const int r = MsgReplaceParameterV(buf, &size, ap);
  va_end(ap);
  g_seen = std::to_string(facility) + name + buf;
  return r == 0 ? 42 : -1;
}

TEST(MsgReplaceParameter, ForwardedListsAndHandlers) {
  char direct[64] = "%1%-%2%-%3%", forwarded[64] = "%1%-%2%-%3%";
  int size = sizeof direct;
  MsgReplaceParameter(direct, &size, 2, "a", 3, 7, 6, 1.5, 0);
  // The first call may have changed size, so it is set again for the second buffer.
  size = sizeof forwarded;
  ASSERT_EQ(Forward(forwarded, &size, 2, "a", 3, 7, 6, 1.5, 0), 0);
  EXPECT_STREQ(forwarded, direct);
  EXPECT_STREQ(forwarded, "a-7-1.5");

  EXPECT_EQ(MsgGetHandler(), nullptr);
  EXPECT_EQ(MsgPrintMessage(1, "m", nullptr, 2, "x", 0), 0);  // MsgHandlerVOID
  // Installing returns the previous handler, here null as none was set.
  EXPECT_EQ(MsgInstallHandler(Recording), nullptr);
  EXPECT_EQ(MsgPrintMessage(5, "m", nullptr, 2, "x", 3, 9, 0), 42);
  EXPECT_EQ(g_seen, "5m[x:9]");
  // Passing null removes the handler, so later tests do not run into Recording.
  EXPECT_EQ(MsgInstallHandler(nullptr), Recording);
}

int g_buttons = -1, g_icon = -1, g_default = -1;
// Stands in for a user: it records the decoded request and answers No to button set 3, OK to the
// others.
int Press(const MsgBoxRequest& r) {
  g_buttons = r.buttons;
  g_icon = r.icon;
  g_default = r.default_button;
  return r.buttons == 3 ? MSG_BUTTON_NO : MSG_BUTTON_OK;
}

TEST_F(MsgFileTest, AsciiHandlerWritesTheFilledText) {
  // In a child: the debug level switched on there stays there.
  const std::string log = dir_.file("stderr.log");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Separate exit codes tell a failed redirection (2) from a wrong handler result (1).
    if (OpenRedirectionStderr(log.c_str()) != 1) _exit(2);
    DbgSetDebugLevel("0");
    // The variable's value is itself a placeholder, so the text becomes "Hello %1%!" first and the
    // argument is filled in afterwards. This requires variables to be resolved before parameters.
    MsgSetVariable(11, "NAME", "\"%1%\"");
    const int ok = MsgHandlerASCII(11, "1", nullptr, MSG_PAR_STRING, "Korvel", MSG_PAR_END);
    const int missing = MsgHandlerASCII(11, "missing", nullptr, MSG_PAR_END);
    // Closed before leaving because _exit does not flush stdio buffers; _exit also keeps the child
    // from running the test program's exit handlers.
    CloseRedirectionStderr();
    _exit(ok == 0 && missing == -1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The 0 in front of the text is the debug level it was written at.
  EXPECT_NE(TempDir::read(log).find(" 0 Hello Korvel!"), std::string::npos) << TempDir::read(log);
}

TEST_F(MsgFileTest, MessageBoxes) {
  MsgBoxContext box{"caption", 0, nullptr};
  EXPECT_EQ(MsgHandlerMSWin(11, "1", &box, 0), 0);  // no box can be shown
  MsgInstallBoxHook(Press);
  // The lowest hex digit of the style selects the buttons and the next one the default button:
  // 0x0013 gives button set 3 and default 1, so Press answers No and the handler returns 7. The
  // higher digits select the icon.
  struct Case {
    unsigned style;
    int result, buttons, icon, default_button;
  } cases[] = {
      {0x0000, 1, 0, 0, 0}, {0x0001, 2, 1, 0, 0}, {0x0013, 7, 3, 0, 1}, {0x1000, 1, 0, 1, 0},
      {0x3000, 1, 0, 3, 0}, {0x3500, 1, 0, 4, 0}, {0x0224, 1, 4, 1, 2}, {0x0700, 1, 0, 2, 0},
  };
  for (const Case& c : cases) {
    box.style = c.style;
    EXPECT_EQ(MsgHandlerMSWin(11, "1", &box, 0), c.result) << std::hex << c.style;
    EXPECT_EQ(g_buttons, c.buttons) << std::hex << c.style;
    EXPECT_EQ(g_icon, c.icon) << std::hex << c.style;
    EXPECT_EQ(g_default, c.default_button) << std::hex << c.style;
  }
  box.style = 0x4000;
  // An unusable icon and an unusable button set both give MSG_E_BADARG, but the first returns 0
  // and the second -1.
  EXPECT_EQ(MsgHandlerMSWin(11, "1", &box, 0), 0);
  EXPECT_EQ(GetBSXresult(), MSG_E_BADARG);
  box.style = 0x0007;
  EXPECT_EQ(MsgHandlerMSWin(11, "1", &box, 0), -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_BADARG);
  EXPECT_EQ(MsgHandlerMSWin(11, "missing", &box, 0), -1);
  // Removes the hook so that later tests do not call Press.
  MsgInstallBoxHook(nullptr);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

TEST(MsgFileAccess, IntegersPositionsAndExactReads) {
  TempDir dir;
  const std::string name = dir.file("x.bin");
  // Mode 5 is refused before the file is touched; mode 1 reads an existing file and mode 2 creates
  // one for writing.
  EXPECT_EQ(MsgFileOpen(name.c_str(), 5), nullptr);
  EXPECT_EQ(GetBSXresult(), FILE_E_PARAM);
  EXPECT_EQ(MsgFileOpen(name.c_str(), 1), nullptr);  // not there yet
  EXPECT_EQ(GetBSXresult(), FILE_E_OPEN);
  std::FILE* f = MsgFileOpen(name.c_str(), 2);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(WriteUlong(f, 0x04030201u), 0);
  ASSERT_EQ(WriteUlong(f, 0xFFFFFFFEu), 0);
  ASSERT_EQ(MsgFileClose(f), 0);
  // Numbers are stored with the lowest byte first on any machine. The explicit count of 8 fixes
  // the length of the expected bytes.
  EXPECT_EQ(TempDir::read(name), std::string("\x01\x02\x03\x04\xFE\xFF\xFF\xFF", 8));

  f = MsgFileOpen(name.c_str(), 1);
  ASSERT_NE(f, nullptr);
  std::uint32_t v = 0;
  const long four = 4, back = -8, zero = 0;
  // Origin 1 counts from the start, so 4 skips the first number.
  ASSERT_EQ(MsgFileSetPos(f, &four, 1), 0);
  ASSERT_EQ(ReadUlong(f, &v), 0);
  EXPECT_EQ(v, 0xFFFFFFFEu);
  // Reading exactly up to the last byte does not yet count as the end; the failed read after it
  // does.
  EXPECT_EQ(MsgFileAtEOF(f), 0);
  EXPECT_EQ(ReadUlong(f, &v), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_READ);
  EXPECT_EQ(MsgFileAtEOF(f), 1);
  // Origin 4 counts from the end: 8 bytes back in an 8-byte file is the first number.
  ASSERT_EQ(MsgFileSetPos(f, &back, 4), 0);
  ASSERT_EQ(ReadUlong(f, &v), 0);
  EXPECT_EQ(v, 0x04030201u);
  EXPECT_EQ(MsgFileSetPos(f, &zero, 3), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_PARAM);
  // Origin 2 counts from the current position. After one number that is 4, and 4 - 8 lies before
  // the start.
  EXPECT_EQ(MsgFileSetPos(f, &back, 2), -1);  // before the start
  EXPECT_EQ(GetBSXresult(), FILE_E_READ);
  ASSERT_EQ(MsgFileClose(f), 0);

  unsigned char b[4];
  UlongToBytes(0xA1B2C3D4u, b);
  EXPECT_EQ(b[0], 0xD4);
  EXPECT_EQ(b[3], 0xA1);
  EXPECT_EQ(UlongFromBytes(b), 0xA1B2C3D4u);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// A message file whose bytes are laid out by hand from the file layout (not
// by the test writer), so that a misreading shared by the reader and the
// writer cannot pass: header, facility directory, language block, records,
// language tables, index blocks as search trees (root first; a child at the
// block end or far beyond it is none).  Strings carry their zero byte in
// their length; index names too.
std::string HandMadeMessageFile() {
  std::string f;
  // Compares the bytes written so far with the offset the next field should have, so a wrong
  // length shows up at the first field it shifts.
  auto at = [&](std::size_t offset) { EXPECT_EQ(f.size(), offset) << "fixture layout"; };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // Takes an explicit count because the data contains zero bytes, at which a plain C string would
  // end.
  auto raw = [&](const char* bytes, std::size_t n) { f.append(bytes, n); };
  at(0), raw("HANDMADE", 8);                            // identification (not read)
  at(8), u32(1);                                        // number of facility entries
  at(12), u32(2);                                       // number of languages N
  // Block lengths include their own four bytes: 16 + 55 = 71, where the language block starts.
  at(16), u32(55);                                      // length D of the facility directory block
  at(20), raw("\0\0\0\0\0\0\0\0\0\0\0\0", 12);          // facility entry: 12 bytes not read
  at(32), u32(42);                                      // facility number
  at(36), u32(299);                                     // offset of the variable index block
  at(40), u32(323);                                     // offset of the message index block
  at(44), u32(14);                                      // facility description A length
  at(48), raw("\"Hand \" + WHO\0", 14);                 // facility description A
  at(62), u32(5);                                       // facility name B length
  at(66), raw("HAND\0", 5);                             // facility name B
  at(71), u32(28);                                      // length of the language block
  at(75), u32(8);                                       // language 0 length
  at(79), raw("English\0", 8);                          // language 0
  at(87), u32(8);                                       // language 1 length
  at(91), raw("Deutsch\0", 8);                          // language 1
  at(99), u32(10);                                      // variable WHO, English length
  at(103), raw("\"fixture\"\0", 10);                    // variable WHO, English
  at(113), u32(10);                                     // variable WHO, Deutsch length
  at(117), raw("\"Vorlage\"\0", 10);                    // variable WHO, Deutsch
  at(127), u32(5);                                      // message 1, English: identification length
  at(131), raw("\"H1\"\0", 5);                          // message 1, English: identification
  at(136), u32(18);                                     // text length
  at(140), raw("\"One from \" + WHO\0", 18);            // text
  at(158), u32(8);                                      // explanation length
  at(162), raw("\"first\"\0", 8);                       // explanation
  at(170), u32(5);                                      // message 1, Deutsch: identification length
  at(174), raw("\"H1\"\0", 5);                          // message 1, Deutsch: identification
  // The two items stand without a plus sign and must still be joined.
  at(179), u32(16);                                     // text length
  at(183), raw("\"Eins von \" WHO\0", 16);              // text
  at(199), u32(0);                                      // explanation of length 0
  at(203), u32(5);                                      // message 0, English: identification length
  at(207), raw("\"H0\"\0", 5);                          // message 0, English: identification
  at(212), u32(24);                                     // text length
  // Inside quotes a doubled quote stands for one quote and %% for one percent sign, so the text
  // reads zero "quoted" 100%.
  at(216), raw("\"zero \"\"quoted\"\" 100%%\"\0", 24);  // text
  at(240), u32(0);                                      // explanation of length 0
  at(244), u32(5);               // message 2, English only: identification length
  at(248), raw("\"H2\"\0", 5);   // message 2, English only: identification
  at(253), u32(6);               // text length
  at(257), raw("\"two\"\0", 6);  // text
  at(263), u32(0);               // explanation of length 0
  at(267), u32(99);              // language table of WHO: English
  at(271), u32(113);             // Deutsch
  at(275), u32(127);             // language table of 1: English
  at(279), u32(170);             // Deutsch
  at(283), u32(203);             // language table of 0: English
  // An offset of 0 in a language table means that the entry does not exist in that language.
  at(287), u32(0);               // Deutsch: none
  at(291), u32(244);             // language table of 2: English
  at(295), u32(0);               // Deutsch: none
  // Each entry of an index holds left child, right child, language table, name length and name.
  // Children are offsets from the start of the file, and one outside the block means there is
  // none. This block runs from 299 to 299 + 24 = 323.
  at(299), u32(24);              // variable index block length
  at(303), u32(323);             // WHO: left child (block end: none)
  at(307), u32(423);             // right child (beyond the block: none)
  at(311), u32(267);             // language table
  at(315), u32(4);               // name length
  at(319), raw("WHO\0", 4);      // name
  // The entries are 4 · 4 + 2 = 18 bytes long, so they start at 327, 345 and 363, and the block
  // ends at 323 + 58 = 381.
  at(323), u32(58);              // message index block length
  at(327), u32(345);             // root 1: left child 0
  at(331), u32(363);             // right child 2
  at(335), u32(275);             // language table
  at(339), u32(2);               // name length
  at(343), raw("1\0", 2);        // name
  at(345), u32(381);             // 0: no left child
  at(349), u32(381);             // no right child
  at(353), u32(283);             // language table
  at(357), u32(2);               // name length
  at(361), raw("0\0", 2);        // name
  at(363), u32(381);             // 2: no left child
  at(367), u32(0xFFFFFFFF);      // no right child (far beyond)
  at(371), u32(291);             // language table
  at(375), u32(2);               // name length
  at(379), raw("2\0", 2);        // name
  // With no field behind it, this checks the total length, which is also the offset used above for
  // absent children.
  at(381);
  return f;
}

TEST(MsgFileLayout, HandMadeFileIsRead) {
  korvel_test::RestartMessageLookup();
  TempDir dir;
  const std::string file = dir.write("hand.msg", HandMadeMessageFile());
  // The language is read once when the lookup starts, so each change needs a restart before the
  // new configuration is defined.
  auto configure = [&](const std::string& language) {
    korvel_test::RestartMessageLookup();
    CFGUndefineFile(1);
    const std::string ini =
        dir.write("msg.ini", "[Messages]\nLanguage=" + language + "\nFile1=" + file + "\n");
    ASSERT_EQ(CFGDefineFile(1, ini.c_str()), 0);
  };
  struct Case {
    const char* language;
    const char* name;
    const char* identification;
    const char* text;
    const char* explanation;
    BsxResult code;
  } cases[] = {
      {"English", "1", "H1", "One from fixture", "first", BSX_NORMAL},
      {"English", "0", "H0", "zero \"quoted\" 100%", "", BSX_NORMAL},
      {"English", "2", "H2", "two", "", BSX_NORMAL},
      {"English", "3", "", "", "", MSG_E_NOMSG},  // right of "2": beyond the block
      {"Deutsch", "1", "H1", "Eins von Vorlage", "", BSX_NORMAL},
      {"Deutsch", "2", "", "", "", MSG_E_NOLANGMSG},
      {"Deutsch", "0", "", "", "", MSG_E_NOLANGMSG},
  };
  for (const Case& c : cases) {
    configure(c.language);
    char id[700] = "", text[700] = "", expl[700] = "";
    int id_size = 700, text_size = 700, expl_size = 700;
    const int r = MsgGet(42, c.name, id, &id_size, text, &text_size, expl, &expl_size);
    const std::string what = std::string(c.language) + " " + c.name;
    EXPECT_EQ(GetBSXresult(), c.code) << what;
    EXPECT_EQ(r, c.code == BSX_NORMAL ? 0 : -1) << what;
    // For a failed lookup the code and the return value are enough; the buffers are not examined.
    if (c.code != BSX_NORMAL) continue;
    EXPECT_STREQ(id, c.identification) << what;
    EXPECT_STREQ(text, c.text) << what;
    // The stored lengths count the zero byte, the returned size does not.
    EXPECT_EQ(text_size, static_cast<int>(std::strlen(c.text))) << what;
    EXPECT_STREQ(expl, c.explanation) << what;
  }
  for (const char* language : {"English", "Deutsch"}) {
    configure(language);
    char value[700] = "";
    int size = 700;
    ASSERT_EQ(MsgGetVariable(42, "WHO", value, &size), 0) << language;
    EXPECT_STREQ(value, std::string(language) == "English" ? "fixture" : "Vorlage");
    char description[700] = "", name[700] = "";
    int description_size = 700, name_size = 700;
    ASSERT_EQ(MsgGetFacility(42, description, &description_size, name, &name_size), 0);
    EXPECT_STREQ(description, std::string(language) == "English" ? "Hand fixture" : "Hand Vorlage");
    EXPECT_STREQ(name, "HAND");
    // Facility 41 is not in the file, although its neighbour 42 has a message of the same name.
    EXPECT_EQ(MsgGetText(41, "1", value, &size), -1);
    EXPECT_EQ(GetBSXresult(), MSG_E_NOFAC);
  }
  // This is a plain test without the fixture's TearDown, so it clears the shared state itself.
  korvel_test::RestartMessageLookup();
  CFGUndefineFile(1);
}

TEST(MsgFileLayout, PositioningAndTreeSearch) {
  MsgSpec spec;
  spec.languages = {"English", "Deutsch"};
  MsgSpec::Facility f;
  f.number = 42;
  f.name = "BSXTEST";
  f.description = MsgQuote("test");
  for (const char* n : {"m", "c", "x", "a", "e", "q", "z", "b", "0", "Zeta", "mm"})
    f.messages.push_back({n, {{0, {MsgQuote("ID"), MsgQuote(std::string("text ") + n), ""}}}});
  // Exists in language 1 alone, to tell a name that is absent from one that lacks the requested
  // language.
  f.messages.push_back({"de", {{1, {MsgQuote("D"), MsgQuote("nur"), ""}}}});
  f.variables = {{"V", {{0, MsgQuote("v0")}, {1, MsgQuote("v1")}}}};
  MsgSpec::Facility g;
  g.number = 7;
  g.name = "OTHER";
  g.messages = {{"1", {{0, {"", MsgQuote("one"), ""}}}}};
  spec.facilities = {g, f};
  TempDir dir;
  const std::string name = dir.write("t.msg", BuildMessageFile(spec));
  std::FILE* file = MsgFileOpen(name.c_str(), 1);
  ASSERT_NE(file, nullptr);

  std::uint32_t n = 0;
  ASSERT_EQ(ReadFacilityCount(file, &n), 0);
  EXPECT_EQ(n, 2u);
  ASSERT_EQ(ReadLanguageCount(file, &n), 0);
  EXPECT_EQ(n, 2u);
  long german = 0;
  // The comparison ignores case, and german receives the position of the entry, which lies behind
  // the 20 bytes that precede the directory entries.
  ASSERT_EQ(MoveToLangDef(file, "DEUTSCH", &german), 0);
  EXPECT_GT(german, 20);
  char language[32];
  ASSERT_EQ(ReadLangDef(file, language, nullptr), 0);
  EXPECT_STREQ(language, "Deutsch");
  long none = -1;
  // An unknown language is not an error: the call succeeds and reports position 0, which no entry
  // can have.
  ASSERT_EQ(MoveToLangDef(file, "Francais", &none), 0);
  EXPECT_EQ(none, 0);

  MsgFacilityEntry e;
  // The MoveTo functions set the file position and the Read functions continue from there, so the
  // two must be called in pairs. The entry read here supplies the index offsets for the searches
  // below.
  ASSERT_EQ(MoveToFacility(file, 42), 0);
  ASSERT_EQ(ReadFacility(file, &e), 0);
  EXPECT_EQ(e.number, 42u);
  EXPECT_STREQ(e.name, "BSXTEST");
  // At this level expressions come back unevaluated, with their quotes.
  EXPECT_STREQ(e.description, "\"test\"");
  EXPECT_EQ(MoveToFacility(file, 43), -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_NOFAC);

  // Every name is found by walking the tree from its root.
  char id[700], text[700], expl[700];
  for (const auto& m : f.messages) {
    if (m.name == "de") continue;
    ASSERT_EQ(MoveToMessage(file, e.messages, m.name.c_str(), 0), 0) << m.name;
    ASSERT_EQ(ReadMessage(file, id, text, expl), 0);
    EXPECT_EQ(std::string(text), "\"text " + m.name + "\"");
    EXPECT_STREQ(expl, "");
  }
  EXPECT_EQ(MoveToMessage(file, e.messages, "nothing", 0), -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_NOMSG);
  EXPECT_EQ(MoveToMessage(file, e.messages, "de", 0), -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_NOLANGMSG);
  ASSERT_EQ(MoveToMessage(file, e.messages, "de", 1), 0);
  char value[700];
  ASSERT_EQ(MoveToVariable(file, e.variables, "V", 1), 0);
  ASSERT_EQ(ReadVariable(file, value), 0);
  EXPECT_STREQ(value, "\"v1\"");
  EXPECT_EQ(MoveToVariable(file, e.variables, "W", 0), -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_NOVAR);
  // Refills e with the offsets of facility 7; the looped tree at the end is built in that
  // facility's index.
  ASSERT_EQ(MoveToFacility(file, 7), 0);
  ASSERT_EQ(ReadFacility(file, &e), 0);
  EXPECT_EQ(MoveToVariable(file, e.variables, "V", 0), -1);  // no variables at all
  EXPECT_EQ(GetBSXresult(), MSG_E_NOVAR);
  MsgFileClose(file);

  // A tree whose root points at itself ends the search.
  std::string looped = BuildMessageFile(spec);
  // The first entry follows the four bytes of the block length.
  const std::uint32_t root = e.messages + 4;
  // Writes the root's own offset into both of its child fields, lowest byte first. Facility 7
  // holds just message "1", so a search for "2" would return to the root again and again unless
  // the walk were limited.
  for (int i = 0; i < 4; ++i) {
    looped[root + i] = static_cast<char>(root >> (8 * i));
    looped[root + 4 + i] = static_cast<char>(root >> (8 * i));
  }
  file = MsgFileOpen(dir.write("loop.msg", looped).c_str(), 1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(MoveToMessage(file, e.messages, "2", 0), -1);
  MsgFileClose(file);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

TEST(MsgLists, SortedInsertRemoveAndCase) {
  StringList* names = nullptr;
  EXPECT_TRUE(StringListIsEmpty(names));
  // The list is kept sorted by byte value, so "B" comes before "b" and the two count as different
  // names.
  for (const char* n : {"m", "b", "x", "B"}) ASSERT_EQ(StringListAddItem(&names, n), 0);
  // A duplicate is refused with a warning code, and the list stays as it was.
  EXPECT_EQ(StringListAddItem(&names, "m"), -1);
  EXPECT_EQ(GetBSXresult(), MSG_W_INLIST);
  std::string order;
  for (const StringList* i = names; i; i = StringListGetNext(i)) order += i->name;
  EXPECT_EQ(order, "Bbmx");
  EXPECT_NE(StringListGetItem(names, "x"), nullptr);
  EXPECT_EQ(StringListGetItem(names, "X"), nullptr);
  EXPECT_EQ(StringListDelItem(&names, "b"), 0);
  EXPECT_EQ(StringListDelItem(&names, "b"), -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_NOTINLIST);
  // Removing the head changes the caller's pointer, which is why the list is passed by address.
  EXPECT_EQ(StringListDelItem(&names, "B"), 0);  // the head
  EXPECT_STREQ(StringListGetString(names), "m");
  StringListFree(&names);
  EXPECT_EQ(names, nullptr);

  LangList* langs = nullptr;
  ASSERT_EQ(LangListAddItem(&langs, "Deutsch", 1), 0);
  ASSERT_EQ(LangListAddItem(&langs, "english", 0), 0);
  // Language names compare without case, so this is a duplicate; the value 0 checked below shows
  // that the existing entry was not overwritten with 5.
  EXPECT_EQ(LangListAddItem(&langs, "ENGLISH", 5), -1);
  EXPECT_EQ(GetBSXresult(), MSG_W_INLIST);
  ASSERT_NE(LangListGetItem(langs, "DEUTSCH"), nullptr);
  EXPECT_EQ(LangListGetItem(langs, "English")->value, 0);
  // Two entries were accepted, so the one after the head is the last.
  EXPECT_TRUE(LangListIsLast(LangListGetNextItem(langs)));
  EXPECT_EQ(LangListDelItem(&langs, "deutsch"), 0);
  LangListFree(&langs);
  EXPECT_EQ(langs, nullptr);
}

}  // namespace KORVEL_UNITY_ID
