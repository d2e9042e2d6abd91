// The flat interface's comfort records: emptied or allocated with one
// value, freed, and filled from the kernel's discomfort evaluations.  The
// value names a record holds: the criteria "Ermuedung" (fatigue),
// "Bequemlichkeit" (comfort) and "Gesundheit" (health), and the eight body
// regions in the order of their index: "Nacken", "Schultern", "Ruecken",
// "Gesaesz", "Linkes Bein", "Rechtes Bein", "Linker Arm", "Rechter Arm".
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_DISCOMF_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_DISCOMF_H

#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_records.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/manikin.h"

class KvsDiscomf {
 public:
  static KvsDiscomf& getInstance();
  KvsDiscomf(const KvsDiscomf&) = delete;
  KvsDiscomf& operator=(const KvsDiscomf&) = delete;

  // The value of every comfort item that a model does not compute.
  static double getDiscomfortDefaultValue() { return 8.0; }

  const std::vector<std::string>& getCriteria() const { return criteria_; }
  const std::vector<std::string>& getRegions() const { return regions_; }

  // The three summary values := value, no regions; with `allocate` a new
  // array of one value per region, each := value (90051 when there is no
  // memory, the record then without array).  Whatever the record held is
  // overwritten, not freed.
  void initDiscomfort(tComfort& comfort, bool allocate, double value) const;
  // Frees the regions array (when there is one) and sets it to null.
  void freeDiscomfort(tComfort& comfort) const;
  // Every value the evaluation names (criteria and regions) := its value
  // for the manikin; the others keep theirs.  The record needs its array
  // of all regions (90017 otherwise, nothing written).  With `known`, its
  // KVS_COMFORT_KNOWN_ bits of the values written are set.
  void fillDiscomfort(tComfort& comfort, const NSKorvel::NSInterface::IDiscomfort& discomfort,
                      const NSKorvel::NSInterface::Manikin& manikin, long* known = nullptr) const;
  // The three summary values := 0; every named value := 8 times its
  // evaluation, and comfort := the largest of those and 0.  A region the
  // force analysis has no maximum-moment data for keeps its value.  With
  // `known`, the bits of the regions written are set, and comfort's when
  // one was (health and fatigue are never computed).
  void fillDiscomfort(tComfort& comfort,
                      const NSKorvel::NSInterface::IForceBasedDiscomfort& discomfort,
                      const NSKorvel::NSInterface::Manikin& manikin, long* known = nullptr) const;
  // The three summary values and the region values from `from` into `to`,
  // which keeps its own array; 90017 when the counts differ (nothing
  // written).
  static void copyDiscomfort(const tComfort& from, tComfort& to);

 private:
  KvsDiscomf();
  // The record's value of that name, or null for a name it does not hold.
  double* destination(tComfort& comfort, const std::string& name) const;
  // The KVS_COMFORT_KNOWN_ bit of a destination of the record.
  static long knownBit(const tComfort& comfort, const double* value);
  static void checkRegions(const tComfort& comfort);

  std::vector<std::string> criteria_;
  std::vector<std::string> regions_;
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_DISCOMF_H
