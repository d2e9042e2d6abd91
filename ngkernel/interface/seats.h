// The object-interface facades of seats: seat definitions (where the points
// of a seated manikin lie in a seat's local axes, fixed or by regression on
// a body measure), user-defined seats and the seat belt calculator.  All
// three own what they wrap when their flag is true, and copies of an owning
// handle own deep copies.
//
// The seat operations take the name of a seat point; the kernel keeps one
// record per point: for each axis (0, 1, 2) a fixed mark, a linear and a
// constant coefficient, and one body measure name shared by the three axes.
// A point the seat does not hold, or an axis outside 0..2, arrives as
// InterfaceException 90001.
#ifndef KORVEL_NGKERNEL_INTERFACE_SEATS_H
#define KORVEL_NGKERNEL_INTERFACE_SEATS_H

#include <list>
#include <string>
#include <vector>

#include "ngkernel/common_code/analysis/belt_calculator.h"
#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/interface/facade.h"

namespace NSKorvel {
namespace NSInterface {

class Manikin;

// Owning handle of a seat definition; copies own copy-constructed seat
// definitions.
class ISeatDefinition {
 public:
  ISeatDefinition(NSKorvel::SeatDefinition* seat, bool owns) : seat_definition_(seat, owns) {}
  ISeatDefinition(const ISeatDefinition&) = default;
  ISeatDefinition& operator=(const ISeatDefinition&) = default;
  virtual ~ISeatDefinition() = default;

  NSKorvel::SeatDefinition* getObject() const { return seat_definition_.get(); }
  bool isValid() const { return seat_definition_.get() != nullptr; }
  // Whether this handle owns its seat definition.
  bool ownsObject() const { return seat_definition_.owns(); }

  // The seat definition of that name from the master list (not owned); an
  // empty handle for an unknown name.
  static ISeatDefinition find(const std::string& name);
  // The names of the master list.
  static std::list<std::string> getSeatDefinitions();
  // Switches the corpulence adjustment of the seat reference points on or
  // off for every seat definition.
  static void doCorpulenceAdjustment(bool on);
  static bool getCorpulenceAdjustment();
  // Whether the name is one of the user-defined seats.
  static bool isUserDefinedSeat(const std::string& name);
  // Whether this handle's seat definition is a user-defined seat.
  bool isUserDefinedSeat() const;

  // Whether the point's coordinate along `axis` is fixed.
  bool isFixed(const std::string& pointName, int axis) const;
  // The fixed coordinate along `axis` (the axis's constant coefficient).
  double getFixedLocalCoord(const std::string& pointName, int axis) const;
  // The regression of the coordinate along `axis`: its linear and constant
  // coefficients and the point's body measure name.
  void getLocalCoordRegression(const std::string& pointName, int axis, double& linear,
                               double& constant, std::string& bodyMeasure) const;

 protected:
  // Makes this level refer to `seat` without owning it (the user-defined
  // seat handle keeps its two levels on one seat).
  void referTo(NSKorvel::SeatDefinition* seat) {
    seat_definition_ = OwningFacadeRef<NSKorvel::SeatDefinition>(seat, false);
  }

 private:
  OwningFacadeRef<NSKorvel::SeatDefinition> seat_definition_;
};

// Handle of a user-defined seat.  Its seat-definition level refers to the
// same seat and never owns it; only its own level deletes.  A copy of an
// owning handle owns a new copy of the seat, and both of its levels refer to
// that copy.  The copy constructor lets a kernel exception of the copy pass
// unconverted; assignment converts it and leaves the handle holding nothing.
class IUserDefinedSeat : public ISeatDefinition {
 public:
  IUserDefinedSeat(NSKorvel::UserDefinedSeat* seat, bool owns)
      : ISeatDefinition(seat, false), user_defined_seat_(seat, owns) {}
  // The handle `seat` as a user-defined seat; invalid when its seat
  // definition is not one.  When `seat` owns its definition, the new handle
  // owns a copy of it (as any copy of an owning handle).
  explicit IUserDefinedSeat(const ISeatDefinition& seat);
  IUserDefinedSeat(const IUserDefinedSeat& other);
  IUserDefinedSeat& operator=(const IUserDefinedSeat& other);
  ~IUserDefinedSeat() override = default;

  NSKorvel::UserDefinedSeat* getObject() const { return user_defined_seat_.get(); }
  bool isValid() const { return user_defined_seat_.get() != nullptr; }

  // Fixes the point's coordinate along `axis` at `value` (stored as the
  // axis's constant coefficient); the seat announces the change.
  void setFixedLocalCoord(const std::string& pointName, int axis, double value);
  // Clears the axis's fixed mark and stores its two coefficients and the
  // point's body measure name (one name for all three axes); the seat
  // announces the change.
  void setLocalCoordRegression(const std::string& pointName, int axis, double linear,
                               double constant, const std::string& bodyMeasure);

 private:
  OwningFacadeRef<NSKorvel::UserDefinedSeat> user_defined_seat_;
};

// Owning handle of a seat belt calculator; copies own copies (with their
// own copy of the body's triangles).
class ISeatBelt {
 public:
  ISeatBelt(NSKorvel::BeltCalculator* belt, bool owns) : seat_belt_(belt, owns) {}
  ISeatBelt(const ISeatBelt&) = default;
  ISeatBelt& operator=(const ISeatBelt&) = default;
  virtual ~ISeatBelt() = default;

  NSKorvel::BeltCalculator* getObject() const { return seat_belt_.get(); }
  bool isValid() const { return seat_belt_.get() != nullptr; }

  // A new calculator of the belt between the anchors over the manikin's
  // body as it is posed now, in a handle that does not own it: only
  // destroy() frees it.  Kernel errors of the anchors (43, 44, 47, 49, 131)
  // leave as InterfaceException.
  static ISeatBelt createSeatBelt(const Point3d& first, const Point3d& second,
                                  const Manikin& manikin);
  // The shortest belt: its points from the first anchor to the second, its
  // length (mm) and its first and last contact with the body.
  void calcSeatBelt(std::vector<Point3d>& points, double& length,
                    std::vector<Point3d>& contacts) const;
  // Frees the calculator (owned or not) and empties the handle; a second
  // call does nothing.  Copies keep the old pointer.
  void destroy();

 private:
  OwningFacadeRef<NSKorvel::BeltCalculator> seat_belt_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_SEATS_H
