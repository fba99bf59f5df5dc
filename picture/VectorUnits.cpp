#include "picture/VectorUnits.h"

bool VectorUnits::present()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
