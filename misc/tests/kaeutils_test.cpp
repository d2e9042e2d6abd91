// The anthropometry file utilities: file names, meaningful lines, the error
// log, the token readers and the message texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/memory.h"
#include "misc/anthro/kaeutils.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

// A file holding the text, open for reading.
class TextFile {
 public:
  // The file is opened in binary mode, so a reader sees the bytes as given, among them the "\r\n"
  // and the NUL that some tests put in the text.
  TextFile(const TempDir& dir, const std::string& text)
      : file_(std::fopen(dir.write("f.txt", text).c_str(), "rb")) {}
  ~TextFile() { std::fclose(file_); }
  FILE* get() const { return file_; }

 private:
  FILE* file_;
};

TEST(KaeUtils, FileNamesAreJoinedAndExpanded) {
  ScopedEnv kfg("ANTHROKFG", "/data/kfg");
  char* name = nullptr;
  // The percent signs enclose an environment variable: "%ANTHROKFG%" becomes "/data/kfg", and a
  // slash is put between it and "MASSNR".
  ASSERT_EQ(KAEutils_BuildFileName("%ANTHROKFG%", "MASSNR", &name), 0);
  EXPECT_STREQ(name, "/data/kfg/MASSNR");
  // A previous text is freed and replaced.
  ASSERT_EQ(KAEutils_BuildFileName("/x/", "y", &name), 0);
  // The directory "/x/" already ends in a slash, so no second one is added.
  EXPECT_STREQ(name, "/x/y");
  EXPECT_EQ(KAEutils_BuildFileName(nullptr, "y", &name), 3);
  // A name over 255 characters is refused, never cut.
  EXPECT_EQ(KAEutils_BuildFileName(std::string(251, 'd').c_str(), "name", &name), 8);
  // 251 characters, the slash and the four of "name" make 256, one above the limit. The refusal
  // also clears the pointer, so the earlier "/x/y" cannot be taken for the result.
  EXPECT_EQ(name, nullptr);
  ScopedEnv unset("KAE_UNSET_VARIABLE", std::nullopt);
  // An unset variable refuses the name with 8, as an over-long one does; it is not replaced by an
  // empty text.
  EXPECT_EQ(KAEutils_BuildFileName("%KAE_UNSET_VARIABLE%", "y", &name), 8);
}

TEST(KaeUtils, MeaningfulLinesSkipCommentsBlanksAndTabs) {
  TempDir dir;
  // The first four lines are passed over: a comment, an empty line and two that start with a blank
  // or a tab. The directory is declared before the file, so the stream is closed before the
  // directory object is destroyed.
  TextFile f(dir, "! comment\n\n lead blank\n\ttab\nfirst\r\n" + std::string(256, 'x') + "\nlast");
  char* line = nullptr;
  ASSERT_EQ(KAEutils_GetFileString(f.get(), &line), 0);
  EXPECT_STREQ(line, "first");
  // An over-long line is a format error, not cut.
  EXPECT_EQ(KAEutils_GetFileString(f.get(), &line), 2);
  // The refused line is used up to its end: the next call goes on with "last", not with the
  // remaining characters.
  EXPECT_EQ(line, nullptr);
  ASSERT_EQ(KAEutils_GetFileString(f.get(), &line), 0);
  EXPECT_STREQ(line, "last");
  // "last" had no line end and still counted. After it comes 1 for the end of the file, distinct
  // from 2 for a line too long and 3 for a missing stream.
  EXPECT_EQ(KAEutils_GetFileString(f.get(), &line), 1);
  EXPECT_EQ(KAEutils_GetFileString(nullptr, &line), 3);
  MemFreeF2(reinterpret_cast<void**>(&line), __FILE__, __LINE__);
}

TEST(KaeUtils, ErrorBlocksAreAppendedToTheErrorLog) {
  TempDir dir;
  {
    // Without FEHLER there is no directory for the log and the call gives 1. The inner block ends
    // these settings before the good ones are made.
    ScopedEnv a("FEHLER", std::nullopt);
    ScopedEnv b("PROGFEHL", "err.log");
    EXPECT_EQ(KAEutils_LogFileErrorMessage("f", "g", 3, "c"), 1);
  }
  ScopedEnv a("FEHLER", dir.path());
  ScopedEnv b("PROGFEHL", "err.log");
  ASSERT_EQ(KAEutils_LogFileErrorMessage("Read_Mass_Nr_Name", "_fopen_", 3, "/x/MASSNR"), 0);
  ASSERT_EQ(KAEutils_LogFileErrorMessage(nullptr, nullptr, 0, nullptr), 0);
  // The whole file is compared, so the second block must follow the first without replacing it.
  // Null texts leave out their lines, while error code 0 keeps its line and is shown as "< - >".
  EXPECT_EQ(TempDir::read(dir.file("err.log")),
            "\n\n  ********************************************\n"
            "  ERROR IN    Read_Mass_Nr_Name\n"
            "  AFTER CALL  _fopen_\n"
            "  ERROR-CODE  3\n"
            "  ERR-COMMENT /x/MASSNR\n"
            "  ********************************************\n"
            "\n\n  ********************************************\n"
            "  ERROR-CODE  < - >\n"
            "  ********************************************\n");
}

