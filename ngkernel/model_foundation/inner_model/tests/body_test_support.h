// Shared pieces of the body-model tests: a listener that records the
// changes it receives, and the fixture chain
//
//   STE (start part, axes "-y", "+z", translation q)
//    └ J1 SimpleJoint at (10, 20, 30), angles x, y, z, In (+y, +z), Out (+z, +x)
//       └ P1 scaled along x, y, z
//          └ J2 SimpleReverseJoint at (0, 0, 40), angles x and z, In (+z, +x)
//             └ P2 scaled along y, with one own posture value that moves nothing
//                ├ E skeleton point at (5, 15, 0)
//                └ F skeleton point at (0, 0, 0)
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_TESTS_BODY_TEST_SUPPORT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_TESTS_BODY_TEST_SUPPORT_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/simple_joint.h"
#include "ngkernel/model_foundation/inner_model/simple_reverse_joint.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/inner_model/start_body_part.h"

namespace NSModelFoundation {
namespace testing_support {

class Recorder : public ChangeListener {
 public:
  struct Entry {
    const ChangeSender* sender;
    const ChangeId* id;
  };
  void receiveMsg(const ChangeSender& sender, const Change& change) override {
    entries.push_back({&sender, &change.getId()});
  }
  // Registers for every id at `sender`.
  void listenTo(ChangeSender& sender, std::initializer_list<const ChangeId*> ids) {
    for (const ChangeId* id : ids) sender.addListener(this, *id);
  }
  int count(const ChangeId& id) const {
    int n = 0;
    for (const Entry& e : entries) n += e.id == &id;
    return n;
  }
  std::vector<const ChangeId*> ids() const {
    std::vector<const ChangeId*> result;
    for (const Entry& e : entries) result.push_back(e.id);
    return result;
  }
  std::vector<Entry> entries;
};

inline DOFDefinition Posture(const std::string& name, double lower, double upper, double current) {
  return DOFDefinition{name, DegreeOfFreedom::kPosture, lower, upper, current};
}
inline DOFDefinition Anthro(const std::string& name, double lower, double upper, double current) {
  return DOFDefinition{name, DegreeOfFreedom::kAnthropometry, lower, upper, current};
}

struct Chain {
  // `scale_type`: the type of the parts' scale degrees of freedom (a length
  // that the posture sets, such as a line of sight's, is a posture value).
  explicit Chain(DegreeOfFreedom::Type scale_type = DegreeOfFreedom::kAnthropometry) {
    const auto Scale = [scale_type](const std::string& name, double lower, double upper,
                                    double current) {
      return DOFDefinition{name, scale_type, lower, upper, current};
    };
    ste = std::make_unique<StartBodyPart>(
        "STE",
        std::vector<DOFDefinition>{Posture("Translation-x", -1000, 1000, 100),
                                   Posture("Translation-y", -1000, 1000, -50),
                                   Posture("Translation-z", -1000, 1000, 700)},
        "-y", "+z");
    j1 = new SimpleJoint(*ste, "J1",
                         {Posture("J1-x", -1.5, 1.5, 0.3), Posture("J1-y", -1.2, 1.2, -0.4),
                          Posture("J1-z", -2.0, 2.0, 0.7)},
                         0, 1, 2, "+y", "+z", "+z", "+x");
    j1->setLocalCoordinates(Point3d(10, 20, 30));
    p1 = std::make_unique<SimpleBodyPart>(
        "P1",
        std::vector<DOFDefinition>{Scale("P1-sx", 0.5, 2, 1.1), Scale("P1-sy", 0.5, 2, 0.9),
                                   Scale("P1-sz", 0.5, 2, 1.2)},
        j1);
    for (int k = 0; k < 3; ++k) p1->setScaleDOF(k, k);
    j2 = new SimpleReverseJoint(*p1, "J2",
                                {Posture("J2-x", -1, 1, -0.25), Posture("J2-z", -1, 2, 1.1)}, 0, -1,
                                1, "+z", "+x", "+x", "+y");
    j2->setLocalCoordinates(Point3d(0, 0, 40));
    p2 = std::make_unique<SimpleBodyPart>(
        "P2",
        std::vector<DOFDefinition>{Posture("P2-free", -1, 1, 0.2), Scale("P2-sy", 0.5, 2, 1.3)},
        j2);
    p2->setScaleDOF(1, 1);
    e = new SkeletonPoint(*p2, "E");
    e->setLocalCoordinates(Point3d(5, 15, 0));
    f = new SkeletonPoint(*p2, "F");
  }
  // Destroys the parts from the leaves up, so that no joint outlives its
  // holder while its successor still refers to it.
  ~Chain() {
    p2.reset();
    p1.reset();
    ste.reset();
  }

  // Every degree of freedom of the chain, in owner order.
  std::vector<DegreeOfFreedom> allDOFs() const {
    std::vector<DegreeOfFreedom> result;
    for (const Modifiable* m :
         std::initializer_list<const Modifiable*>{ste.get(), j1, p1.get(), j2, p2.get()}) {
      for (const DegreeOfFreedom& d : m->getDOFs()) result.push_back(d);
    }
    return result;
  }

  std::unique_ptr<StartBodyPart> ste;
  SimpleJoint* j1;
  std::unique_ptr<SimpleBodyPart> p1;
  SimpleReverseJoint* j2;
  std::unique_ptr<SimpleBodyPart> p2;
  SkeletonPoint* e;
  SkeletonPoint* f;
};

}  // namespace testing_support
}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_TESTS_BODY_TEST_SUPPORT_H
