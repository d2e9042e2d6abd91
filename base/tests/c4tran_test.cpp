#include "base/c4tran.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/dbg.h"

namespace KORVEL_UNITY_ID {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

int g_calls = 0;
std::vector<std::string> g_texts;  // what the text routine saw
std::vector<long> g_lengths;
// Written by Fifty, one entry per parameter, so its size must match that signature.
std::intptr_t g_words[50];

void NoArguments() { ++g_calls; }

void Scalars(int* n, double* x, int* m, double* y) {
  ++g_calls;
  *n += 1;
  *x *= 2;
  *m = 7;
  *y = 0.5;
}

// Records the text it sees; then writes `g_reply` into it (blank padded).
std::string g_reply;
// text is not zero-terminated for this routine; only length tells where it ends. With an empty
// g_reply the text is left as it came.
void OneText(char* text, long length) {
  ++g_calls;
  g_texts.emplace_back(text, static_cast<std::size_t>(length));
  g_lengths.push_back(length);
  if (!g_reply.empty()) {
    for (long i = 0; i < length; ++i) {
      text[i] = i < static_cast<long>(g_reply.size()) ? g_reply[static_cast<std::size_t>(i)] : ' ';
    }
  }
}

// Each length directly follows its own text, even with another argument in between, instead of
// being gathered at the end of the list.
void TwoTexts(char* a, long na, int* flag, char* b, long nb) {
  ++g_calls;
  g_texts.emplace_back(a, static_cast<std::size_t>(na));
  g_texts.emplace_back(b, static_cast<std::size_t>(nb));
  *flag = 1;
}

// Takes fifty pointer-sized words and stores them unchanged, so a test can check the position of
// each pointer and length.
void Fifty(std::intptr_t a0, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3, std::intptr_t a4,
           std::intptr_t a5, std::intptr_t a6, std::intptr_t a7, std::intptr_t a8, std::intptr_t a9,
           std::intptr_t a10, std::intptr_t a11, std::intptr_t a12, std::intptr_t a13,
           std::intptr_t a14, std::intptr_t a15, std::intptr_t a16, std::intptr_t a17,
           std::intptr_t a18, std::intptr_t a19, std::intptr_t a20, std::intptr_t a21,
           std::intptr_t a22, std::intptr_t a23, std::intptr_t a24, std::intptr_t a25,
           std::intptr_t a26, std::intptr_t a27, std::intptr_t a28, std::intptr_t a29,
           std::intptr_t a30, std::intptr_t a31, std::intptr_t a32, std::intptr_t a33,
           std::intptr_t a34, std::intptr_t a35, std::intptr_t a36, std::intptr_t a37,
           std::intptr_t a38, std::intptr_t a39, std::intptr_t a40, std::intptr_t a41,
           std::intptr_t a42, std::intptr_t a43, std::intptr_t a44, std::intptr_t a45,
           std::intptr_t a46, std::intptr_t a47, std::intptr_t a48, std::intptr_t a49) {
  ++g_calls;
  g_words[0] = a0;
  g_words[1] = a1;
  g_words[2] = a2;
  g_words[3] = a3;
  g_words[4] = a4;
  g_words[5] = a5;
  g_words[6] = a6;
  g_words[7] = a7;
  g_words[8] = a8;
  g_words[9] = a9;
  g_words[10] = a10;
  g_words[11] = a11;
  g_words[12] = a12;
  g_words[13] = a13;
  g_words[14] = a14;
  g_words[15] = a15;
  g_words[16] = a16;
  g_words[17] = a17;
  g_words[18] = a18;
  g_words[19] = a19;
  g_words[20] = a20;
  g_words[21] = a21;
  g_words[22] = a22;
  g_words[23] = a23;
  g_words[24] = a24;
  g_words[25] = a25;
  g_words[26] = a26;
  g_words[27] = a27;
  g_words[28] = a28;
  g_words[29] = a29;
  g_words[30] = a30;
  g_words[31] = a31;
  g_words[32] = a32;
  g_words[33] = a33;
  g_words[34] = a34;
  g_words[35] = a35;
  g_words[36] = a36;
  g_words[37] = a37;
  g_words[38] = a38;
  g_words[39] = a39;
  g_words[40] = a40;
  g_words[41] = a41;
  g_words[42] = a42;
  g_words[43] = a43;
  g_words[44] = a44;
  g_words[45] = a45;
  g_words[46] = a46;
  g_words[47] = a47;
  g_words[48] = a48;
  g_words[49] = a49;
}

// Chosen for routines without parameters; the template below takes the other signatures.
void* Fn(void (*f)()) { return reinterpret_cast<void*>(f); }
template <class F>
void* Fn(F* f) {
  return reinterpret_cast<void*>(f);
}

class CallFortranTest : public testing::Test {
 protected:
  // The records are globals and outlive a test, so without this reset the call counts would carry
  // over.
  CallFortranTest() {
    g_calls = 0;
    g_texts.clear();
    g_lengths.clear();
    g_reply.clear();
    DbgSetDebugLevel("0");  // the bridge reports at level 0
  }
};

TEST_F(CallFortranTest, ScalarsAndNoArguments) {
  CallFortran(Fn(NoArguments), CTOF_END);
  EXPECT_EQ(g_calls, 1);
  int n = 1, m = 0;
  double x = 1.5, y = 0;
  // The codes -2 and -4 are accepted for scalars as well, here with an int and a double.
  CallFortran(Fn(Scalars), CTOF_INT, &n, CTOF_DOUBLE, &x, -2, &m, -4, &y, CTOF_END);
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(x, 3.0);
  EXPECT_EQ(m, 7);
  EXPECT_EQ(y, 0.5);
}

TEST_F(CallFortranTest, InputTextsArePaddedCopies) {
  char buf[6] = "ab";
  g_reply = "zzzzz";  // the routine overwrites what it gets
  // A size of -1 takes the text's own length, 2. Otherwise the size counts the closing zero: 6
  // gives five characters padded with blanks, and 1 gives an empty text.
  CallFortran(Fn(OneText), CTOF_STRING_IN, buf, -1, CTOF_END);
  CallFortran(Fn(OneText), CTOF_STRING_IN, buf, 6, CTOF_END);
  CallFortran(Fn(OneText), CTOF_STRING_IN, buf, 1, CTOF_END);
  EXPECT_EQ(g_texts, (std::vector<std::string>{"ab", "ab   ", ""}));
  EXPECT_EQ(g_lengths, (std::vector<long>{2, 5, 0}));
  EXPECT_STREQ(buf, "ab");  // the caller's text is untouched
  EXPECT_EQ(buf[3], '\0');
}

TEST_F(CallFortranTest, InOutTextsAreCutBack) {
  // The bytes behind the zero must reach the routine as blanks, not as Q.
  char buf[6] = {'a', 'b', '\0', 'Q', 'Q', 'Q'};  // rubbish behind the text
  g_reply = "xy";
  CallFortran(Fn(OneText), CTOF_STRING_INOUT, buf, 6, CTOF_END);
  EXPECT_EQ(g_texts.back(), "ab   ");
  EXPECT_STREQ(buf, "xy");
  g_reply = "vwxyz";  // all five characters: the zero goes into the sixth byte
  CallFortran(Fn(OneText), CTOF_STRING_INOUT, buf, 6, CTOF_END);
  EXPECT_EQ(std::string(buf, 6), std::string("vwxyz\0", 6));
  g_reply = "     ";
  CallFortran(Fn(OneText), CTOF_STRING_INOUT, buf, 6, CTOF_END);
  EXPECT_STREQ(buf, "");
  // Four characters are passed, and cutting off the trailing blanks on return leaves two.
  char own[] = "cd  ";  // passed with its own length: trailing blanks go too
  g_reply.clear();
  CallFortran(Fn(OneText), CTOF_STRING_INOUT, own, -1, CTOF_END);
  EXPECT_EQ(g_lengths.back(), 4);
  EXPECT_STREQ(own, "cd");
}

TEST_F(CallFortranTest, RawTextsPassUnchanged) {
  char raw[4] = {'a', 'b', '\0', '\0'};
  int flag = 0;
  char in[8] = "k";
  // A raw size is passed as it stands, so 3 includes the zero byte, while the input text of size 4
  // arrives as three characters.
  CallFortran(Fn(TwoTexts), CTOF_STRING_RAW, raw, 3, CTOF_INT, &flag, CTOF_STRING_IN, in, 4,
              CTOF_END);
  ASSERT_EQ(g_texts.size(), 2u);
  EXPECT_EQ(g_texts[0], std::string("ab\0", 3));
  EXPECT_EQ(g_texts[1], "k  ");
  EXPECT_EQ(flag, 1);
}

TEST_F(CallFortranTest, TextLengthLimits) {
  std::vector<char> big(63002, 'x');
  // The zero makes the text empty, so the length seen by the routine comes from the declared size
  // and not from the content.
  big[0] = '\0';
  // 63001 less the closing zero gives 63000, which is still accepted.
  CallFortran(Fn(OneText), CTOF_STRING_IN, big.data(), 63001, CTOF_END);
  ASSERT_EQ(g_lengths.size(), 1u);
  EXPECT_EQ(g_lengths[0], 63000);

  struct {
    int code;
    int declared;
    const char* message;
  } refused[] = {
      {CTOF_STRING_IN, 0, "CallFortran(): s_len (-1) out of range"},
      {CTOF_STRING_INOUT, 63002, "CallFortran(): s_len (63001) out of range"},
      {CTOF_STRING_RAW, 63001, "CallFortran(): s_len (63001) out of range"},
      {CTOF_STRING_RAW, -1, "CallFortran(): s_len (-1) out of range"},
  };
  for (const auto& r : refused) {
    CaptureStderr();
    CallFortran(Fn(OneText), r.code, big.data(), r.declared, CTOF_END);
    std::string out = GetCapturedStderr();
    EXPECT_NE(out.find(r.message), std::string::npos) << out;
  }
  // Only the accepted call at the top has been counted.
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(big[0], '\0');  // refused calls change no text
}

TEST_F(CallFortranTest, FiftyWordsAtMost) {
  char t[] = "t";
  // A raw text takes two words, its pointer and its length, so 25 texts fill the fifty words
  // exactly.
  CallFortran(Fn(Fifty), CTOF_STRING_RAW, t, 0, CTOF_STRING_RAW, t, 1, CTOF_STRING_RAW, t, 2,
              CTOF_STRING_RAW, t, 3, CTOF_STRING_RAW, t, 4, CTOF_STRING_RAW, t, 5, CTOF_STRING_RAW,
              t, 6, CTOF_STRING_RAW, t, 7, CTOF_STRING_RAW, t, 8, CTOF_STRING_RAW, t, 9,
              CTOF_STRING_RAW, t, 10, CTOF_STRING_RAW, t, 11, CTOF_STRING_RAW, t, 12,
              CTOF_STRING_RAW, t, 13, CTOF_STRING_RAW, t, 14, CTOF_STRING_RAW, t, 15,
              CTOF_STRING_RAW, t, 16, CTOF_STRING_RAW, t, 17, CTOF_STRING_RAW, t, 18,
              CTOF_STRING_RAW, t, 19, CTOF_STRING_RAW, t, 20, CTOF_STRING_RAW, t, 21,
              CTOF_STRING_RAW, t, 22, CTOF_STRING_RAW, t, 23, CTOF_STRING_RAW, t, 24, CTOF_END);
  ASSERT_EQ(g_calls, 1);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(g_words[2 * i], reinterpret_cast<std::intptr_t>(t));
    // The declared sizes 0 to 24 appear in the odd positions.
    EXPECT_EQ(g_words[2 * i + 1], i);
  }
  int n = 0;
  CaptureStderr();
  // The same 25 texts plus one integer need a 51st word, so the routine is not called.
  CallFortran(Fn(Fifty), CTOF_STRING_RAW, t, 0, CTOF_STRING_RAW, t, 1, CTOF_STRING_RAW, t, 2,
              CTOF_STRING_RAW, t, 3, CTOF_STRING_RAW, t, 4, CTOF_STRING_RAW, t, 5, CTOF_STRING_RAW,
              t, 6, CTOF_STRING_RAW, t, 7, CTOF_STRING_RAW, t, 8, CTOF_STRING_RAW, t, 9,
              CTOF_STRING_RAW, t, 10, CTOF_STRING_RAW, t, 11, CTOF_STRING_RAW, t, 12,
              CTOF_STRING_RAW, t, 13, CTOF_STRING_RAW, t, 14, CTOF_STRING_RAW, t, 15,
              CTOF_STRING_RAW, t, 16, CTOF_STRING_RAW, t, 17, CTOF_STRING_RAW, t, 18,
              CTOF_STRING_RAW, t, 19, CTOF_STRING_RAW, t, 20, CTOF_STRING_RAW, t, 21,
              CTOF_STRING_RAW, t, 22, CTOF_STRING_RAW, t, 23, CTOF_STRING_RAW, t, 24, CTOF_INT, &n,
              CTOF_END);
  std::string out = GetCapturedStderr();
  EXPECT_NE(out.find("CallFortran(): too many params (more than 50)"), std::string::npos) << out;
  EXPECT_EQ(g_calls, 1);
}

TEST_F(CallFortranTest, UnknownCodeMeansAMissingEnd) {
  char buf[6] = "ab";
  // None of these is a known type code. The bridge reports a missing end of list, although
  // CTOF_END does follow here.
  for (int code : {5, -1, -9}) {
    CaptureStderr();
    CallFortran(Fn(OneText), CTOF_STRING_INOUT, buf, 6, code, CTOF_END);
    std::string out = GetCapturedStderr();
    EXPECT_NE(out.find("CallFortran(): missing CTOF_END"), std::string::npos) << code;
  }
  EXPECT_EQ(g_calls, 0);
  // The valid text ahead of the bad code must not have been changed in the caller's buffer either.
  EXPECT_EQ(std::string(buf, 3), std::string("ab\0", 3));  // not padded
}

}  // namespace KORVEL_UNITY_ID
