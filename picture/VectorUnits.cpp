/*
 * Asks the processor once per instruction level and keeps the answer in a local static; each wider
 * level also requires the narrower one.
 */
#include "picture/VectorUnits.h"

bool VectorUnits::present()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

bool VectorUnits::present512()
{
    static const bool has = present() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}

bool VectorUnits::presentVbmi()
{
    static const bool has = present512() && __builtin_cpu_supports("avx512vbmi");
    return has;
}
