// The callback registry: a folder's table is added once and keeps its place,
// and the row adapters hand the dialog's arguments over as the function's
// own (a text that the dialog made an integer of stays a text).
#include "app/core/kvcallbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace KORVEL_UNITY_ID {

int g_sum = 0;
int Add(int a, long b) { return g_sum = a + static_cast<int>(b); }
std::string g_text;
int Keep(const char* text) {
  g_text = text ? text : "(null)";
  return 7;
}

TEST(CallbackRegistry, ATableIsAddedOnceInItsOrder) {
  static const DM_FuncMap kFirst[] = {KV_ROW(Add)};
  static const DM_FuncMap kSecond[] = {KV_ROW(Keep), {"Canvas", nullptr, nullptr}};
  DM_UInt before = 0;
  KV_CallbackRows(KV_RULE_ROWS, &before);
  KV_AddCallbackRows(KV_RULE_ROWS, kFirst);
  KV_AddCallbackRows(KV_RULE_ROWS, kSecond);
  KV_AddCallbackRows(KV_RULE_ROWS, kFirst);  // again: nothing added
  DM_UInt n = 0;
  const DM_FuncMap* rows = KV_CallbackRows(KV_RULE_ROWS, &n);
  ASSERT_EQ(n, before + 3);
  EXPECT_STREQ(rows[before].name, "Add");
  EXPECT_STREQ(rows[before + 1].name, "Keep");
  EXPECT_STREQ(rows[before + 2].name, "Canvas");
  // An unknown table holds nothing and takes nothing.
  KV_AddCallbackRows(3, kFirst);
  n = 99;
  EXPECT_EQ(KV_CallbackRows(3, &n), nullptr);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(KV_CallbackRows(-1, &n), nullptr);

  // The adapters: missing arguments are zero, the result an integer.
  DM_Value args[2]{};
  args[0].type = DT_integer;
  args[0].value.integer = 40;
  args[1].type = DT_boolean;
  args[1].value.boolean = DM_TRUE;
  DM_Value ret{};
  ASSERT_TRUE(rows[before].func(2, args, &ret));
  EXPECT_EQ(ret.type, DT_integer);
  EXPECT_EQ(ret.value.integer, 41);
  ASSERT_TRUE(rows[before].func(1, args, &ret));
  EXPECT_EQ(g_sum, 40);
  // A text argument of the wrong type arrives as null.
  ASSERT_TRUE(rows[before + 1].func(1, args, &ret));
  EXPECT_EQ(g_text, "(null)");
  std::string keep;
  EXPECT_STREQ(kv_callbacks::TextArg(&args[0], keep), "40");
  EXPECT_EQ(kv_callbacks::TextArg(&args[1], keep), nullptr);
}

}  // namespace KORVEL_UNITY_ID
