// Helpers shared by the body-point based render ids: how they write and read
// the names of body points and body parts and their material index.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_BP_RENDER_ID_IO_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_BP_RENDER_ID_IO_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/o_model_node.h"

namespace NSModelFoundation {

class BodyPoint;
class SimpleBodyPart;
class Storable;

namespace bp_render_id_io {

// The stored name, or (qualified false) the name without everything up to
// and including its first ".".
std::string storedName(const Storable& object, bool qualified);

// "MaterialIndex" when the index is not -1.
void writeMaterialIndex(OModelNode& node, int material_index);
// "MaterialIndex", or -1 when absent.
int readMaterialIndex(const IModelNode& node);

// The body point registered as prefix + the attribute's text;
// InnerModelException 2 with the text as read when there is none.
BodyPoint& findBodyPoint(const IModelNode& node, const std::string& attribute,
                         const std::string& prefix);
// The simple body part named by "Parent" as read, or null when the attribute
// is absent or names no body part.
SimpleBodyPart* findParent(const IModelNode& node);

// restore is not provided for render ids: InnerModelException 4.
[[noreturn]] void refuseRestore(const char* file, int line);

}  // namespace bp_render_id_io
}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_BP_RENDER_ID_IO_H
