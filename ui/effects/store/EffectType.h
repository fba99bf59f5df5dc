#pragma once

// The kind of an effect. There is no value 3; an effect record's type -1 is
// "no effect". The catalogue files name each kind in their videoType
// attribute ("filter", "visualeffect", "mat", "weird", "scene", "pendant",
// "light").
enum EffectType : int {
    EffectNone = -1,
    EffectFilter = 1,
    EffectVisual = 2,
    EffectMat = 4,
    EffectWeird = 5,
    EffectScene = 6,
    EffectPendant = 7,
    EffectLight = 8,
};
