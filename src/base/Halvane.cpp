#include "src/base/Halvane.h"

Halvane::Halvane() = default;
Halvane::~Halvane() = default;
Halvane& Halvane::operator=(const Halvane&) = default;
