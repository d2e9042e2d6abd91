// The environment objects of the autonomous manikin: floors, ladders,
// seats, stairs, steps and buttons, each a named record of the numbers an
// action needs, tied by a reference name to one geometry object of the
// scene from which it takes its position.  Also the records that the
// actions and sensors keep about the environment.
#ifndef KORVEL_MISC_AUTONOM_ENVOBJECT_H
#define KORVEL_MISC_AUTONOM_ENVOBJECT_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "misc/autonom/AniState.h"
#include "misc/autonom/Base3D.h"

class CEnvObjectManager;
class CKeyFrame;
struct CKeyFrameJointData;

enum EEnvObjectType {
  EOT_UNKNOWN = 0,
  EOT_FLOOR = 1,
  EOT_LADDER = 2,
  EOT_SEAT = 3,
  EOT_STAIRS = 4,
  EOT_STEP = 5,
  EOT_BUTTON = 6
};

// The name that stands for "no name" in name fields.
extern const char* const kEnvNoName;

class CEnvObject {
 public:
  // An empty reference name becomes "<>".
  CEnvObject(const std::string& name, EEnvObjectType type, const std::string& reference);
  virtual ~CEnvObject() = default;
  CEnvObject(const CEnvObject&) = delete;
  CEnvObject& operator=(const CEnvObject&) = delete;

  // The zero vector.
  virtual CBase3D getRotation() const { return CBase3D(); }
  // Where the object is, from its reference geometry; the base gives zero.
  virtual CBase3D getTranslation() const { return CBase3D(); }
  // -1.
  virtual int getID() const { return -1; }
  // Reads the reference line and the kind's own lines (keywords are not
  // checked, values are taken by position).  False when a value does not
  // parse or the stream ends before it; the fields read before keep their
  // new values.
  virtual bool load(std::istream& in);
  // Writes the reference line and the kind's own lines.  False, nothing
  // written, when the reference or a linked name is empty or holds white
  // space: such a name would not read back as written.
  virtual bool save(std::ostream& out) const;

  const std::string& getName() const { return name_; }
  const std::string& getReferenceName() const { return reference_; }
  EEnvObjectType getType() const { return type_; }
  // An empty text stores "<>".
  void setReferenceName(const std::string& reference);

  // The manager whose objects the linked names refer to: the one the
  // object was registered with, the process's manager otherwise.
  CEnvObjectManager* getManager() const;
  // The manager that owns the object, null before it was registered.
  CEnvObjectManager* registeredWith() const { return manager_; }
  void setManager(CEnvObjectManager* manager) { manager_ = manager; }

  // True for a name that a file reads back as written: not empty, no white
  // space.
  static bool isWritableName(const std::string& name);

 protected:
  // The kind's own lines.
  virtual bool loadData(std::istream&) { return true; }
  virtual bool saveData(std::ostream&) const { return true; }

 private:
  EEnvObjectType type_;
  std::string name_;
  std::string reference_;
  CEnvObjectManager* manager_ = nullptr;
};

class CBaseFloor : public CEnvObject {
 public:
  CBaseFloor(const std::string& name, const std::string& reference = std::string())
      : CEnvObject(name, EOT_FLOOR, reference) {}
  // A plane's root point or a circle's centre; zero for anything else or an
  // unknown reference.
  CBase3D getTranslation() const override;
  // The z of that point; 0 when the reference is no plane or circle.
  double getFloorLevel() const;
};

class CBaseButton : public CEnvObject {
 public:
  CBaseButton(const std::string& name, const std::string& reference = std::string())
      : CEnvObject(name, EOT_BUTTON, reference) {}
  CBase3D getTranslation() const override { return getContact(); }
  // A point, or a circle's centre; zero otherwise.
  CBase3D getContact() const;
  const CBase3D& getDirOfOp() const { return dir_of_op_; }
  bool setDirOfOp(const CBase3D& v) {
    dir_of_op_ = v;
    return true;
  }

 protected:
  bool loadData(std::istream& in) override;
  bool saveData(std::ostream& out) const override;

 private:
  CBase3D dir_of_op_;
};

