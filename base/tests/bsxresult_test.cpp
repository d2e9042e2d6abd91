/*
 * Checks the numeric values of result codes, how they split into fields, and the stored last
 * result that BsxReturn and SetBSXresult write and GetBSXresult reads.
 */
#include "base/bsxresult.h"

#include <gtest/gtest.h>

TEST(BsxResult, LayoutMatchesPublishedValues) {
  struct Case {
    BsxResult code;
    BsxResult value;
  } cases[] = {
      {MEM_E_NOMEM, 0x080B0042},   {ENV_W_TRUNCATED, 0x08050010}, {MEM_I_MOVE, 0x080B019B},
      {BSX_E_DBG, 0x0804000A},     {ERR_W_TRUNCATED, 0x08060010}, {ERR_E_UNKNOWN, 0x0806001A},
      {BASE_F_INITTWICE, 0x0802004C}, {BASE_F_NOINIT, 0x08020054},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, c.value) << std::hex << c.value;
  // In 0x080B0042 the facility is 0x0B = 11 and the message number 0x42 >> 3 = 8.
  EXPECT_EQ(BsxFacility(MEM_E_NOMEM), 11u);
  EXPECT_EQ(BsxMessageNumber(MEM_E_NOMEM), 8u);
  EXPECT_EQ(BsxSeverity(MEM_E_NOMEM), unsigned(BSX_SEV_E));
}

TEST(BsxResult, SuccessIsTheLowestBit) {
  EXPECT_TRUE(BsxIsSuccess(BSX_NORMAL));
  EXPECT_TRUE(BsxIsSuccess(MEM_I_MOVE));        // informational
  EXPECT_FALSE(BsxIsSuccess(ENV_W_TRUNCATED));  // a warning is not success
  EXPECT_FALSE(BsxIsSuccess(MEM_E_NOMEM));
  // A success code maps to 0, a failure to -1, and the failing code can be read back afterwards.
  EXPECT_EQ(BsxReturn(MEM_I_MOVE), 0);
  EXPECT_EQ(BsxReturn(FILE_W_TRUNCATE), -1);
  EXPECT_EQ(GetBSXresult(), FILE_W_TRUNCATE);
}

TEST(BsxResult, SetReturnsPreviousForSaveAndRestore) {
  SetBSXresult(BSX_NORMAL);
  BsxResult saved = SetBSXresult(MEM_E_ALLOC);
  EXPECT_EQ(saved, BSX_NORMAL);
  EXPECT_EQ(*REF_BSXresult(), MEM_E_ALLOC);
  *REF_BSXresult() = MEM_E_BADSIZE;
  // The code written through the pointer comes back as the previous value, so both access the same
  // storage.
  EXPECT_EQ(SetBSXresult(saved), MEM_E_BADSIZE);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
}