TEST(KaeUtils, ParameterReadersSkipCommentsAndMatchNames) {
  TempDir dir;
  {
    TextFile f(dir, "Height /* body height\n in mm */ 180 // line comment\nWidth 3\n");
    double value = 0.0;
    EXPECT_EQ(gReadParameterDOUBLE(f.get(), "Height", &value), ED_READ);
    EXPECT_EQ(value, 180.0);
    // A wrong name gives 0 and leaves the value token unread.
    int width = 0;
    EXPECT_EQ(gReadParameterINT(f.get(), "Depth", &width), ED_NOTHING_READ);
    // The mismatch above used up the token "Width", so the next number is the 3 that belongs to
    // it.
    EXPECT_EQ(gReadINT(f.get()), 3);
  }
  {
    // The last token ends the file: read, but the result is 0.
    TextFile f(dir, "a/b c//x\nd/*x*/e 42");
    char token[KAE_TOKEN_MAX + 1];
    EXPECT_EQ(gReadSTRING(f.get(), token), ED_READ);
    EXPECT_STREQ(token, "a/b");
    EXPECT_EQ(gReadSTRING(f.get(), token), ED_READ);
    EXPECT_STREQ(token, "c");
    EXPECT_EQ(gReadSTRING(f.get(), token), ED_READ);
    EXPECT_STREQ(token, "d");
    EXPECT_EQ(gReadSTRING(f.get(), token), ED_READ);
    EXPECT_STREQ(token, "e");
    EXPECT_EQ(gReadSTRING(f.get(), token), ED_NOTHING_READ);
    EXPECT_STREQ(token, "42");
    // A further call empties the buffer. That tells the true end from the last token, which came
    // with the same result but with its text.
    EXPECT_EQ(gReadSTRING(f.get(), token), ED_NOTHING_READ);
    EXPECT_STREQ(token, "");
  }
  {
    // A "/" ending a token: the separator after it (NUL, line end, blank)
    // ends the token and is none of its characters.
    const char text[] = "La/\0er Ladder/\nStepCount/ 2\n";
    // The length is passed because the text holds a NUL; built from the pointer alone, the string
    // would stop after "La/". The 1 taken off is the terminator of the literal.
    TextFile f(dir, std::string(text, sizeof text - 1));
    char token[KAE_TOKEN_MAX + 1];
    for (const char* expected : {"La/", "er", "Ladder/", "StepCount/", "2"}) {
      EXPECT_EQ(gReadSTRING(f.get(), token), ED_READ) << expected;
      EXPECT_STREQ(token, expected);
    }
  }
  {
    // A carriage return belongs to the token; a file ending in a comment
    // gives what was gathered.
    TextFile f(dir, "x\r\nflag 1 on 0 v 2.5 n 7 tail/* open");
    char token[KAE_TOKEN_MAX + 1];
    EXPECT_EQ(gReadSTRING(f.get(), token), ED_READ);
    EXPECT_STREQ(token, "x\r");
    bool flag = false;
    EXPECT_EQ(gReadParameterBOOL(f.get(), "flag", &flag), ED_READ);
    EXPECT_TRUE(flag);
    char value[KAE_TOKEN_MAX + 1];
    EXPECT_EQ(gReadParameterSTRING(f.get(), "on", value), ED_READ);
    EXPECT_STREQ(value, "0");
    // This form checks only the name and leaves the value for the next reader, here gReadFLOAT.
    EXPECT_EQ(gReadParameter(f.get(), "v"), ED_READ);
    EXPECT_FLOAT_EQ(gReadFLOAT(f.get()), 2.5f);
    int n = 0;
    EXPECT_EQ(gReadParameter(f.get(), "n"), ED_READ);
    EXPECT_EQ(gReadINT(f.get(), n), ED_READ);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(gReadSTRING(f.get(), token), ED_NOTHING_READ);
    EXPECT_STREQ(token, "tail");
    EXPECT_EQ(gReadINT(f.get(), n), ED_NOTHING_READ);
    // The form without a reference returns the value itself, so at the end of the file it gives
    // 0.0, which looks the same as a zero read from the file.
    EXPECT_EQ(gReadDOUBLE(f.get()), 0.0);
    char c = 0;
    EXPECT_EQ(gReadCHAR(f.get(), c), ED_NOTHING_READ);
  }
}

