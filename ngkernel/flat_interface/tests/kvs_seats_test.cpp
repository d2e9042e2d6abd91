// Seats, shoe sizes and contour through the flat interface, on the shipped
// seat "MITTEL" and the standard manikins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>

#include "base/str.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/seats.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"

namespace KORVEL_UNITY_ID {

// Frees a result list through the list container of its type.
template <class List>
void Destroy(List& list, int type) {
  // The list is copied byte by byte into a zeroed general list object, which the container for the
  // given type then frees. The type must be the one that belongs to List, and List must be plain
  // data no larger than tListObject.
  tListObject object{};
  std::memcpy(&object, &list, sizeof list);
  DestroyListObjectCont(&object, type);
  // The copy shared its pointers with the caller's list, so the list is emptied to keep it from
  // pointing at freed memory.
  list = List{};
}

using NSKorvel::NSInterface::ISeatDefinition;
using NSKorvel::NSInterface::Manikin;

class KvsSeatsTest : public kvs_test::KvsSession {
 protected:
  // The reset runs after the session's constructor, and the one in the destructor runs before the
  // session's own destructor. A user seat left by an earlier test would break the check for zero
  // user seats.
  KvsSeatsTest() { korvel_test::StandardBodyInstallation::reset(); }
  ~KvsSeatsTest() override { korvel_test::StandardBodyInstallation::reset(); }
  Manikin ManikinOf(long id) { return KvsInterf::getInstance().getKvsManikin(id).getManikin(); }

