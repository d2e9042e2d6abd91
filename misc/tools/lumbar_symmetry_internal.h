// The lumbar tools' default curvature, for their tests.
#ifndef KORVEL_MISC_TOOLS_LUMBAR_SYMMETRY_INTERNAL_H
#define KORVEL_MISC_TOOLS_LUMBAR_SYMMETRY_INTERNAL_H

namespace NSKorvelMisc {
namespace Lumbar {
// (max - min)/2 for a minimum of at least 0, else the middle of the range.
double defaultCurvature(double min, double max);
}  // namespace Lumbar
}  // namespace NSKorvelMisc

#endif
