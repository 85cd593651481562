// SPDX-License-Identifier: MIT
#pragma once

// The library is built with hidden symbols; what it offers to programs is marked with this.
#if defined(__GNUC__) || defined(__clang__)
#define TARSIC4_EXPORT __attribute__((visibility("default")))
#else
#define TARSIC4_EXPORT
#endif
