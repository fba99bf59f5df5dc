#pragma once

#include "src/overlays/MyAnimationImage.h"

#include <QString>

#include <memory>

// A pendant package: a zip archive (no password) with "config.xml" and the
// picture strip it names. Items are read into memory only, and only items
// whose names stay inside the archive's folder are read.
class PendantPackage {
public:
    // Larger items are refused: packages come from downloads.
    static constexpr std::int64_t kMaxItemBytes = 64ll << 20;

    // Null when the package cannot be read; `error` (if given) says why.
    static std::unique_ptr<MyAnimationImage> load(
        const QString& path, MyImageElement::Ticks ticks = {}, QString* error = nullptr);
};
