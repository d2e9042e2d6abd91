// Host and user information, byte order and a delay.
//
// Buffer sizes include the terminating zero and are accepted from 1 to
// 63000.  Results: 0 when the code left counts as success, -1 otherwise.
#ifndef KORVEL_BASE_HOST_H
#define KORVEL_BASE_HOST_H

#include <cstddef>
#include <cstdint>

#include "base/bsxresult.h"

constexpr BsxResult BASE_W_TRUNCATED = 0x08020010;  // name or directory cut to the buffer
constexpr BsxResult BASE_E_NOMEM = 0x0802001A;      // no memory
constexpr BsxResult BASE_E_PARAM = 0x08020022;      // bad buffer size or argument
constexpr BsxResult BASE_E_DELAY = 0x0802002A;      // delay out of range
constexpr BsxResult BASE_F_NOTAVAIL = 0x0802003C;   // information not available

// The logged-in user's name.  A name that does not fit is cut
// (BASE_W_TRUNCATED).
int BaseGetUserName(char* buffer, int size);
// The real (x 0) or effective (x 1) user / group id; any other x gives 0
// with BASE_E_PARAM.
int BaseGetUserID(int x);
int BaseGetGroupID(int x);
// The process identifier.
int BaseGetProcessID();
// The operating system's name and release, as uname reports them
// ("Linux 6.1.0-18-amd64").
int BaseGetOSName(char* buffer, int size);
// Processor family and revision (model * 256 + stepping) as one hexadecimal
// number; emptied and BASE_W_TRUNCATED when it does not fit;
// BASE_F_NOTAVAIL when the processor does not tell.
int BaseGetNodeID(char* buffer, int size);
// The host name (at most 98 characters).  Always 0 after the size test.
int BaseGetNodeName(char* buffer, int size);
// The temporary directory: TEMP, else TMPDIR, else /tmp, with a trailing "/".
int BaseGetTmpDir(char* buffer, int size);
// The home directory: HOME, else the password entry's, with a trailing "/".
int BaseGetHomeDir(char* buffer, int size);
// The X display (DISPLAY), or "?MSW?" when none is set.
int BaseGetDisplay(char* buffer, int size);
// The machine's floating-point format: 1, 9, 17 (IEEE big-endian) or 25 (IEEE
// little-endian); -1 with BASE_F_NOTAVAIL when unknown.
int BaseGetNumberFormat();
// Sleeps for the whole number of seconds, at least one; BASE_E_DELAY outside
// 0 .. 2147483648.
int BaseDelay(float seconds);

// Byte order: this platform is little-endian, the network big-endian.
int BaseSwapIsNeeded();
void BaseHtoNsa(const std::uint16_t* source, std::uint16_t* destination, int count);
void BaseNtoHsa(const std::uint16_t* source, std::uint16_t* destination, int count);
void BaseHtoNla(const std::uint32_t* source, std::uint32_t* destination, int count);
void BaseNtoHla(const std::uint32_t* source, std::uint32_t* destination, int count);
std::uint16_t BaseHtoNs_f(std::uint16_t value);
std::uint16_t BaseNtoHs_f(std::uint16_t value);
std::uint32_t BaseHtoNl_f(std::uint32_t value);
std::uint32_t BaseNtoHl_f(std::uint32_t value);

#endif  // KORVEL_BASE_HOST_H
