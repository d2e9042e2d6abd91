/* Drag by guide: a manikin takes the posture of a measured person in its
 * own proportions.  A second manikin, the guide, carries the person's body
 * measures and reference points; the measured positions drag the guide's
 * reference points through a drag-link chain, and after each move the
 * guide's joint angles, its line of sight and, by choice, the place of an
 * anchor point are copied onto the real manikin.  One guide runs at a time
 * in the process.  Calling order: CreateGuide, the parameter functions if
 * wanted, Init, any number of Calc, DeInit. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DRAGGUIDE_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DRAGGUIDE_H

#include "ngkernel/flat_interface/kvs_func_dragchain.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The caller's guide record, passed to every function; start it zeroed. */
typedef struct tDragGuide {
  long guideManikinId;             /* the guide; written when CreateGuide makes it, 0 when
                                      these functions delete it */
  const char* refPointDataSet;     /* reference-point model file loaded onto the guide */
  const char* bodyMeasDataSet;     /* body-measure model file loaded onto the guide */
  const char* anchorPointName;     /* body point looked up on both manikins */
  tDragLinkChainElement* elements; /* out: one per reference point of the guide */
  long numElements;                /* out */
  long gender;                     /* GENDER_ of a created guide */
  long nation;                     /* NATION_ of a created guide */
  const char* shoeName;            /* shoes for a created guide, null for none */
  long createGuide;                /* 1: CreateGuide makes the guide "KVGUIDE"; else
                                      guideManikinId names an existing manikin */
  long deleteGuideAtEnd;           /* nonzero: DeInit deletes the guide */
  long followGuideAnchor;          /* 1: the real manikin's anchor point is put on the
                                      guide's; 0: it keeps its place */
} tDragGuide;

/* Makes (createGuide 1, once until the guide is deleted) or takes the
 * guide, loads the two data sets onto it, places the real manikin by the
 * anchor when it follows the guide's, builds one chain element per
 * reference point (position only, 1 mm), pairs the guide's joints with the
 * real manikin's by generic name and gives each paired guide joint the real
 * joint's limits.  The real manikin stays active.  3045 when the guide
 * cannot be made or shod, 3036 / 3037 when a data set does not load, 3038 /
 * 3039 for the anchor on the guide / the real manikin, 3043 when a joint
 * list cannot be read, KVSERR_INVALID_JOINT_ID when a generic name cannot.
 * A failure deletes a guide made here (except at 3043), never one the
 * caller gave. */
long KVS_DragByGuideCreateGuide(long realManikinId, tDragGuide* guide);
/* The guide's drag-link chain from its elements, starting at jointId.
 * 3040 when it cannot be made: a guide made by CreateGuide is deleted and
 * the elements are freed. */
long KVS_DragByGuideInit(long realManikinId, long jointId, long usePostureModel,
                         long useSecondModel, tDragGuide* guide);
/* Drags the guide to the targets (one per element) and copies the angles
 * of every guide joint that has a namesake onto the real manikin (limits
 * not checked), then the line of sight, then places the real manikin by
 * the anchor.  3041 when the chain does not move, 3043 / 3044 when the
 * angles cannot be read / set, 3038 / 3039 for a missing anchor. */
long KVS_DragByGuideCalc(long realManikinId, const tDragLinkChainTarget* targets, long count,
                         tDragGuide* guide);
/* KVS_DragLinkChainSetDOFParameter and KVS_DragLinkChainResetDOFParameters
 * for the guide. */
long KVS_DragByGuideSetDOFParameter(long realManikinId, long jointId, long dof, long type,
                                    double value, tDragGuide* guide);
long KVS_DragByGuideResetDOFParameters(long realManikinId, long type, tDragGuide* guide);
/* Ends the guide's chain when Init made one (3042 when that fails), deletes
 * the guide when deleteGuideAtEnd is set, and frees the elements. */
long KVS_DragByGuideDeInit(long realManikinId, long mode, tDragGuide* guide);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DRAGGUIDE_H */