// A single step; a ladder or stairs names its lowest one.  Its reference
// point is the rank point: on stairs the centre of the step's tread, on a
// ladder the centre of the rung, where a climber sets the balls of his
// feet and whose ends, half its width to either side across the down
// course, his hands grip.  The ladder's or stairs' course carries the rank
// point from rank to rank; the point one rank step below the lowest lies
// on the start floor (rank 0), the ladder's foot between its rails or the
// foot of the first riser's step.
class CBaseRanks : public CEnvObject {
 public:
  CBaseRanks(const std::string& name, const std::string& reference = std::string())
      : CEnvObject(name, EOT_STEP, reference) {}
  CBase3D getTranslation() const override { return getCenterOfStepArea(); }
  // The reference point (the rank point); zero for any other geometry.
  CBase3D getCenterOfStepArea() const;

  const CBase3D& getNormalizedStepArea() const { return normal_; }
  bool setNormalizedStepArea(const CBase3D& v) {
    normal_ = v;
    return true;
  }
  // The direction the climber faces, level: towards the ladder, up the
  // stairs.
  const CBase3D& getDownCourse() const { return down_course_; }
  bool setDownCourse(const CBase3D& v) {
    down_course_ = v;
    return true;
  }
  // A ladder's rung length (between its rails), a step's width.
  double getWideOfStepArea() const { return width_; }
  bool setWideOfStepArea(double v) {
    width_ = v;
    return true;
  }
  // A stair tread's depth along the down course (its going).
  double getDepthOfStepArea() const { return depth_; }
  bool setDepthOfStepArea(double v) {
    depth_ = v;
    return true;
  }

 protected:
  bool loadData(std::istream& in) override;
  bool saveData(std::ostream& out) const override;

 private:
  CBase3D normal_;
  CBase3D down_course_;
  double width_ = 0.0;
  double depth_ = 0.0;
};

class CBaseSeat : public CEnvObject {
 public:
  CBaseSeat(const std::string& name, const std::string& reference = std::string())
      : CEnvObject(name, EOT_SEAT, reference) {}
  CBase3D getTranslation() const override { return getSitOnPosition(); }
  // A point, or a circle's centre; zero otherwise.
  CBase3D getSitOnPosition() const;

  const CBase3D& getSitOnOffset() const { return offset_; }
  bool setSitOnOffset(const CBase3D& v) {
    offset_ = v;
    return true;
  }
  const CBase3D& getNormalizedSeatArea() const { return normal_; }
  bool setNormalizedSeatArea(const CBase3D& v) {
    normal_ = v;
    return true;
  }
  const CBase3D& getNormalizedSitOnOrientation() const { return orientation_; }
  bool setNormalizedSitOnOrientation(const CBase3D& v) {
    orientation_ = v;
    return true;
  }
  // An empty text stores "<>".
  bool setBaseFloor(const std::string& name);
  const std::string& getBaseFloorName() const { return base_floor_; }
  // The manager's floor of that name, or null.
  CBaseFloor* getBaseFloor() const;

 protected:
  bool loadData(std::istream& in) override;
  bool saveData(std::ostream& out) const override;

 private:
  CBase3D offset_;
  CBase3D normal_;
  CBase3D orientation_;
  std::string base_floor_ = kEnvNoName;
};

// A ladder or stairs: a course, the distance and number of its steps, its
// lowest step and the floors at its ends.  Rank k (1 the lowest, the count
// the highest, level with the end floor) lies at the lowest step's rank
// point moved (k - 1) times the distance along the course.
class CBaseStepBasedObj : public CEnvObject {
 public:
  // The lowest step's centre; zero when there is no such step.
  CBase3D getTranslation() const override;

