#include "tests/support/RtmpTestServer.h"

#include "tests/support/TempXdgEnv.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The inode of the socket listening on address:port in the calling thread's
// network namespace, 0 when there is none.
unsigned long listeningInode(const std::string& listen, int port)
{
    in_addr address {};
    if (inet_pton(AF_INET, listen.c_str(), &address) != 1)
        return 0;
    // The kernel writes the address as the number in memory, the port in
    // the host's order; 0A is the listening state.
    char local[32];
    std::snprintf(local, sizeof local, "%08X:%04X", unsigned(address.s_addr), unsigned(port));
    std::ifstream table("/proc/thread-self/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        if (fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode
            && address == local && state == "0A")
            return inode;
    }
    return 0;
}

} // namespace

RtmpTestServer::RtmpTestServer(const std::string& folder, const std::string& address)
    : folder_(folder)
    , address_(address)
{
    std::filesystem::create_directories(folder + "/rec");
    std::filesystem::create_directories(folder + "/logs");
    std::ostringstream conf;
    conf << "load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
         << "daemon off;\nmaster_process off;\n"
         << "pid " << folder << "/nginx.pid;\n"
         << "error_log " << folder << "/logs/error.log;\n"
         << "events { worker_connections 64; }\n"
         << "rtmp { server { listen " << address_ << ":" << port_.port() << "; application live { live on; record all; "
         << "record_path " << folder << "/rec; } } }\n";
    writeWholeFile(folder + "/nginx.conf", conf.str());
    started_ = port_.port() != 0
        && nginx_.start(
            "/usr/sbin/nginx", {"-p", folder, "-c", folder + "/nginx.conf", "-e", folder + "/logs/error.log"});
    // nginx reports nothing when it listens: its own socket on the port is
    // the signal. A loaded machine may take a while to start it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (started_ && !ready() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

RtmpTestServer::~RtmpTestServer() = default;

bool RtmpTestServer::ready() const
{
    if (!started_ || !nginx_.running())
        return false;
    const unsigned long inode = listeningInode(address_, port_.port());
    if (inode == 0)
        return false;
    // The listening socket is one of nginx's descriptors (it runs as a
    // single process), not another program's that took the port.
    const std::filesystem::path wanted = "socket:[" + std::to_string(inode) + "]";
    std::error_code error;
    const std::string fds = "/proc/" + std::to_string(nginx_.pid()) + "/fd";
    for (const auto& fd : std::filesystem::directory_iterator(fds, error))
        if (std::filesystem::read_symlink(fd.path(), error) == wanted)
            return true;
    return false;
}

std::string RtmpTestServer::url(const std::string& stream) const
{
    return "rtmp://" + address_ + ":" + std::to_string(port_.port()) + "/live/" + stream;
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
