// The process-wide store of property sets, one per geometry object name.
//
// Records are kept in a multimap from a 32-bit FNV-1a hash of the name (over
// the characters that are compared) to {hash, name, set}; equal hashes keep
// their insertion order.  Names are compared over their first 100
// characters, so two names that agree there are one name.  At most one
// record per name.  The container owns copies of the names and sets it is
// given; FindPropertyRecord hands out its own set.
//
// The global container is made on first use and released by
// DestructPropertyContainer (the next use makes a new one).  One thread.
#ifndef KORVEL_MISCGEOM_PROPCONTAINER_H
#define KORVEL_MISCGEOM_PROPCONTAINER_H

#include <cstddef>
#include <cstdint>
#include <map>

#include "miscgeom/properties.h"

// Characters of a name that count.
constexpr std::size_t kPmNameLength = 100;

// The hash of the name's first kPmNameLength characters.
std::uint32_t PM_NameHash(const char* name);

class PM_PropContainer {
 public:
  PM_PropContainer() = default;
  PM_PropContainer(const PM_PropContainer&) = delete;
  PM_PropContainer& operator=(const PM_PropContainer&) = delete;
  virtual ~PM_PropContainer();

  // Stores copies of the name and of the set's set keys unless the name has
  // a record already (that one is kept).  3 for a null name or set or when
  // the copies cannot be made; otherwise the result of the set's copy.
  int Insert(const char* name, const PM_Property* set);
  // Removes every record of the name.  0.
  int Remove(const char* name);
  // The name's set, or null.
  PM_Property* Find(const char* name) const;
  // Removes every record.
  void Clear();
  std::size_t Size() const { return records_.size(); }

 private:
  struct Record {
    std::uint32_t hash;
    char* name;
    PM_Property* set;
  };
  using Map = std::multimap<std::uint32_t, Record>;
  Map::const_iterator Lookup(const char* name) const;
  static void Release(Record& record);

  Map records_;
};

// The global container (made now when there is none).
PM_PropContainer& PM_GlobalPropContainer();

// The container functions of the manager; all answer 0 unless said.
// 3 for a null name or set, else as PM_PropContainer::Insert.
int InsertPropertyRecord(const char* name, const PM_Property* set);
int DeletePropertyRecord(const char* name);
// *set = the record's set (the container's), left alone without a record;
// 3 without the address.
int FindPropertyRecord(const char* name, PM_Property** set);
int ClearPropertyContainer();
// Nothing: the container is made on first use.
int ConstructPropertyContainer();
// Removes every record and releases the container.
int DestructPropertyContainer();

#endif  // KORVEL_MISCGEOM_PROPCONTAINER_H
