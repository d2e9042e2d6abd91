// The seat facades and the object factory's user-defined seats on the
// shipped installation (the seat "MITTEL" with parameters for Man, Woman
// and Child): seat-point data read and written through the handles, the two
// levels of a user-defined seat handle and its deep copies, the seat list
// left intact by copies that go, a copied belt calculator, and the
// factory's refusals on the shipped and on a private seat list.
#include "ngkernel/interface/seats.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/mass_test_doubles.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::BeltCalculator;
using NSKorvel::SeatDefinition;
using NSKorvel::UserDefinedSeat;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::ISeatBelt;
using NSKorvel::NSInterface::ISeatDefinition;
using NSKorvel::NSInterface::IUserDefinedSeat;
using NSKorvel::NSInterface::KorvelFactory;

using interface_test::ErrorOf;

// One axis of a seat point as the seat-definition level reads it.
struct AxisData {
  bool fixed;
  double fixed_coord;
  double linear;
  double constant;
  std::string measure;
};

AxisData Read(const ISeatDefinition& seat, const std::string& point, int axis) {
  AxisData data{seat.isFixed(point, axis), seat.getFixedLocalCoord(point, axis), 0, 0, ""};
  seat.getLocalCoordRegression(point, axis, data.linear, data.constant, data.measure);
  return data;
}

void ExpectAxis(const AxisData& got, const AxisData& want) {
  EXPECT_EQ(got.fixed, want.fixed);
  EXPECT_EQ(got.fixed_coord, want.fixed_coord);
  EXPECT_EQ(got.linear, want.linear);
  EXPECT_EQ(got.constant, want.constant);
  EXPECT_EQ(got.measure, want.measure);
}

class SeatFacadeTest : public ::testing::Test {
 protected:
  static const KorvelFactory& factory() { return *KorvelFactory::getInstance(); }
  static SeatDefinition& mittel() { return SeatDefinition::findRef("MITTEL"); }

  korvel_test::StandardBodyInstallation installation_;
};

