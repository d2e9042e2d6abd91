/*
 * Fills a row of surface points from one skin slice while the element is read from its model node.
 * The registration ties the class name to create, which hands the node to the constructor. There
 * the skin comes from the name mapper in force and the slice from the skin; the points are then
 * placed by number, rotated and reversed into points_, which the base class holds. A failed check
 * throws through fail, so no partly filled row is left behind.
 */
#include "ngkernel/common_code/skin/sliced_skin_surf_iso_line.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {
namespace NSSkin {

namespace {

const NSModelFoundation::RegisterStorable kRegisterIsoLine("SlicedSkinSurfIsoLine",
                                                           &SlicedSkinSurfIsoLine::create,
                                                           typeid(SlicedSkinSurfIsoLine));

// The caller passes its own __LINE__, so the exception tells which check failed.
[[noreturn]] void fail(int line) {
  throw SlicedSkinException("SlicedSkinSurfIsoLine", line, SlicedSkinException::BAD_ISO_LINE, "");
}

}  // namespace

NSModelFoundation::Storable* SlicedSkinSurfIsoLine::create(
    const NSModelFoundation::IModelNode& node, const std::string& prefix) {
  return new SlicedSkinSurfIsoLine(node, prefix);
}

SlicedSkinSurfIsoLine::SlicedSkinSurfIsoLine(const NSModelFoundation::IModelNode& node,
                                             const std::string& /*prefix*/) {
  const NSModelFoundation::ObjectNameMapper* mapper = getObjectNameMapper();
  SlicedSkin* skin = mapper ? mapper->find<SlicedSkin>("") : nullptr;
  if (!skin) fail(__LINE__);
  const SkinSlice* slice = skin->findSlice(node.getStringAttribute("Name"));
  if (!slice) fail(__LINE__);
  const bool ascending = node.getIntAttribute("Ascending") != 0;
  const long n = slice->getNumOfSkinPoints();
  const long first = node.attributeExists("FirstPoint") ? node.getIntAttribute("FirstPoint") : 1;
  if (first < 1 || first > n + 1) fail(__LINE__);

  // Each point's number is the integer after the last "_" of its name; the
  // numbers must be 1..n, each once.
  std::vector<NSModelFoundation::DerivablePoint*> row(n, nullptr);
  for (SkinSlicePoint* point : slice->getPoints()) {
    const std::string& name = point->getName();
    const std::string::size_type last = name.rfind('_');
    if (last == std::string::npos) fail(__LINE__);
    const char* text = name.c_str() + last + 1;
    char* end = nullptr;
    const long k = std::strtol(text, &end, 10);
    // A second point numbered 3 finds row[2] taken and throws.
    if (end == text || k < 1 || k > n || row[k - 1]) fail(__LINE__);
    row[k - 1] = point;
  }
  // With n = 5, FirstPoint 3 gives 3 4 5 1 2; descending then reverses this to 2 1 5 4 3, which
  // ends at point 3.
  if (first != 1 && first != n + 1) std::rotate(row.begin(), row.begin() + (first - 1), row.end());
  if (!ascending) std::reverse(row.begin(), row.end());
  points_ = row;
}

}  // namespace NSSkin
}  // namespace NSCommonCode