TEST(KaeUtils, OverLongTokensAreRefusedAndSkipped) {
  TempDir dir;
  // The first token just fits, the second is one character too long. The blank after "next"
  // matters: without it the token would end the file and give ED_NOTHING_READ.
  TextFile f(
      dir, std::string(KAE_TOKEN_MAX, 'a') + " " + std::string(KAE_TOKEN_MAX + 1, 'b') + " next ");
  char token[KAE_TOKEN_MAX + 1];
  EXPECT_EQ(gReadSTRING(f.get(), token), ED_READ);
  EXPECT_EQ(std::string(token), std::string(KAE_TOKEN_MAX, 'a'));
  EXPECT_EQ(gReadSTRING(f.get(), token), ED_NOTHING_READ);
  EXPECT_STREQ(token, "");
  EXPECT_EQ(gReadSTRING(f.get(), token), ED_READ);
  EXPECT_STREQ(token, "next");
}

class MessageTexts : public ::testing::Test {
 protected:
  // Loaded texts outlive a call, so they are dropped before and after each test; otherwise one
  // test would see the file of another.
  MessageTexts() : cadinfo_("CADINFO", dir_.path()) { KAEutils_FreeMessageTexts(); }
  ~MessageTexts() override { KAEutils_FreeMessageTexts(); }
  TempDir dir_;
  // Must stay below dir_: members are built in the order of declaration, and this one takes its
  // value from dir_.path().
  ScopedEnv cadinfo_;
};

TEST_F(MessageTexts, KeysGiveTheTextOfTheLanguage) {
  // Missing file: none, and the next call tries again.
  EXPECT_EQ(GetStringFromFile("K1"), nullptr);
  // Slot 0 holds the German text and slot 1 the English one. K2 lists them in reverse, so the
  // digit decides and not the position.
  dir_.write("msgtxt.asc",
             "K2:1\"Two \\\"quoted\\\"\":0\"Zwei\"\n"
             "K1:0\"Eins\\nzwei \\\\\":1\"One\"\n"
             "K3:0\"drei\":1\"three\"");  // no line end: not used
  {
    ScopedEnv language("KMSLANG", "englisch");
    EXPECT_STREQ(GetStringFromFile("K1"), "One");
    EXPECT_STREQ(GetStringFromFile("K2"), "Two \"quoted\"");
    EXPECT_EQ(GetStringFromFile("K3"), nullptr);
    EXPECT_EQ(GetStringFromFile("K0"), nullptr);
  }
  // The language changes here without KAEutils_FreeMessageTexts in between, so a new KMSLANG has
  // to take effect on the next call.
  ScopedEnv language("KMSLANG", "deutsch");
  EXPECT_STREQ(GetStringFromFile("K1"), "Eins\nzwei \\");
  EXPECT_STREQ(GetStringFromFile("K2"), "Zwei");
}

TEST_F(MessageTexts, ALineThatDoesNotParseFailsTheLoading) {
  const std::string bad[] = {
      "K1:0\"nur deutsch\"\n",                            // one language only
      "K1 0\"a\":1\"b\"\n",                               // no colon
      "K1:2\"a\":1\"b\"\n",                               // no slot digit
      "K1:0\"a\":1\"b\n",                                 // string not closed
      "K1:0\"" + std::string(4100, 'a') + "\":1\"b\"\n",  // over 4095 characters
  };
  for (const std::string& text : bad) {
    KAEutils_FreeMessageTexts();
    dir_.write("msgtxt.asc", "K0:0\"a\":1\"b\"\n" + text);
    // K0 stands on a correct line ahead of the bad one, so null shows that one bad line discards
    // the whole file.
    EXPECT_EQ(GetStringFromFile("K0"), nullptr) << text.substr(0, 40);
  }
  // An unknown escape is reported and dropped.
  KAEutils_FreeMessageTexts();
  dir_.write("msgtxt.asc", "K0:0\"a\\tb\":1\"c\"\n");
  ScopedEnv language("KMSLANG", "deutsch");
  EXPECT_STREQ(GetStringFromFile("K0"), "ab");
}

TEST(MessageTextsShipped, EveryKeyHasBothLanguages) {
  ScopedEnv cadinfo("CADINFO", korvel_test::SourceDir() + "/runtime/anthrostat");
  KAEutils_FreeMessageTexts();
  ScopedEnv language("KMSLANG", "englisch");
  // As a line that does not parse fails the loading, finding this one key also speaks for the
  // other lines: an entry with one language only would give null here.
  EXPECT_STREQ(GetStringFromFile("KAE_ERR_5018"), "There are no correlations for this age group.");
  KAEutils_FreeMessageTexts();
  ScopedEnv german("KMSLANG", "deutsch");
  EXPECT_STREQ(GetStringFromFile("KAE_ERR_5018"),
               "F\xc3\xbcr diese Altersgruppe gibt es keine Korrelationen.");
  // This test does not use the MessageTexts fixture, so it has to drop the shipped texts itself.
  KAEutils_FreeMessageTexts();
}

}  // namespace KORVEL_UNITY_ID
