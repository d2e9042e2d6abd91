/* Drag-link chains: body points of a manikin pulled to target positions,
 * and the body parts that carry them turned to target directions, while
 * the kernel keeps the rest of the posture plausible.  A chain is declared
 * once per manikin (Init), moved any number of times (Calc) and ended
 * (DeInit, or one of the End functions); it also ends with its manikin and
 * at KVS_End.  Per-degree-of-freedom weights and dispersions, set before a
 * chain is made, tune how much each joint takes part; they outlive chains,
 * manikins and sessions until reset.  None of these functions needs
 * KVS_Init. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DRAGCHAIN_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DRAGCHAIN_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tDragLinkChainElement {
  long bodyPointId;            /* the body point to drag */
  long usePosition;            /* nonzero: the point is to reach the target position */
  long orientationAxes;        /* bits 1, 2, 4: the first, second, third axis of the
                                  point's body part is to point in its target direction */
  long reserved;               /* carried along, not evaluated */
  double orientationTolerance; /* degrees */
  double positionTolerance;    /* mm */
} tDragLinkChainElement;

/* Target i serves element i; a direction serves only an axis that element
 * directs. */
typedef struct tDragLinkChainTarget {
  t3DPoint position;
  t3DVector axis1;
  t3DVector axis2;
  t3DVector axis3;
} tDragLinkChainTarget;

/* Makes the manikin's chain; the joint (0: none) is where the chain
 * begins: every element's point must hang from it (else
 * KVSERR_UNSPECIFIED_ERROR).  A manikin that has a chain gives
 * KVSERR_CHAIN_ALREADY_INIT before any other check; a negative count
 * KVSERR_INVALID_PARAMETER, a body point that names nothing
 * KVSERR_INVALID_BODYPOINT.  usePostureModel 0: no reference posture;
 * 2: the posture the manikin holds at this call is the reference: each
 * calculation ends at the posture nearest to it that meets the targets, so
 * that a chain with more freedom than its targets fix ends alike from
 * starts a rounding apart, not where the first step within the tolerances
 * stopped; any other value: the manikin's posture model, where it is
 * probability based. */
long KVS_DragLinkChainInit(long manikinId, long jointId, const tDragLinkChainElement* elements,
                           long count, long usePostureModel, long useSecondModel);
/* Moves the chain to the targets; elements without a target keep their
 * former ones.  KVSERR_CHAIN_NOT_INIT without a chain. */
long KVS_DragLinkChainCalc(long manikinId, const tDragLinkChainTarget* targets, long count);
/* Ends the chain (mode is not evaluated); KVSERR_CHAIN_NOT_INIT without
 * one.  The two End functions are the same under other names. */
long KVS_DragLinkChainDeInit(long manikinId, long mode);
long KVS_EndDragLinkChain(long manikinId, long mode);
long KVS_EndMultiDragLinkChain(long manikinId, long mode);
/* Sets the dispersion (type 0) or weight (type 1) of the joint's DOF_X,
 * DOF_Y or DOF_Z for the chains the manikin makes later.  The dof is
 * checked (KVSERR_INVALID_DOF) before the type
 * (KVSERR_INVALID_JOINT_PARAM_TYPE). */
long KVS_DragLinkChainSetDOFParameter(long manikinId, long jointId, long dof, long type,
                                      double value);
/* Clears the dispersions (type 0) or weights (type 1) of every manikin;
 * manikinId is not evaluated. */
long KVS_DragLinkChainResetDOFParameters(long manikinId, long type);
/* A one-element chain: the point with its position and, with
 * useOrientation, its first and third axis (5 degrees, 1 mm). */
long KVS_InitDragLinkChain(long manikinId, long jointId, long bodyPointId, long useOrientation);
/* Its target; null pointers are the origin and zero directions. */
long KVS_CalcDragLinkChain(long manikinId, const t3DPoint* position, const t3DVector* axis1,
                           const t3DVector* axis3);
/* A chain from parallel arrays; the orientation tolerances are given as
 * 1 - cos of the angle. */
long KVS_DefineMultiDragLinkChain(long manikinId, long jointId, const long* bodyPointIds,
                                  const long* useOrientation, const long* usePosition,
                                  const long* reserved, const double* orientationTolerances,
                                  const double* positionTolerances, long usePostureModel,
                                  long useSecondModel, long count);
long KVS_CalcMultiDragLinkChain(long manikinId, const t3DPoint* positions, const t3DVector* axis1s,
                                const t3DVector* axis3s, long count);
/* Mode 0 clears all weights, 1 sets the joint's weights to x, y, z of
 * values, 2 clears all dispersions, 3 (and any other mode) sets the
 * joint's dispersions. */
long KVS_InitMultiDragLinkChain(long manikinId, long mode, long jointId, const t3DVector* values);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DRAGCHAIN_H */
