/* Names of result codes and constants, and the release of texts that KVS_
 * functions hand out.  None of these needs KVS_Init. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_NAMES_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_NAMES_H

#ifdef __cplusplus
extern "C" {
#endif

/* The name of a KVSERR_ code ("KVSERR_OK"), or its decimal digits (with a
 * minus sign when negative) when it has none.  The text belongs to the
 * library and stays valid and unchanged for the life of the process. */
const char* kvsErrorString(long code);
/* The name of a constant ("DST_BODYMEAS"), or its decimal digits; the same
 * lifetime. */
const char* kvsParamString(long constant);
/* What ended the calling thread's latest KVS_ call beyond its code: the
 * additional text of the error, with the kernel's own text of the cause in
 * parentheses where there is one (a data set saved without the cipher
 * settings names KORVEL_MODEL_KEY and KORVEL_MODEL_IV); "" when that call
 * succeeded or its error carries no text.  The text belongs to the library
 * and stays valid until the thread's next KVS_ call; at most 2047 bytes
 * (a longer text is cut). */
const char* kvsLastErrorInfo(void);
/* Frees a text that a KVS_ function handed out and sets *text to null;
 * nothing for a null text. */
void kvsFreeString(char** text);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_NAMES_H */
