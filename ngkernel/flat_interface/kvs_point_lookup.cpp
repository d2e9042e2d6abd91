// Body-point identifiers resolved against the manikin asked about and,
// for the refusal's code, against the other manikins.
#include "ngkernel/flat_interface/kvs_point_lookup.h"

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"

using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IRefPoint;

namespace {

// Resolves `id` with `get` among the manikin's objects; when it names
// nothing there, looks at the others only to choose the code.
template <class Facade, class Get>
Facade resolve(KvsMan& manikin, long id, InterfaceException::Errorcode missing, Get get) {
  Facade own = get(manikin, id);
  if (own.isValid()) return own;
  KvsInterf& registry = KvsInterf::getInstance();
  for (long other_id : registry.getAllManikinIds()) {
    KvsMan& other = registry.getKvsManikin(other_id);
    if (&other != &manikin && get(other, id).isValid()) {
      KVS_RAISE("kvsfunc", InterfaceException::NOT_THAT_MANIKIN);
    }
  }
  KVS_RAISE("kvsfunc", missing);
}

}  // namespace

IBodyPoint kvs_own_body_point(KvsMan& manikin, long id, InterfaceException::Errorcode missing) {
  return resolve<IBodyPoint>(manikin, id, missing, KvsId::getBodyPoint);
}

IRefPoint kvs_own_ref_point(KvsMan& manikin, long id, InterfaceException::Errorcode missing) {
  return resolve<IRefPoint>(manikin, id, missing, KvsId::getRefPoint);
}

long kvs_manikin_of_body_part(const NSKorvel::NSInterface::BodyPart& bodyPart) {
  KvsInterf& registry = KvsInterf::getInstance();
  for (long id : registry.getAllManikinIds()) {
    if (registry.getKvsManikin(id).getManikin().belongsToManikin(bodyPart)) return id;
  }
  return 0;
}
