// KORVEL_ASAN: 1 where this unit is compiled with the address sanitizer.
// GCC defines __SANITIZE_ADDRESS__; clang only answers
// __has_feature(address_sanitizer).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEL_ASAN 1
#endif
#endif
#ifndef KORVEL_ASAN
#define KORVEL_ASAN 0
#endif
