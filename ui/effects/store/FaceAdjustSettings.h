#pragma once

// Face shaping: the four slider values and whether each control is on.
struct FaceAdjustSettings {
    int EyesValue = 0;
    int BoneValue = 0;
    int CheeksValue = 0;
    int ChinValue = 0;
    bool UseEyes = false;
    bool UseBone = false;
    bool UseCheeks = false;
    bool UseChin = false;

    bool operator==(const FaceAdjustSettings&) const = default;
};
