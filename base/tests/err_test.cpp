/*
 * Checks the lookups that turn result codes, facility numbers, severities, system errors and
 * pointers into text, and the init and finish states of the library. The lookups write into caller
 * buffers or return strings, and leave their detail code in the shared result that GetBSXresult
 * reads, so the order of calls and checks matters.
 */
#include "base/err.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/inifini.h"

namespace KORVEL_UNITY_ID {

TEST(Err, Facilities) {
  char name[20], description[40];
  EXPECT_EQ(ErrGetFacility(11, name, sizeof name, description, sizeof description), 0);
  EXPECT_STREQ(name, "BSXMEM");
  EXPECT_STREQ(description, "Memory");
  // An unknown number fails but still fills both buffers with substitute text, so a caller can
  // print them without testing the return value.
  EXPECT_EQ(ErrGetFacility(19, name, sizeof name, description, sizeof description), -1);
  EXPECT_EQ(GetBSXresult(), ERR_E_UNKNOWN);
  EXPECT_STREQ(name, "UNKNOWN");
  EXPECT_STREQ(description, "Unknown facility 19");
  // A null name of size 0 is skipped. The 8 bytes hold seven characters of the description and the
  // terminating zero.
  EXPECT_EQ(ErrGetFacility(18, nullptr, 0, description, 8), -1);
  EXPECT_EQ(GetBSXresult(), ERR_W_TRUNCATED);
  EXPECT_STREQ(description, "BSXsupp");

  EXPECT_EQ(ErrGetFacilityCode("BSXMEM"), 11);
  // The call before the lookup left ERR_W_TRUNCATED, so BSX_NORMAL shows that success resets the
  // result.
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  EXPECT_EQ(ErrGetFacilityCode("bsxmem"), 0);  // case-sensitive
  EXPECT_EQ(GetBSXresult(), ERR_E_UNKNOWN);
}

TEST(Err, Severities) {
  char buf[20] = "junk";
  EXPECT_EQ(ErrGetSeverity(3, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "INFORMATIONAL");
  EXPECT_EQ(ErrGetSeverity(5, buf, sizeof buf), -1);
  // Unlike an unknown facility, an unknown severity gives no substitute text: the old "junk" is
  // cleared.
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(GetBSXresult(), ERR_E_UNKNOWN);
}

TEST(Err, CodeNames) {
  struct {
    BsxResult code;
    const char* name;
  } cases[] = {
      {0x080B019B, "MEM_I_MOVE"},       {1, "BSX_NORMAL"},
      {0x08050010, "ENV_W_TRUNCATED"},  {0x0807002A, "STR_E_EMPTY"},
      {0x0809000A, "FNAME_E_BADPARAM"}, {0x08090008, "FNAME_W_TRUNCATE"},
      {0x0812004A, "BSX_E_NOINIT"},     {0x12345678, "== UNKNOWN_BSX_ERROR =="},
      {0, "== UNKNOWN_BSX_ERROR =="},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(BsxUtil_ErrorString(c.code), c.name) << std::hex << c.code;
  SetBSXresult(MEM_E_NOMEM);
  EXPECT_STREQ(BsxUtil_GetErrorString(), "MEM_E_NOMEM");
}

TEST(Err, SystemErrorTexts) {
  char buf[100];
  EXPECT_EQ(ErrGetSyserrMsg(ENOENT, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, std::strerror(ENOENT));
  // A number without a message counts as success, with the substitute text as its answer.
  EXPECT_EQ(ErrGetSyserrMsg(99999, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "ErrGetSyserrMsg: error 99999 - message not found");
  EXPECT_EQ(ErrGetSyserrMsg(ENOENT, buf, 5), -1);
  EXPECT_EQ(GetBSXresult(), ERR_W_TRUNCATED);
  EXPECT_EQ(std::strlen(buf), 4u);
}

TEST(Err, HexPointerTextsRotateAndShowEveryDigit) {
  EXPECT_STREQ(BsxUtil_GetHexPointerString(nullptr), "<NULL>");
  const void* high = reinterpret_cast<const void*>(~std::uintptr_t{0xF});
  const char* first = BsxUtil_GetHexPointerString(high);
  EXPECT_EQ(std::string(first), "0x" + std::string(sizeof(void*) * 2 - 1, 'F') + "0");
  const char* texts[21] = {first};
  // With the call for first, this makes 21 calls, each of which needs its own buffer. A returned
  // text therefore survives the next 20 calls and has to be copied to live longer.
  for (int i = 1; i < 21; ++i) texts[i] = BsxUtil_GetHexPointerString(&texts[i]);
  for (int i = 1; i < 21; ++i) EXPECT_NE(texts[i], first);
  EXPECT_EQ(std::string(first), "0x" + std::string(sizeof(void*) * 2 - 1, 'F') + "0");
  EXPECT_EQ(BsxUtil_GetHexPointerString(high), first);  // the 22nd call reuses the first buffer
}

TEST(Err, InitAndFinishStates) {
  // The steps build on each other and need a process in which BSXInit has not succeeded yet, since
  // a finished library cannot be initialised again. The refused call with a non-null argument
  // leaves the state untouched: BSXFinish still reports BASE_F_NOINIT and BSXInit(nullptr) then
  // succeeds.
  int dummy = 0;
  EXPECT_EQ(BSXInit(&dummy), -1);
  EXPECT_EQ(GetBSXresult(), BSX_E_DBG);
  EXPECT_EQ(BSXFinish(), -1);  // not yet initialised
  EXPECT_EQ(GetBSXresult(), BASE_F_NOINIT);
  EXPECT_EQ(BSXInit(nullptr), 0);
  EXPECT_EQ(BSXInit(nullptr), -1);
  EXPECT_EQ(GetBSXresult(), BASE_F_INITTWICE);
  EXPECT_EQ(BSXFinish(), 0);
  EXPECT_EQ(BSXFinish(), -1);
  EXPECT_EQ(GetBSXresult(), BASE_F_NOINIT);
  EXPECT_EQ(BSXInit(nullptr), -1);  // finished is not "not initialised"
  EXPECT_EQ(GetBSXresult(), BASE_F_INITTWICE);
}

}  // namespace KORVEL_UNITY_ID
