// The entity checker's findings as a list: each insanity with its
// identifier and its kind.  Identifiers are found from the insanity's
// message number with spaacis_insanity_errmod.message_code.
//
// The functions (insanities): `api_check_entity` into an `insanity_list` (kind
// 4 for every finding; identifiers from
// `spaacis_insanity_errmod.message_code`): from the layer's own topology and
// geometry tests, with a tolerance of 1e-4, the loop ring (`BAD_FACE_LOOP` 6,
// `DUP_VTX` 60, `INCONS_DIR` 90), the free face (`FACE_NO_BACKPTR` 84), edge
// ends on their curves (`SVTX_NOT_ON_CRV` 160, `EVTX_NOT_ON_CRV` 77), edges of
// no length (`EDGE_BOX_TOO_SMALL` 61), coedges against their parameter curves
// and surfaces (`SPAR_ERR` 142, `PCUR_DIFF_LOC` 116, `COED_POS_OFF_FACE` 38,
// `START_VTX_NOT_ON_SURF` 147); the three form insanities
// (`BS3C_OPEN_NOT_MRKD_OPEN` 16, `BS3S_U_NOT_OPEN` 19, `BS3S_V_NOT_OPEN` 22)
// need the curve and surface forms, which the layer does not keep, and are
// never reported. `BRepCheck_Analyzer` is not used: its tolerance statuses
// flag every edge interpolated from a trim curve.
#ifndef KORVEL_PLATFORM_MODELLER_INSANITY_H
#define KORVEL_PLATFORM_MODELLER_INSANITY_H

#include <vector>

#include "platform/modeller/entity.h"

// Message numbers of the insanities the checker finds.
enum insanity_message {
  BAD_FACE_LOOP_MSG = 6,             // a loop's coedges do not close up
  BS3C_OPEN_NOT_MRKD_OPEN_MSG = 16,  // a curve that closes, in open form
  BS3S_U_NOT_OPEN_MSG = 19,          // a surface marked open along u that closes
  BS3S_V_NOT_OPEN_MSG = 22,          // the same along v
  COED_POS_OFF_FACE_MSG = 38,        // a coedge's edge leaves its face's surface
  DUP_VTX_MSG = 60,                  // two vertices at one corner of a loop
  EDGE_BOX_TOO_SMALL_MSG = 61,       // an edge of no length that is not closed
  EVTX_NOT_ON_CRV_MSG = 77,          // an edge's end vertex off its curve
  FACE_NO_BACKPTR_MSG = 84,          // a face that belongs to no shell
  INCONS_DIR_MSG = 90,               // a coedge that runs against its loop
  PCUR_DIFF_LOC_MSG = 116,           // a coedge's parameter curve on another surface
  SPAR_ERR_MSG = 142,                // a coedge's range outside its parameter curve's
  START_VTX_NOT_ON_SURF_MSG = 147,   // a coedge's start vertex off the surface
  SVTX_NOT_ON_CRV_MSG = 160          // an edge's start vertex off its curve
};

// The module of insanity messages: the identifier of a message number.
struct insanity_errmod {
  err_mess_type message_code(int message) const { return 2000 + message; }
};
extern const insanity_errmod spaacis_insanity_errmod;

// Kinds of findings; every insanity the checker finds is of kind 4.
enum insanity_type { INSANITY = 4 };

class insanity_data {
 public:
  insanity_data(err_mess_type id, int type, const ENTITY* e) : id_(id), type_(type), entity_(e) {}
  err_mess_type get_insanity_id() const { return id_; }
  int get_type() const { return type_; }
  const ENTITY* get_ent() const { return entity_; }

 private:
  err_mess_type id_;
  int type_;
  const ENTITY* entity_;
};

class insanity_list {
 public:
  void add(const insanity_data& d) { data_.push_back(d); }
  // Findings of the kind (every kind for -1).
  int count(int type = -1) const;
  const std::vector<insanity_data>& data() const { return data_; }

 private:
  std::vector<insanity_data> data_;
};

// The insanities of a face (its loops, coedges, edges, vertices and
// surface) or an edge, in walk order; the edges of forward sense are
// checked against their curves.  Geometric findings use a tolerance of
// 1e-4.  The forms of curves and surfaces are not kept by the layer, so the
// three form insanities (16, 19, 22) are never found.  NULL_ENTITY for null.
outcome api_check_entity(const ENTITY* entity, insanity_list& list);

#endif  // KORVEL_PLATFORM_MODELLER_INSANITY_H
