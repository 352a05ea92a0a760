// Arithmetic shared by the programs: the extended-precision type and the conversions of real
// values to integers, coordinates and colour components.
//
// Programs form their expressions in Extended (a 64-bit mantissa on x86-64) and store named
// values as double. Every real that becomes a pixel coordinate or a colour component passes
// through one of the conversions below: they round to the nearest integer with halves to the
// even neighbour and keep the low 16 bits, as a 16-bit argument would, and they refuse values
// that are NaN, infinite or beyond the 64-bit integer range, so no conversion is ever undefined.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(LUMIVEX_EXTENDED_SOFT)
#include <lumivex/soft_extended.h>
#define LUMIVEX_EXTENDED_REAL SoftExtended
#define LUMIVEX_EXTENDED_LITERAL consteval
#elif defined(LUMIVEX_EXTENDED_DOUBLE)
#define LUMIVEX_EXTENDED_REAL double
#define LUMIVEX_EXTENDED_LITERAL constexpr
#else
#define LUMIVEX_EXTENDED_REAL long double
#define LUMIVEX_EXTENDED_LITERAL constexpr
#endif

// The extended-precision real: long double, with a 64-bit mantissa on x86-64. WebAssembly's long
// double is a 113-bit type done in software, many times slower; the web build makes Extended
// double (LUMIVEX_EXTENDED_DOUBLE) for the programs whose pictures stay the same with it, and
// SoftExtended (LUMIVEX_EXTENDED_SOFT, the x87's arithmetic in integers) for the others.
using Extended = LUMIVEX_EXTENDED_REAL;

// An Extended literal: 0.1_ext is 0.1 to extended precision, as 0.1L is, or the double nearest to
// it where Extended is double; written so, an expression stays in Extended either way.
// SoftExtended rounds it from the long double at compile time (consteval), never in a loop.
LUMIVEX_EXTENDED_LITERAL Extended operator""_ext(long double v) {
  return static_cast<Extended>(v);
}

// pi to extended precision.
inline constexpr Extended kPiExtended = 3.141592653589793238462643383279502884_ext;

// Sets out to the integer nearest to v, halves to even, and returns true; returns false and
// leaves out alone when v is NaN, infinite or outside the 64-bit range.
inline bool NearestInteger(Extended v, int64_t& out) {
  // Below 2^63 the spacing of a 64-bit mantissa is 1/2, and 2^63 - 1/2 rounds (to even) up to
  // 2^63, which no int64_t holds: it is refused with everything beyond it, and NaN. (Both bounds
  // are exact in Extended; where Extended is double the upper one is 2^63 itself.)
  constexpr Extended kLow = -9223372036854775808.0_ext;
  constexpr Extended kHigh = 9223372036854775807.5_ext;
  if (!(v > kLow && v < kHigh)) return false;
#if defined(LUMIVEX_EXTENDED_SOFT)
  out = v.RoundedToInt64();  // halves to even, from the 64-bit value itself
#else
  // The default rounding mode rounds to nearest, ties to even; within the bounds the result
  // always fits.
  out = static_cast<int64_t>(std::llrint(v));
#endif
  return true;
}

// Sets out to [v] as a 16-bit signed coordinate (the low 16 bits of the nearest integer); false
// as for NearestInteger.
inline bool NearestCoordinate(Extended v, int16_t& out) {
  int64_t n = 0;
  if (!NearestInteger(v, n)) return false;
  out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(n)));
  return true;
}

// Sets out to [v] as a 16-bit unsigned colour component (the low 16 bits of the nearest
// integer); false as for NearestInteger.
inline bool NearestComponent(Extended v, uint16_t& out) {
  int64_t n = 0;
  if (!NearestInteger(v, n)) return false;
  out = static_cast<uint16_t>(static_cast<uint64_t>(n));
  return true;
}

// Sets out to trunc(v), v cut toward zero, and returns true; false and out left alone as for
// NearestInteger.
inline bool TruncatedInteger(Extended v, int64_t& out) {
  constexpr Extended kLimit = 9223372036854775808.0L;
  if (!(v > -kLimit && v < kLimit)) return false;
#if defined(LUMIVEX_EXTENDED_SOFT)
  out = v.TruncatedToInt64();  // from the 64-bit value itself
#else
  out = static_cast<int64_t>(v);
#endif
  return true;
}
