#pragma once

// How many times longer a bound on real time is in a build under a
// sanitizer: the program's threads and the test's own run several times
// slower there. What a test judges of the content stays the same.
#ifdef VANTIRO_INSTRUMENTED
inline constexpr int kInstrumentedSlowdown = 5;
#else
inline constexpr int kInstrumentedSlowdown = 1;
#endif
