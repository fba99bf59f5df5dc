#pragma once

#include <QImage>

#include <cstdint>

class OverlayList;

// The face models and the face step that reshapes the frame in place.
class FaceShaper {
public:
    struct Settings {
        float eyes = 0;
        std::int32_t cheekbone = 0, cheeks = 0, chin = 0;
        bool eyesOn = false, cheekboneOn = false, cheeksOn = false, chinOn = false;
    };
    virtual ~FaceShaper() = default;
    virtual bool modelsLoaded() const = 0;
    virtual bool isLoading() const = 0;
    // Reshapes the frame (rows bottom-up) in place and draws the first face
    // pendant of `overlays` (may be null) on the face. Called only while a
    // face effect is on; until the models are in it leaves the frame alone
    // (the first call starts loading them).
    virtual void apply(QImage& frame, const Settings& settings, OverlayList* overlays) = 0;
};
