#include "ngkernel/interface/anthropometry.h"

#include "ngkernel/interface/manikin.h"

namespace NSKorvel {
namespace NSInterface {

void IBodyDimensions::resetOnDestroy(bool on) {
  guarded([&] { body_dimensions_.get()->resetOnDestroy(on); });
}

void IPosture::resetOnDestroy(bool on) {
  guarded([&] { posture_.get()->resetOnDestroy(on); });
}

IBodyDimensions::IBodyDimensions(Manikin& manikin)
    : body_dimensions_(guarded([&] {
                         return new NSModelFoundation::BodyDimensions(*manikin.getObject(), true);
                       }),
                       true) {}

IPosture::IPosture(Manikin& manikin)
    : posture_(guarded([&] { return new NSModelFoundation::Posture(*manikin.getObject(), true); }),
               true) {}

}  // namespace NSInterface
}  // namespace NSKorvel
