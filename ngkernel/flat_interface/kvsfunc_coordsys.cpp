// Coordinate systems of elements and joints, and the placement of the
// manikin through its hip centre.
#include "base/matrix.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_coordsys.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_point_lookup.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/kvs_shared.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::ICoordSys;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;

namespace {

const char* const kModule = "kvsfunc";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

KvsMan& manikinOf(long id) {
  KvsInterf::getInstance().checkInitFlag(true);
  return KvsInterf::getInstance().getKvsManikin(id);
}

void put(t3DPoint& out, double x, double y, double z) {
  out.x = x;
  out.y = y;
  out.z = z;
}
void put(t3DPoint& out, const Vector3d& v) { put(out, v.x(), v.y(), v.z()); }
void put(t3DPoint& out, const Point3d& p) { put(out, p.x(), p.y(), p.z()); }

Vector3d asVector(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }

void setIdentity(double* matrix) {
  for (int i = 0; i < 16; ++i) matrix[i] = i % 5 == 0 ? 1.0 : 0.0;
}

// Columns x, y, z, origin; last row 0, 0, 0, 1.
Matrix4d homogeneous(ICoordSys frame) {
  return Matrix4d(frame.getXAxis(), frame.getYAxis(), frame.getZAxis(),
                  asVector(frame.getOrigin()));
}

IJoint hipCentre(KvsMan& manikin) {
  IJoint joint = manikin.getManikin().getInnerModel().findJoint("GHZ");
  if (!joint.isValid()) RAISE(INVALID_JOINT_ID);
  return joint;
}

// The body point of the identifier: 90028 when it is another manikin's,
// else 90064 when it names none.
IBodyPoint bodyPoint(KvsMan& manikin, long id) {
  return kvs_own_body_point(manikin, id, InterfaceException::CHAIN_TRANSFORMATION_FAILED);
}

}  // namespace

extern "C" long KVS_GetElementCoordSys(long manikinId, long elementId, t3DPoint* origin,
                                       t3DVector* xAxis, t3DVector* yAxis, t3DVector* zAxis) {
  return kvsFrame("KVS_GetElementCoordSys", [&] {
    kvsCheckPointers(origin, xAxis, yAxis, zAxis);
    KvsMan& manikin = manikinOf(manikinId);
    BodyPart part = KvsId::getBodyPart(manikin, elementId);
    if (!part.isValid()) RAISE(INVALID_MAN_PART);
    ICoordSys frame = part.getCoordSys();
    put(*origin, frame.getOrigin());
    put(*xAxis, frame.getXAxis());
    put(*yAxis, frame.getYAxis());
    put(*zAxis, frame.getZAxis());
  });
}

extern "C" long KVS_GetStartCoordSys(long manikinId, t3DVector* xAxis, t3DVector* yAxis,
                                     t3DVector* zAxis) {
  return kvsFrame("KVS_GetStartCoordSys", [&] {
    kvsCheckPointers(xAxis, yAxis, zAxis);
    manikinOf(manikinId);
    put(*xAxis, 0, 0, 1);
    put(*yAxis, -1, 0, 0);
    put(*zAxis, 0, -1, 0);
  });
}

extern "C" long KVS_GetStartElementCoordSys(long manikinId, t3DPoint* origin, t3DAngle* angles) {
  return kvsFrame("KVS_GetStartElementCoordSys", [&] {
    kvsCheckPointers(origin, angles);
    KvsInterf::getInstance().checkInitFlag(true);
    put(*origin, 0, 0, 0);
    (*angles)[0] = (*angles)[1] = (*angles)[2] = 0;
    KvsMan& manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    IJoint joint = hipCentre(manikin);
    put(*origin, joint.getWorldCoordinates());
    for (int i = 0; i < joint.getNumDOFs(); ++i) {
      const int k = KvsJointAngle::getAngleIndex(joint, i);
      if (k != 0) (*angles)[k - 1] = joint.getCurrentValue(i);
    }
  });
}

extern "C" long KVS_SetStartElementCoordSys(long manikinId, const t3DPoint* origin,
                                            const t3DAngle* angles) {
  return kvsFrame("KVS_SetStartElementCoordSys", [&] {
    kvsCheckPointers(origin, angles);
    KvsMan& manikin = manikinOf(manikinId);
    IJoint joint = hipCentre(manikin);
    for (int i = 0; i < joint.getNumDOFs(); ++i) {
      const int k = KvsJointAngle::getAngleIndex(joint, i);
      if (k != 0) kvs_set_current_value(joint, i, (*angles)[k - 1], false);
    }
    const Point3d now = joint.getWorldCoordinates();
    manikin.getManikin().getInnerModel().translate(
        Vector3d(origin->x - now.x(), origin->y - now.y(), origin->z - now.z()));
  });
}

extern "C" long KVS_GetHomogeneJointTrafo(long manikinId, long jointId, double matrix[16]) {
  return kvsFrame("KVS_GetHomogeneJointTrafo", [&] {
    kvsCheckPointers(matrix);
    setIdentity(matrix);
    KvsMan& manikin = manikinOf(manikinId);
    IJoint joint = kvs_joint(manikin, jointId, true);
    ICoordSys frame = joint.getRotationCoordSys();
    const Vector3d axes[3] = {frame.getXAxis(), frame.getYAxis(), frame.getZAxis()};
    const Point3d at = joint.getWorldCoordinates();
    for (int c = 0; c < 3; ++c) {
      matrix[c] = axes[c].x();
      matrix[4 + c] = axes[c].y();
      matrix[8 + c] = axes[c].z();
    }
    matrix[3] = at.x();
    matrix[7] = at.y();
    matrix[11] = at.z();
  });
}

extern "C" long KVS_GetChainTransformation(long manikinId, long jointId, long bodyPointId,
                                           double matrix[16], t3DVector* translation) {
  return kvsFrame("KVS_GetChainTransformation", [&] {
    kvsCheckPointers(translation, matrix);
    setIdentity(matrix);
    KvsMan& manikin = manikinOf(manikinId);
    IJoint joint = kvs_joint(manikin, jointId, true);
    IBodyPoint point = bodyPoint(manikin, bodyPointId);
    if (point.getName() != "PHPT" &&
        !manikin.getManikin().getInnerModel().findBodyPoint(point.getName()).isValid()) {
      RAISE(CHAIN_TRANSFORMATION_FAILED);
    }
    const Matrix4d a = homogeneous(joint.getParent().getCoordSys());
    const Matrix4d b = homogeneous(point.getParent().getCoordSys());
    const Matrix4d m = a.inverse() * b;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) matrix[4 * r + c] = m.getElem(r, c);
    }
    put(*translation, m.getCol(3));
  });
}

extern "C" long KVS_GetRotationAxes(long manikinId, t3DPoint* origin, t3DVector* xAxis,
                                    t3DVector* zAxis, t3DVector* yAxis) {
  return kvsFrame("KVS_GetRotationAxes", [&] {
    kvsCheckPointers(origin, xAxis, zAxis, yAxis);
    KvsMan& manikin = manikinOf(manikinId);
    BodyPart pelvis = manikin.getManikin().getInnerModel().findBodyPart("BEC");
    if (!pelvis.isValid()) RAISE(ROTATION_AXES_FAILED);
    ICoordSys frame = pelvis.getCoordSys();
    put(*origin, frame.getOrigin());
    put(*xAxis, frame.getXAxis());
    put(*zAxis, frame.getZAxis());
    put(*yAxis, frame.getYAxis());
  });
}
