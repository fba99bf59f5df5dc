#pragma once

#include <QString>

#include <array>

// The camera part of a saved graphics configuration. The 17 property pairs
// keep the capture source's order (ColorEnable tenth), so the block copies
// to and from the camera settings record as a whole.
struct CameraConfigData {
    static constexpr int kPropertyCount = 17;
    static constexpr int kManual = 2;

    struct Property {
        int Value = 0;
        int Flags = kManual; // 1 automatic, 2 manual
        bool operator==(const Property&) const = default;
    };

    // Element name stems, in block order.
    static const std::array<const char*, kPropertyCount>& propertyNames();

    QString EffectPath; // the snapshot picture; identifies the configuration
    QString DeviceName;
    QString CaptureFormat;
    int width = 640;
    int height = 480;
    bool isUsedMirror = false;
    bool isUsedHor = false;
    bool isUsedVer = false;
    std::array<Property, kPropertyCount> properties{};

    bool operator==(const CameraConfigData&) const = default;
};