// Each row acts on the seat "Edited" (a fresh copy of "MITTEL", whose Man
// point is fixed at 0 on every axis with no measure) after the rows before
// it, then reads one axis; the measure name is the point's, so all three
// axes must report it.
TEST_F(SeatFacadeTest, SeatPointDataThroughTheHandles) {
  IUserDefinedSeat seat = factory().createUserDefinedSeat("Edited");
  const ISeatDefinition& as_definition = seat;
  const struct {
    const char* what;
    std::function<void()> act;
    int axis;
    AxisData want;
  } rows[] = {
      {"fix the normal",
       [&] { seat.setFixedLocalCoord("Man", 1, 0.25); },
       1,
       {true, 0.25, 0, 0.25, ""}},
      {"regress the tangent",
       [&] { seat.setLocalCoordRegression("Man", 0, 0.1, 5.0, "KPH"); },
       0,
       {false, 5.0, 0.1, 5.0, "KPH"}},
      {"regression clears a fixed mark",
       [&] {
         seat.setFixedLocalCoord("Man", 2, 3.0);
         seat.setLocalCoordRegression("Man", 2, 0.1, 5.0, "STL");
       },
       2,
       {false, 5.0, 0.1, 5.0, "STL"}},
      {"the last measure set is the point's", [] {}, 0, {false, 5.0, 0.1, 5.0, "STL"}},
      {"fixing again keeps the linear coefficient",
       [&] { seat.setFixedLocalCoord("Man", 0, 7); },
       0,
       {true, 7, 0.1, 7, "STL"}},
      {"the normal stays as fixed", [] {}, 1, {true, 0.25, 0, 0.25, "STL"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    row.act();
    ExpectAxis(Read(as_definition, "Man", row.axis), row.want);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(Read(seat, "Man", axis).measure, row.want.measure) << axis;
    }
  }
  // Other points and the seat it was copied from are untouched.
  const ISeatDefinition original(&mittel(), false);
  for (int axis = 0; axis < 3; ++axis) {
    ExpectAxis(Read(seat, "Woman", axis), {true, 0, 0, 0, ""});
    ExpectAxis(Read(original, "Man", axis), {true, 0, 0, 0, ""});
  }
}

TEST_F(SeatFacadeTest, UnknownPointsAndAxesArriveAs90001) {
  IUserDefinedSeat seat = factory().createUserDefinedSeat("Edited");
  double linear = 0, constant = 0;
  std::string measure;
  const std::function<void(const std::string&, int)> calls[] = {
      [&](const std::string& p, int a) { seat.isFixed(p, a); },
      [&](const std::string& p, int a) { seat.getFixedLocalCoord(p, a); },
      [&](const std::string& p, int a) {
        seat.getLocalCoordRegression(p, a, linear, constant, measure);
      },
      [&](const std::string& p, int a) { seat.setFixedLocalCoord(p, a, 1); },
      [&](const std::string& p, int a) { seat.setLocalCoordRegression(p, a, 1, 2, "KPH"); },
  };
  int index = 0;
  for (const auto& call : calls) {
    EXPECT_EQ(ErrorOf([&] { call("Nobody", 0); }), 90001) << index;
    EXPECT_EQ(ErrorOf([&] { call("Man", 3); }), 90001) << index;
    EXPECT_EQ(ErrorOf([&] { call("Man", -1); }), 90001) << index;
    ++index;
  }
  // Nothing was written by the refused setters.
  for (int axis = 0; axis < 3; ++axis) ExpectAxis(Read(seat, "Man", axis), {true, 0, 0, 0, ""});
}

// Both levels of an owning copy (and of an assigned handle) refer to a new
// seat of their own, which outlives the source.
TEST_F(SeatFacadeTest, DeepCopiesOfAUserDefinedSeat) {
  auto source = std::make_unique<IUserDefinedSeat>(new UserDefinedSeat("Own", mittel()), true);
  UserDefinedSeat* source_seat = source->getObject();

  IUserDefinedSeat copy(*source);
  IUserDefinedSeat assigned(new UserDefinedSeat("Other", mittel()), true);
  assigned = *source;
  // The seat "Other" was deleted by the assignment: its name left the list.
  EXPECT_EQ(SeatDefinition::find("Other"), nullptr);
  IUserDefinedSeat& self = assigned;
  assigned = self;
  for (IUserDefinedSeat* handle : {&copy, &assigned}) {
    ASSERT_NE(handle->getObject(), nullptr);
    EXPECT_NE(handle->getObject(), source_seat);
    EXPECT_EQ(static_cast<const ISeatDefinition&>(*handle).getObject(), handle->getObject());
    EXPECT_EQ(handle->getObject()->getName(), "Own");
  }
  EXPECT_NE(copy.getObject(), assigned.getObject());

  // A change through the own level shows through the seat-definition level
  // of the same handle and nowhere else.
  copy.setLocalCoordRegression("Man", 0, 0.5, 2, "KPH");
  ExpectAxis(Read(static_cast<const ISeatDefinition&>(copy), "Man", 0), {false, 2, 0.5, 2, "KPH"});
  ExpectAxis(Read(*source, "Man", 0), {true, 0, 0, 0, ""});
  ExpectAxis(Read(assigned, "Man", 0), {true, 0, 0, 0, ""});

  // The listed source goes (with its entry); the copies stay usable.
  source.reset();
  EXPECT_EQ(SeatDefinition::find("Own"), nullptr);
  copy.setFixedLocalCoord("Woman", 1, 4);
  EXPECT_EQ(copy.getFixedLocalCoord("Woman", 1), 4);
  ExpectAxis(Read(copy, "Man", 0), {false, 2, 0.5, 2, "KPH"});
  ExpectAxis(Read(assigned, "Man", 0), {true, 0, 0, 0, ""});

  // A non-owning handle's copies share its seat on both levels.
  const IUserDefinedSeat shared(copy.getObject(), false);
  IUserDefinedSeat shared_copy(shared);
  EXPECT_EQ(shared_copy.getObject(), copy.getObject());
  EXPECT_EQ(static_cast<const ISeatDefinition&>(shared_copy).getObject(), copy.getObject());
}

// Owning copies of listed seats leave the listed seat's entry, and a
// user-defined seat's name stays user-defined.
TEST_F(SeatFacadeTest, CopiesOfListedSeatsLeaveTheirEntries) {
  {
    const ISeatDefinition owner(&mittel(), true);
    { const ISeatDefinition copy(owner); }
    EXPECT_EQ(SeatDefinition::find("MITTEL"), owner.getObject());
    IUserDefinedSeat user_owner(new UserDefinedSeat("Mine", mittel()), true);
    {
      const IUserDefinedSeat copy(user_owner);
      EXPECT_NE(copy.getObject(), user_owner.getObject());
    }
    EXPECT_EQ(SeatDefinition::find("Mine"), user_owner.getObject());
    EXPECT_TRUE(SeatDefinition::isUserDefinedSeat("Mine"));
  }
  // The owners deleted the listed seats: "Mine" is gone, "MITTEL" is read
  // again.
  EXPECT_EQ(SeatDefinition::find("Mine"), nullptr);
  EXPECT_FALSE(SeatDefinition::isUserDefinedSeat("Mine"));
  EXPECT_NE(SeatDefinition::find("MITTEL"), nullptr);
}

TEST_F(SeatFacadeTest, FactoryMakesAndRemovesUserDefinedSeats) {
  const IUserDefinedSeat made = factory().createUserDefinedSeat("Mine");
  EXPECT_EQ(SeatDefinition::find("Mine"), made.getObject());
  EXPECT_TRUE(SeatDefinition::isUserDefinedSeat("Mine"));
  EXPECT_EQ(made.getObject()->getName(), "Mine");
  // The handle does not own the listed seat: copies share it.
  const IUserDefinedSeat copy(made);
  EXPECT_EQ(copy.getObject(), made.getObject());

  std::string text;
  for (const char* taken : {"Mine", "MITTEL"}) {
    EXPECT_EQ(ErrorOf([&] { factory().createUserDefinedSeat(taken); }, &text), 90085) << taken;
    EXPECT_EQ(text, "name for user defined seat already exists");
  }
  SeatDefinition* const template_seat = &mittel();
  factory().removeUserDefinedSeat("MITTEL");
  factory().removeUserDefinedSeat("Nobody");
  EXPECT_EQ(SeatDefinition::find("MITTEL"), template_seat);
  EXPECT_EQ(SeatDefinition::find("Mine"), made.getObject());

  factory().removeUserDefinedSeat("Mine");
  EXPECT_EQ(SeatDefinition::find("Mine"), nullptr);
  EXPECT_FALSE(SeatDefinition::isUserDefinedSeat("Mine"));
  // The name can be used again.
  EXPECT_NE(factory().createUserDefinedSeat("Mine").getObject(), nullptr);
}

// A private seat list without "MITTEL", naming a seat whose file is broken:
// the broken look-up counts as not found, and the missing template gives
// 90003 "MITTEL".
TEST(SeatFactoryPrivateListTest, MissingTemplateAndBrokenLookUp) {
  korvel_test::FixtureInstallation installation({"SEATS"});
  SeatDefinition::resetSeatDefinitions();
  installation.write("SEATS", "Master", "HOCH Broken\n");
  installation.write("SEATS", "Broken.seat", "not a model file");
  const KorvelFactory& factory = *KorvelFactory::getInstance();
  std::string text;
  EXPECT_EQ(ErrorOf([&] { factory.createUserDefinedSeat("HOCH"); }), 90085);
  for (const char* name : {"Broken", "New"}) {
    EXPECT_EQ(ErrorOf([&] { factory.createUserDefinedSeat(name); }, &text), 90003) << name;
    EXPECT_EQ(text, "MITTEL");
  }
  EXPECT_FALSE(SeatDefinition::isUserDefinedSeat("New"));
  EXPECT_EQ(SeatDefinition::getSeatDefinitions(), (std::vector<std::string>{"Broken", "HOCH"}));
  SeatDefinition::resetSeatDefinitions();
}

struct Belt {
  std::vector<Point3d> polygon;
  double length = 0.0;
  std::vector<Point3d> contacts;
};

Belt Route(const ISeatBelt& handle) {
  Belt belt;
  handle.getObject()->calcSeatBelt(belt.polygon, belt.length, belt.contacts);
  return belt;
}

// The standard Man seated with a shoulder belt: copies (made by copying and
// by assigning) route the same belt as their source after it is gone.
TEST_F(SeatFacadeTest, CopiedSeatBeltRoutesTheSameBelt) {
  NSKorvel::KorvelManikin man("M", "Man");
  NSCommonCode::BodyMeasureAdmin::applyMeasurePosture("sitting", man);
  auto source = std::make_unique<ISeatBelt>(
      new BeltCalculator(Point3d(-50, -260, 880), Point3d(-150, 230, 1500), man), true);
  const Belt expected = Route(*source);
  ASSERT_EQ(expected.contacts.size(), 2u);

  const ISeatBelt copy(*source);
  ISeatBelt assigned(nullptr, false);
  assigned = *source;
  EXPECT_NE(copy.getObject(), source->getObject());
  EXPECT_NE(assigned.getObject(), source->getObject());
  source.reset();
  for (const ISeatBelt* handle : {&copy, static_cast<const ISeatBelt*>(&assigned)}) {
    const Belt belt = Route(*handle);
    EXPECT_EQ(belt.length, expected.length);
    EXPECT_EQ(belt.polygon, expected.polygon);
    EXPECT_EQ(belt.contacts, expected.contacts);
  }
}

}  // namespace KORVEL_UNITY_ID
