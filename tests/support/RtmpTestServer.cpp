#include "tests/support/RtmpTestServer.h"

#include "tests/support/TempXdgEnv.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <thread>

RtmpTestServer::RtmpTestServer(const std::string& folder)
    : folder_(folder)
{
    std::filesystem::create_directories(folder + "/rec");
    std::filesystem::create_directories(folder + "/logs");
    port_ = freePort();
    std::ostringstream conf;
    conf << "load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
         << "daemon off;\nmaster_process off;\n"
         << "pid " << folder << "/nginx.pid;\n"
         << "error_log " << folder << "/logs/error.log;\n"
         << "events { worker_connections 64; }\n"
         << "rtmp { server { listen 127.0.0.1:" << port_ << "; application live { live on; record all; "
         << "record_path " << folder << "/rec; } } }\n";
    writeWholeFile(folder + "/nginx.conf", conf.str());
    started_ = port_ != 0
        && nginx_.start("/usr/sbin/nginx", {"-p", folder, "-c", folder + "/nginx.conf", "-e", folder + "/logs/error.log"});
    // nginx reports nothing when it listens: the port itself is the signal.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started_ && !portAccepts(port_) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

bool RtmpTestServer::ready() const
{
    return started_ && portAccepts(port_);
}

std::string RtmpTestServer::url(const std::string& stream) const
{
    return "rtmp://127.0.0.1:" + std::to_string(port_) + "/live/" + stream;
}

bool RtmpTestServer::writing(const std::string& stream) const
{
    // The server runs as one process: its open files are its descriptors.
    std::error_code error;
    const std::filesystem::path copy = std::filesystem::weakly_canonical(recording(stream), error);
    const std::string fds = "/proc/" + std::to_string(nginx_.pid()) + "/fd";
    for (const auto& fd : std::filesystem::directory_iterator(fds, error))
        if (std::filesystem::read_symlink(fd.path(), error) == copy)
            return true;
    return false;
}

void RtmpTestServer::kill()
{
    nginx_.signal(SIGKILL);
    nginx_.wait();
}

int RtmpTestServer::freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    const bool ok = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(s);
    return ok ? ntohs(address.sin_port) : 0;
}

bool RtmpTestServer::portAccepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return ok;
}