  struct Seat {
    long type = 0;
    long tangent_kind = 0, normal_kind = 0;
    double tangent_value = 0, tangent_factor = 0, normal_value = 0, normal_factor = 0;
    std::string measure;
  };
  // Reads the definition into plain values, so the tests have no text to free. The check is an
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  Seat Read(long id) {
    Seat seat;
    tSeatDefinition d{};
    EXPECT_EQ(KVS_GetSeatDefinition(id, &seat.type, &d), KVSERR_OK);
    // The definition starts zeroed, so a null measure means that none was delivered; the kinds and
    // numbers then stay 0. A seat without a measure name has an empty text instead and is read in
    // full.
    if (!d.measure) return seat;
    seat.measure = d.measure;
    kvsFreeString(&d.measure);
    seat.tangent_kind = d.tangent.kind;
    seat.tangent_value = d.tangent.value;
    seat.tangent_factor = d.tangent.factor;
    seat.normal_kind = d.normal.kind;
    seat.normal_value = d.normal.value;
    seat.normal_factor = d.normal.factor;
    return seat;
  }
  // Writes the manikin's seat attribute past the seat check.
  void SetSeatAttribute(long id, const std::string& seat) {
    ManikinOf(id).getObject()->getAttrList().addAttribute(
        new NSModelFoundation::StringAttr(NSModelFoundation::kAttrSeat, seat), true);
  }
  // Counts instead of searching, so that a user seat defined twice would show as 2.
  static int UserSeats() {
    const std::list<std::string> names = ISeatDefinition::getSeatDefinitions();
    return static_cast<int>(std::count(names.begin(), names.end(), "USERDEF"));
  }
};

TEST_F(KvsSeatsTest, SeatTypes) {
  const long man = Create("man");
  ASSERT_GT(man, 0);
  EXPECT_EQ(KVS_SetSeat(man + 100, ST_USERDEF), KVSERR_SEAT_ERROR);  // type first
  // The user seat cannot be chosen by its type; a manikin gets it through KVS_SetSeatDefinition.
  EXPECT_EQ(KVS_SetSeat(man, ST_USERDEF), KVSERR_SEAT_ERROR);
  EXPECT_EQ(KVS_SetSeat(man, ST_VESTRA), KVSERR_UNSPECIFIED_ERROR);  // no definition
  ASSERT_EQ(KVS_SetSeat(man, ST_AVERAGE), KVSERR_OK);
  long type = -1;
  ASSERT_EQ(KVS_GetSeat(man, &type), KVSERR_OK);
  EXPECT_EQ(type, ST_AVERAGE);
  // The manikin stores a seat name, not the constant: ST_AVERAGE becomes "MITTEL".
  EXPECT_EQ(ManikinOf(man).getSeat(), "MITTEL");
  EXPECT_EQ(KVS_GetSeat(man, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetSeat(man + 100, &type), KVSERR_NO_ACTIVE_MANIKIN);

  long contour = 0;
  ASSERT_EQ(KVS_GetContour(man, &contour), KVSERR_OK);
  // Choosing a seat has not switched the contour to sitting; the two are set separately.
  EXPECT_EQ(contour, CONT_STANDING);
  EXPECT_EQ(KVS_SetContour(man, CONT_SITTING), KVSERR_OK);
  EXPECT_EQ(KVS_GetContour(man, nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsSeatsTest, ManikinWithoutSeatHasNoDefinition) {
  const long man = Create("man");
  ASSERT_GT(man, 0);
  // A seat name without definition, as an older data set may carry.
  SetSeatAttribute(man, "NoSuchSeat");
  ASSERT_EQ(ManikinOf(man).getSeat(), "NoSuchSeat");
  long type = -7;
  tSeatDefinition d{};
  EXPECT_EQ(KVS_GetSeat(man, &type), KVSERR_OK);
  // A name without definition still counts as a seat, so the type is written, as unknown.
  EXPECT_EQ(type, ST_UNKNOWN_SEATTYPE);
  // Set back because the call above wrote the type; the next checks show that a failed read leaves
  // both outputs alone.
  type = -7;
  EXPECT_EQ(KVS_GetSeatDefinition(man, &type, &d), KVSERR_SEAT_ERROR);
  EXPECT_EQ(d.measure, nullptr);
  EXPECT_EQ(type, -7);
  // No seat at all: the type is not written.
  SetSeatAttribute(man, "");
  EXPECT_EQ(KVS_GetSeat(man, &type), KVSERR_OK);
  // Success alone does not mean that a type was delivered: without a seat the variable keeps its
  // old value, here the -7 from above. A caller has to set it beforehand to notice.
  EXPECT_EQ(type, -7);
  EXPECT_EQ(KVS_GetSeatDefinition(man, &type, &d), KVSERR_SEAT_ERROR);
  // The manikin has no seat at this point, yet the null pointer is what gets reported, so the
  // outputs are checked before the seat.
  EXPECT_EQ(KVS_GetSeatDefinition(man, nullptr, &d), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetSeatDefinition(man, &type, nullptr), KVSERR_NULL_POINTER);
}

// Both manikins share one user seat, while its coordinates are kept per gender. The steps build on
// each other: the man's values are written first, then the woman's, then the man's are read again.
TEST_F(KvsSeatsTest, UserSeatRoundTripsPerGender) {
  const long man = Create("man");
  const long woman = Create("woman", GENDER_WOMAN);
  ASSERT_GT(man, 0);
  ASSERT_GT(woman, 0);
  ASSERT_EQ(KVS_SetSeat(man, ST_AVERAGE), KVSERR_OK);
  const Seat average = Read(man);
  EXPECT_EQ(average.type, ST_AVERAGE);
  EXPECT_EQ(average.tangent_kind, RF_CONSTANT);
  EXPECT_EQ(average.normal_kind, RF_CONSTANT);
  EXPECT_EQ(average.measure, "");

  ASSERT_EQ(UserSeats(), 0);
  // The measure is a non-const pointer, so a string literal will not do. The array lives on the
  // stack and stays with the test; only texts delivered by the interface are freed.
  char kph[] = "KPH";
  // Each coordinate is given as kind, value and factor, first the tangent, then the normal: 120.0
  // comes back as the tangent's value and 0.05 as its factor.
  tSeatDefinition d{kph, {RF_LINEAR, 120.0, 0.05}, {RF_CONSTANT, -35.0, 0.0}};
  ASSERT_EQ(KVS_SetSeatDefinition(man, &d), KVSERR_OK);
  EXPECT_EQ(UserSeats(), 1);
  Seat seat = Read(man);
  EXPECT_EQ(seat.type, ST_USERDEF);
  EXPECT_EQ(seat.tangent_kind, RF_LINEAR);
  EXPECT_DOUBLE_EQ(seat.tangent_value, 120.0);
  EXPECT_DOUBLE_EQ(seat.tangent_factor, 0.05);
  EXPECT_EQ(seat.measure, "KPH");
  EXPECT_EQ(seat.normal_kind, RF_CONSTANT);
  EXPECT_DOUBLE_EQ(seat.normal_value, -35.0);

  // The woman on the same user seat still has the coordinates of "MITTEL".
  ASSERT_EQ(KVS_SetSeatDefinition(woman, &d), KVSERR_OK);
  // Two different values, 11 and 22, so that swapped coordinates would be noticed.
  tSeatDefinition w{nullptr, {RF_CONSTANT, 11.0, 0.0}, {RF_CONSTANT, 22.0, 0.0}};
  ASSERT_EQ(KVS_SetSeatDefinition(woman, &w), KVSERR_OK);  // null measure: empty name
  EXPECT_EQ(UserSeats(), 1);                               // made once
  seat = Read(woman);
  EXPECT_EQ(seat.type, ST_USERDEF);
  EXPECT_EQ(seat.tangent_kind, RF_CONSTANT);
  EXPECT_DOUBLE_EQ(seat.tangent_value, 11.0);
  EXPECT_DOUBLE_EQ(seat.normal_value, 22.0);
  EXPECT_EQ(seat.measure, "");
  // ... and the man's coordinates stay.
  seat = Read(man);
  EXPECT_EQ(seat.tangent_kind, RF_LINEAR);
  EXPECT_DOUBLE_EQ(seat.tangent_value, 120.0);
  EXPECT_DOUBLE_EQ(seat.normal_value, -35.0);

  // A fixed tangent gives an empty measure even beside a regression.
  tSeatDefinition mixed{kph, {RF_CONSTANT, 5.0, 0.0}, {RF_LINEAR, 1.0, 0.5}};
  ASSERT_EQ(KVS_SetSeatDefinition(man, &mixed), KVSERR_OK);
  seat = Read(man);
  EXPECT_EQ(seat.measure, "");
  EXPECT_EQ(seat.normal_kind, RF_LINEAR);
  EXPECT_DOUBLE_EQ(seat.normal_factor, 0.5);

  // The null measure was accepted for the woman, where both coordinates were constant. A linear
  // tangent depends on a measure, so here it is refused.
  tSeatDefinition null_linear{nullptr, {RF_LINEAR, 1.0, 0.5}, {RF_CONSTANT, 0.0, 0.0}};
  EXPECT_EQ(KVS_SetSeatDefinition(man, &null_linear), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_SetSeatDefinition(man, nullptr), KVSERR_NULL_POINTER);
  // The definition passed here was accepted before, so the error can only come from the manikin.
  EXPECT_EQ(KVS_SetSeatDefinition(man + 100, &d), KVSERR_NO_ACTIVE_MANIKIN);
}

TEST_F(KvsSeatsTest, CorpulenceSwitchAndShoeSizes) {
  long on = -1;
  ASSERT_EQ(KVS_DoCorpulenceAdjustmentForHPoint(5), KVSERR_OK);
  ASSERT_EQ(KVS_GetCorpulenceAdjustmentForHPoint(&on), KVSERR_OK);
  // The switch keeps on or off, not the number: 5 reads back as 1.
  EXPECT_EQ(on, 1);
  ASSERT_EQ(KVS_DoCorpulenceAdjustmentForHPoint(0), KVSERR_OK);
  ASSERT_EQ(KVS_GetCorpulenceAdjustmentForHPoint(&on), KVSERR_OK);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(KVS_GetCorpulenceAdjustmentForHPoint(nullptr), KVSERR_NULL_POINTER);

  tNameList names{};
  ASSERT_EQ(KVS_GetShoeSizeTableNames(&names), KVSERR_OK);
  // An ASSERT, because the next check reads the first entry and must not run on an empty list.
  ASSERT_EQ(names.count, 1);
  EXPECT_STREQ(names.names[0], "Mondopoint");
  // The caller owns the delivered list and has to free it.
  Destroy(names, LT_NAMES);
  EXPECT_EQ(KVS_GetShoeSizeTableNames(nullptr), KVSERR_NULL_POINTER);

  const long man = Create("man");
  ASSERT_GT(man, 0);
  double size = 0;
  ASSERT_EQ(KVS_GetShoeSize(man, "Mondopoint", 10.0, &size), KVSERR_OK);
  // Compared exactly, without tolerance: the flat interface has to hand on the kernel's value
  // unchanged.
  EXPECT_EQ(size, ManikinOf(man).getBMAdmin().getShoeSize("Mondopoint", 10.0));
  double larger = 0;
  // The same manikin and table with 30.0 instead of 10.0 must give a larger size, which shows that
  // the argument takes part in the result.
  ASSERT_EQ(KVS_GetShoeSize(man, "Mondopoint", 30.0, &larger), KVSERR_OK);
  EXPECT_GT(larger, size);
  // Only the failure is required here, not a particular code.
  EXPECT_NE(KVS_GetShoeSize(man, "NoSuchTable", 10.0, &size), KVSERR_OK);
  EXPECT_EQ(KVS_GetShoeSize(man, nullptr, 10.0, &size), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetShoeSize(man, "Mondopoint", 10.0, nullptr), KVSERR_NULL_POINTER);
}

}  // namespace KORVEL_UNITY_ID
