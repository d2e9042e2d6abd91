// Action states and state graph postures as keywords.
#include "misc/autonom/AniState.h"

#include <gtest/gtest.h>

#include <string>

#include "misc/autonom/Action.h"
#include "misc/tests/autonom_test_support.h"

namespace KORVEL_UNITY_ID {

TEST(AniStateKeywords, ReadAndWrite) {
  const struct {
    const char* text;
    int state;
  } states[] = {
      {"WAITING", 2}, {"AA_STATE_WAITING", 2}, {"waiting", 0}, {"TERMINATED", 5}, {"AA_NEW", 0}};
  for (const auto& c : states) {
    CAA_State s;
    s = c.text;
    EXPECT_EQ(s.getValue(), c.state) << c.text;
  }
  char buffer[32];
  CAA_State(AA_RUNNING).t2s(buffer);
  EXPECT_STREQ(buffer, "Running");
  CAA_State(static_cast<EAA_State>(9)).t2s(buffer);
  EXPECT_STREQ(buffer, "Undefined");

  const struct {
    const char* text;
    int posture;
  } postures[] = {{"STANDING", 41},     {"ASVT_STANDING", 41},
                  {"HALF_KNEELING", 1}, {"WALK_END_BACKWARDS_LEFT", 77},
                  {"standing", 0},      {"ASVT_", 0}};
  for (const auto& c : postures) {
    CAniStateVertexType v;
    v = c.text;
    EXPECT_EQ(v.getValue(), c.posture) << c.text;
  }
  for (int i = 1; i <= 77; ++i) {
    CAniStateVertexType v;
    v = CAniStateVertexType::keyword(i);
    EXPECT_EQ(v.getValue(), i);
  }
  EXPECT_EQ(CAniStateVertexType(8).t2s(), "Sitting");
  EXPECT_EQ(CAniStateVertexType(9).t2s(), "Sitting on floor");
  EXPECT_EQ(CAniStateVertexType(47).t2s(), "Undefined");

  auto file = autonom_test::Text("AniStateVertexType SITTING AA_State ABORTED x KNEELING\n");
  CAniStateVertexType v;
  CAA_State s;
  EXPECT_EQ(v.readP(file.get()), ED_TRUE);
  EXPECT_EQ(v.getValue(), 8);
  EXPECT_EQ(s.readP(file.get()), ED_TRUE);
  EXPECT_EQ(s.getValue(), AA_ABORTED);
  EXPECT_EQ(v.read(file.get()), ED_FALSE);
  EXPECT_EQ(v.read(file.get()), ED_TRUE);

  korvel_test::TempDir dir;
  const std::string path = dir.file("w.txt");
  FILE* out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  for (int value : {41, 0, 78, 79, 1}) EXPECT_EQ(CAniStateVertexType(value).writeData(out), ED_OK);
  std::fclose(out);
  EXPECT_EQ(korvel_test::TempDir::read(path),
            "STANDING\nUNDEFINED_ANI_STATE_VERTEX\nHALF_KNEELING\n");
}

}  // namespace KORVEL_UNITY_ID
