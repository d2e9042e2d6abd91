#include "ngkernel/interface/name_mapper.h"

#include <gtest/gtest.h>

#include <memory>

#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/interface/tests/standard_man_test.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::NameMapper;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::SimpleBodyPart;

class NameMapperTest : public interface_test::StandardManTest {};

TEST_F(NameMapperTest, ListedNamesAreReplacedOthersPrefixed) {
  const NameMapper mapper(*man_, "Tool.", {{"Grip", "PHPT"}, {"Blank", ""}});
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"Grip", "PHPT"},                 // listed
      {"Handle", "Tool.Handle"},        // not listed: prefix + name
      {"", "Tool."},                    // the prefix alone
      {"Blank", ""},                    // an empty value is kept, not prefixed
      {"Tool.Grip", "Tool.Tool.Grip"},  // no special case for qualified names
  };
  for (const Case& c : cases) EXPECT_EQ(mapper.mapName(c.name), c.expected) << c.name;

  // A clone maps the same way and is of the same kind.
  std::unique_ptr<NSModelFoundation::ObjectNameMapper> copy(mapper.clone());
  EXPECT_EQ(copy->mapName("Grip"), "PHPT");
  EXPECT_EQ(copy->mapName("Handle"), "Tool.Handle");
}

TEST_F(NameMapperTest, LookupUsesMappedNameThenFallsBackToTheNameAsGiven) {
  // The sliced skin's name as prefix.
  std::string skin;
  for (const auto* object : man_->getAttachedObjects()) {
    if (dynamic_cast<const NSCommonCode::NSSkin::SlicedSkin*>(object)) skin = object->getName();
  }
  ASSERT_FALSE(skin.empty());
  const NameMapper mapper(*man_, skin + ".", {{"Hip", "Pelvis"}});

  // Mapped through the table.
  EXPECT_EQ(mapper.find<SimpleBodyPart>("Hip"), man_->find<SimpleBodyPart>("Pelvis"));
  // "Pelvis" maps to the skin's "…SlicedSkin.Pelvis", which names no body
  // part: the unmapped name is found.
  ASSERT_NE(mapper.find<SimpleBodyPart>("Pelvis"), nullptr);
  EXPECT_EQ(mapper.find<SimpleBodyPart>("Pelvis"), man_->find<SimpleBodyPart>("Pelvis"));
  // Neither name known.
  EXPECT_EQ(mapper.find<SimpleBodyPart>("NoSuchPart"), nullptr);

  // A skin point's local name resolves through the prefix.
  const auto it = man_->findAttachedObject(skin)->begin<BodyPoint>();
  const BodyPoint& point = *it;
  const std::string local = NSModelFoundation::BodyObject::localName(point.getName());
  EXPECT_EQ(mapper.find<BodyPoint>(local), &point);
}

}  // namespace KORVEL_UNITY_ID