  const CBase3D& getNormalizedCourseVector() const { return course_; }
  bool setNormalizedCourseVector(const CBase3D& v) {
    course_ = v;
    return true;
  }
  double getRanksTranslationFactor() const { return distance_; }
  bool setRanksTranslationFactor(double v) {
    distance_ = v;
    return true;
  }
  int32_t getRanksCountNumber() const { return count_; }
  bool setRanksCountNumber(int32_t v) {
    count_ = v;
    return true;
  }
  // Each stores "<>" for an empty text.
  bool setRank(const std::string& name);
  bool setStartBaseFloor(const std::string& name);
  bool setEndBaseFloor(const std::string& name);
  const std::string& getRankName() const { return rank_; }
  const std::string& getStartBaseFloorName() const { return start_floor_; }
  const std::string& getEndBaseFloorName() const { return end_floor_; }
  // The manager's objects of those names when they are of the right kind.
  CBaseRanks* getLowestRank() const;
  CBaseFloor* getStartBaseFloor() const;
  CBaseFloor* getEndBaseFloor() const;

 protected:
  CBaseStepBasedObj(const std::string& name, EEnvObjectType type, const std::string& reference)
      : CEnvObject(name, type, reference) {}
  bool loadData(std::istream& in) override;
  bool saveData(std::ostream& out) const override;

 private:
  CBase3D course_;
  double distance_ = 0.0;
  int32_t count_ = 0;
  std::string rank_;
  std::string start_floor_;
  std::string end_floor_;
};

class CBaseLadder : public CBaseStepBasedObj {
 public:
  CBaseLadder(const std::string& name, const std::string& reference = std::string())
      : CBaseStepBasedObj(name, EOT_LADDER, reference) {}
};

class CBaseStairs : public CBaseStepBasedObj {
 public:
  CBaseStairs(const std::string& name, const std::string& reference = std::string())
      : CBaseStepBasedObj(name, EOT_STAIRS, reference) {}
};

// A new object of the kind with the reference "<>", not registered; null
// for kind 0 or a value outside 1 to 6.
CEnvObject* CreateEnvObject(const std::string& name, int type);

// One foot step of a walk.
struct CFootStep {
  CBase3D heel;
  CBase3D ball;
  CBase3D pelvis;
  CBase3D heading;
  CBase3D side;
  CBase3D swing;
  CBase3D target;
  double length = 0.0;
  bool left = false;
  bool first = false;
  bool last = false;
  bool on_step = false;
  bool turning = false;
  bool reached = false;
  int32_t index = 0;
  int32_t rank = 0;
  double height = 0.0;
  double duration = 0.0;
  // Where a walk's plan put the step: the path point, the path's tangent
  // there, the distance along the path, and the foot's up direction.
  CBase3D path;
  CBase3D tangent;
  double path_distance = 0.0;
  CBase3D up;
};

// One hand point of a ladder or stairs walk.  A grip above a ladder's top
// rung holds a side rail: `slide` runs from it down the rail to the top
// rung's level, and the hand may hold the rail anywhere along it (zero for
// a grip on a rung).
struct CHandPoint {
  CBase3D position;
  CBase3D direction;
  CBase3D normal;
  int32_t side = 1;
  CBase3D slide;
};

// One perception of a sensor; the sensor's own fields start at 0 (the
// sensor type names the sensor, it is not kept here).
struct CPerception {
  CPerception(int32_t number_, int32_t /*sensor_type*/) : number(number_) {}
  int32_t state = 0;
  int32_t number;
  int32_t value = 0;
};

// A posture of the state graph: its key frames (owned, with their joint
// records) and its type.
class CPosture {
 public:
  CPosture() = default;
  ~CPosture();
  CPosture(const CPosture&) = delete;
  CPosture& operator=(const CPosture&) = delete;

  // Takes the key frame.
  void addKeyFrame(CKeyFrame* frame) { frames_.push_back(frame); }
  const std::vector<CKeyFrame*>& getKeyFrameVec() const { return frames_; }
  // Keeps the first key frame only, and gives it copies of the records
  // (its own records are freed).  Nothing changes without a key frame.
  void replaceFirstKeyFrameJoints(const std::vector<CKeyFrameJointData*>& records);
  CAniStateVertexType getPostureType() const { return type_; }
  void setPostureType(CAniStateVertexType type) { type_ = type; }

 private:
  std::vector<CKeyFrame*> frames_;
  CAniStateVertexType type_;
};

#endif  // KORVEL_MISC_AUTONOM_ENVOBJECT_H
