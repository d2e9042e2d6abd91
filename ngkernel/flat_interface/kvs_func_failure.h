/* The kernel's own words for the cause of the calling thread's latest
 * failed KVS_ call. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_FAILURE_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_FAILURE_H

#ifdef __cplusplus
extern "C" {
#endif

/* The kernel's own text of the cause alone (the part of kvsLastErrorInfo in
 * parentheses), in words a user can act on where the kernel gives them, e.g.
 * why a manikin cannot be pre-positioned; "" when the latest call succeeded
 * or its error carries no such text.  The text belongs to the library and
 * stays valid until the thread's next KVS_ call; at most 2047 bytes. */
const char* kvsLastKernelInfo(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_FAILURE_H */
