// The flat interface's side of the seat belt: the belt record emptied, and
// filled from the kernel's belt calculation.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_SEAT_BELT_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_SEAT_BELT_H

#include "ngkernel/flat_interface/kvs_records.h"
#include "ngkernel/interface/seats.h"

class KvsSeatBelt {
 public:
  static KvsSeatBelt& getInstance();
  KvsSeatBelt(const KvsSeatBelt&) = delete;
  KvsSeatBelt& operator=(const KvsSeatBelt&) = delete;

  // ST_NONE, no points, contacts and length 0.
  void initSeatBelt(tSeatbelt& belt) const;
  // Routes the belt and writes it into the record: nothing when the route
  // has no points; else a new points array (90051 when there is no memory,
  // the record untouched), the count and the length, and with two contacts
  // the contacts and ST_IDENTICAL or ST_DIFFERENT.
  void calcSeatBelt(NSKorvel::NSInterface::ISeatBelt& calculator, tSeatbelt& belt) const;

 private:
  KvsSeatBelt() = default;
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_SEAT_BELT_H
