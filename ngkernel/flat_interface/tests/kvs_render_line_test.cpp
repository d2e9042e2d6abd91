// Render-line names: "RL_", the renderable, "_" and the line's index give
// the body part of that line of the manikin's renderable; every other form,
// an unknown renderable and an index past the lines give none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IConstLine3d;
using NSKorvel::NSInterface::IRenderable;
using NSKorvel::NSInterface::Manikin;

class KvsRenderLineTest : public kvs_test::KvsSession {};

TEST_F(KvsRenderLineTest, NamesOfEveryRenderableGiveTheBodyPartOfTheirLine) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  Manikin manikin = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  std::vector<IRenderable> renderables;
  manikin.getListOfRenderables(renderables);
  int with_lines = 0;
  for (const IRenderable& renderable : renderables) {
    std::vector<IConstLine3d> lines;
    std::vector<BodyPart> parts;
    // The body parts come back parallel to the lines, so parts[i] is the answer that the name
    // ending in i must give.
    renderable.getLines(lines, &parts, nullptr);
    // A renderable without lines has no index to name, and parts.size() - 1 would wrap round to a
    // huge number.
    if (parts.empty()) continue;
    ++with_lines;
    const std::string prefix = "RL_" + renderable.getName() + "_";
    // First, middle and last index: 10 parts give 0, 5 and 9, a single part gives 0 three times.
    for (std::size_t i : {std::size_t{0}, parts.size() / 2, parts.size() - 1}) {
      bool inner = false;
      const BodyPart found = kvs_is_render_line(prefix + std::to_string(i), manikin, inner);
      EXPECT_EQ(found.getObject(), parts[i].getObject()) << prefix << i;
      EXPECT_EQ(inner, renderable.getName() == "InnerModel") << prefix;
    }
    bool inner = false;
    // With 10 parts this name ends in 10, one past the last valid index 9.
    EXPECT_FALSE(
        kvs_is_render_line(prefix + std::to_string(parts.size()), manikin, inner).isValid());
  }
  // Without this the test would pass even if no renderable had any line.
  EXPECT_GE(with_lines, 1);

  bool inner = false;
  // The well-formed name is tried first, so the refusals below are due to the names and not to a
  // missing InnerModel.
  ASSERT_TRUE(kvs_is_render_line("RL_InnerModel_0", manikin, inner).isValid());
  EXPECT_TRUE(inner);
  for (const char* name :
       {"RL_InnerModel_1a", "RL_InnerModel_", "RL_InnerModel_-1", "RL_InnerModel_ 1",
        "RL_InnerModel", "RL__", "RL_", "", "RLxInnerModel_0", "rl_InnerModel_0",
        "RL_NoSuchRenderable_0", "RL_InnerModel_99999999999999999999", "InnerModel_0"}) {
    EXPECT_FALSE(kvs_is_render_line(name, manikin, inner).isValid()) << name;
  }
}

}  // namespace KORVEL_UNITY_ID
