/*
 * Supplies the defaulted constructor of Halvane out of line.
 */
#include "Halvane.h"

Halvane::Halvane() = default;
