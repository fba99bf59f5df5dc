#pragma once

#include "tests/support/TempXdgEnv.h"

#include <QByteArray>
#include <QString>

#include <string>

// The golden file `name` as bytes.
std::string golden(const char* name);
// A folder under the test's configuration folder, created.
std::string configSubdir(const TempXdgEnv& env, const char* relative);
// The file at `path`, to compare with golden(name).
std::string fileMatchingGolden(const std::string& path, const char* name);
QByteArray bytesOf(const char* text);
