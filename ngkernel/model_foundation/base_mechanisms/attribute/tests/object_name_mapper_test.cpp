#include "ngkernel/model_foundation/base_mechanisms/attribute/object_name_mapper.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

using NSModelFoundation::BasicAttachedObjectNameMapper;
using NSModelFoundation::BasicObjectNameMapper;

namespace KORVEL_UNITY_ID {

struct Part {
  std::string name;
};

// A manikin that knows parts by name; findRef of an unknown name throws.
class FakeManikin {
 public:
  template <class T>
  T* find(const std::string& name) {
    auto it = parts.find(name);
    return it == parts.end() ? nullptr : &it->second;
  }
  template <class T>
  T& findRef(const std::string& name) {
    if (T* found = find<T>(name)) return *found;
    throw std::runtime_error("unknown " + name);
  }
  std::map<std::string, Part> parts;
};

struct Tool {
  std::string getName() const { return name; }
  std::string name;
};

TEST(ObjectNameMapper, MapsQualifiesAndFallsBack) {
  FakeManikin manikin;
  for (const char* n : {"Tool.Grip", "InnerModel.Hand", "Hand", "Seat.H"}) manikin.parts[n] = {n};
  Tool tool{"Tool"};
  BasicObjectNameMapper<FakeManikin> plain(manikin);
  BasicAttachedObjectNameMapper<FakeManikin, Tool> attached(manikin, tool);
  const BasicObjectNameMapper<FakeManikin>& base = attached;

  EXPECT_EQ(plain.mapName("Grip"), "Grip");
  EXPECT_EQ(base.mapName("Grip"), "Tool.Grip");
  EXPECT_EQ(base.mapName("Seat.H"), "Seat.H");
  tool.name = "Other";  // the object's current name is used
  EXPECT_EQ(base.mapName("Grip"), "Other.Grip");
  tool.name = "Tool";

  EXPECT_EQ(base.find<Part>("Grip"), &manikin.parts["Tool.Grip"]);
  EXPECT_EQ(plain.find<Part>("Grip"), nullptr);
  // Known only unqualified: found through the unmapped name.
  EXPECT_EQ(base.find<Part>("Hand"), &manikin.parts["Hand"]);
  EXPECT_EQ(&base.findRef<Part>("Seat.H"), &manikin.parts["Seat.H"]);
  EXPECT_EQ(base.find<Part>("Nothing"), nullptr);
  EXPECT_THROW(base.findRef<Part>("Nothing"), std::runtime_error);

  BasicAttachedObjectNameMapper<FakeManikin, Tool> copy(attached);
  EXPECT_EQ(&copy.getManikin(), &manikin);
  EXPECT_EQ(copy.mapName("Grip"), "Tool.Grip");
}

}  // namespace KORVEL_UNITY_ID
