// vantiro-camera: the virtual camera for PipeWire programs, without the
// program. Serves the engine's frames while an engine runs, else the splash
// picture, until it is interrupted or terminated.
#include "platform/basekit/AppPaths.h"
#include "filter/CameraNode.h"
#include "platform/tracewell/Logger.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vantiro-camera %s\n", VANTIRO_VERSION_STRING);
        return 0;
    }
    if (argc > 1) {
        const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
        std::fprintf(help ? stdout : stderr,
            "Usage: vantiro-camera\n"
            "       vantiro-camera --help | --version\n"
            "Shows the virtual camera to PipeWire programs until interrupted: the running\n"
            "engine's frames, or the splash picture when no engine writes any.\n"
            "Exit status: 0 interrupted or terminated, 1 the camera could not be made, 2 bad arguments.\n");
        return help ? 0 : 2;
    }
    // Every thread, the node's included, leaves these signals to sigwait.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    ov::logger::init_log4plus_logger(
        ov::common::tools::get_app_data_directory_utf8("vantiro\\"), "vantiro-camera", true, "log", "", true);
    std::unique_ptr<CameraNode> node = CameraNode::start();
    if (!node)
        return 1;
    std::printf("node %u \"%s\"\n", node->nodeId(), node->description().c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stop, &signal);
    node.reset();
    return 0;
}
