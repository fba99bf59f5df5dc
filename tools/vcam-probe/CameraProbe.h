#pragma once

#include "tools/vcam-probe/ProbeOptions.h"

#include <ostream>
#include <string>
#include <vector>

class IBaseFilter;

// vcam-probe's work over the DirectShow layer, done as a video chat program
// does it: the device enumerator to find the camera, the pin's stream
// configuration to choose the format, a graph of camera → sample grabber →
// null renderer to receive frames. Each operation returns false with a
// one-line message in *error when it cannot be done.
class CameraProbe {
public:
    CameraProbe();

    bool listDevices(std::vector<std::string>* names, std::string* error);
    bool listTypes(const std::string& device, std::ostream& out, std::string* error);
    bool capture(const ProbeOptions& options, std::ostream& out, std::string* error);

private:
    IBaseFilter* bind(const std::string& device, std::string* error);
};
