/*
 * Sets up a throwaway HTTPS server on loopback for the download tests. The constructor makes a
 * temporary folder, a certificate authority and a server certificate, then starts a small stalling
 * server on a thread and nginx in front of it, and waits until the port answers. Paths under
 * /stall/ go through nginx to that thread's listener, which withholds part or all of an answer. A
 * pipe carries the stop signal to the waiting threads, and the destructor relies on it to join
 * them before it closes descriptors and deletes the folder.
 */
#include "tests/launcher/updater/TestHttpsServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <iterator>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Starts a program without waiting and returns its process id, or -1 when it cannot be started.
// The first argument must be a path, as posix_spawn does not search PATH.
int spawn(const std::vector<std::string>& args)
{
    // Borrows the strings of args, which outlive the call, and ends with the null pointer that
    // marks the end of an argument list.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The tools' chatter stays out of the test output.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

} // namespace

// Runs a tool to its end. A failed start, a death by signal and a non-zero exit all count as
// failure. The error text quotes the first two arguments, so at least two must be given.
bool TestHttpsServer::run(const std::vector<std::string>& args)
{
    const int pid = spawn(args);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error_ = "cannot run " + args[0] + " " + args[1];
        return false;
    }
    return true;
}

// A failing step sets the error text and returns early, leaving the server not ready; the
// destructor then clears up whatever had been made.
TestHttpsServer::TestHttpsServer()
{
    char pattern[] = "/tmp/vantiro-https-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    www_ = dir_ + "/www";
    // Made here because the tests write their files straight into it.
    std::filesystem::create_directories(www_ + "/norange");
    std::filesystem::create_directories(dir_ + "/tmp");
    ca_ = dir_ + "/ca.pem";
    const std::string openssl = "/usr/bin/openssl";
    std::ofstream(dir_ + "/ext.cnf") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
    // The authority comes first, then the server's key and request, then the signing that needs
    // both; the chain stops at the first failure. The keys are left without a passphrase, so nginx
    // can start unattended.
    if (!run({openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
              dir_ + "/ca.key", "-out", ca_, "-days", "2", "-subj", "/CN=Vantiro test authority"})
        || !run({openssl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                 dir_ + "/server.key", "-out", dir_ + "/server.csr", "-subj", "/CN=127.0.0.1"})
        || !run({openssl, "x509", "-req", "-in", dir_ + "/server.csr", "-CA", ca_, "-CAkey", dir_ + "/ca.key",
                 "-CAcreateserial", "-out", dir_ + "/server.pem", "-days", "2", "-extfile", dir_ + "/ext.cnf"}))
        return;

    // The stalling server behind /stall/: plain HTTP on loopback, for nginx.
    ::pipe2(stopPipe_, O_CLOEXEC);
    stallListener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port is still zero here, so the system picks a free one and getsockname reads it back
    // for the nginx configuration.
    if (::bind(stallListener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(stallListener_, 16) != 0
        || ::getsockname(stallListener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        error_ = "cannot listen for the stalling server";
        return;
    }
    stallPort_ = ntohs(a.sin_port);
    // Started once the listener, the pipe and the web folder's path are set, as the thread uses
    // all three.
    stallAcceptor_ = std::thread([this] { stall(); });

    const std::string conf = dir_ + "/nginx.conf";
    // Without daemon and master process, nginx stays the one child whose id is kept, so waiting
    // and signalling reach it. Its temporary paths lie in the test folder. A max_ranges of 0 makes
    // it answer range requests with the whole file. Buffering is off so that the first half of a
    // stalled file passes on at once, and the read timeout of 600 seconds keeps nginx from ending
    // the silence before the client does.
    std::ofstream(conf) << "daemon off;\nmaster_process off;\npid " << dir_ << "/nginx.pid;\nerror_log " << dir_
                        << "/error.log;\nevents {}\nhttp {\n  access_log " << dir_ << "/access.log;\n"
                        << "  client_body_temp_path " << dir_ << "/tmp;\n  proxy_temp_path " << dir_ << "/tmp;\n"
                        << "  fastcgi_temp_path " << dir_ << "/tmp;\n  uwsgi_temp_path " << dir_ << "/tmp;\n"
                        << "  scgi_temp_path " << dir_ << "/tmp;\n  types { application/octet-stream gz; }\n"
                        << "  server {\n    listen 127.0.0.1:" << port_.port() << " ssl;\n    ssl_certificate " << dir_
                        << "/server.pem;\n    ssl_certificate_key " << dir_ << "/server.key;\n    root " << www_
                        << ";\n    location /norange/ { max_ranges 0; }\n"
                        << "    location /stall/ { proxy_pass http://127.0.0.1:" << stallPort_
                        << "; proxy_buffering off; proxy_read_timeout 600s; }\n  }\n}\n";
    pid_ = spawn({"/usr/sbin/nginx", "-p", dir_, "-e", dir_ + "/error.log", "-c", conf});
    if (pid_ < 0) {
        error_ = "cannot start nginx";
        return;
    }
    // Wait until the port takes connections, or nginx gives up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (port_.accepts()) {
            ready_ = true;
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The process has been reaped, so its id may be given to another; clearing it keeps
            // the destructor from signalling a stranger.
            pid_ = -1;
            error_ = "nginx ended at start; see " + dir_ + "/error.log";
            return;
        }
        ::poll(nullptr, 0, 20);
    }
    error_ = "nginx does not take connections";
}

// The order matters: the stop byte wakes the threads, the acceptor is joined before the list of
// stallers is walked because it is what adds to it, and the descriptors are closed after their
// last user has ended. The checks let it run after a constructor that returned early.
TestHttpsServer::~TestHttpsServer()
{
    if (stopPipe_[1] >= 0) {
        const char stop = 1;
        (void)::write(stopPipe_[1], &stop, 1);
    }
    if (stallAcceptor_.joinable())
        stallAcceptor_.join();
    for (std::thread& t : stallers_)
        t.join();
    for (int fd : {stallListener_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0)
            ::close(fd);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // The overload with an error code reports a failed removal without throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// Accepts connections until the stop byte arrives. Each gets a thread of its own, since an answer
// may be held open until the server ends.
void TestHttpsServer::stall()
{
    for (;;) {
        // The stop byte is polled for but not read, so it stays in the pipe and wakes each waiting
        // thread, not just the first.
        pollfd fds[] = {{stopPipe_[0], POLLIN, 0}, {stallListener_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || (fds[0].revents & POLLIN))
            return;
        const int connection = ::accept4(stallListener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            stallers_.emplace_back([this, connection] { answerSlowly(connection); });
    }
}

void TestHttpsServer::answerSlowly(int connection)
{
    std::string request;
    char buffer[4096];
    // The request head may come in several pieces; a blank line ends it.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(connection, buffer, sizeof buffer);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /stall/<path>?<query> HTTP/1.0"
    const std::size_t start = request.find(' ') + 1;
    std::string path = request.substr(start, request.find(' ', start) - start);
    // Drops the query and the six characters of "/stall": "/stall/p.tar.gz?x" becomes "/p.tar.gz",
    // a path under the web folder.
    path = path.substr(0, path.find('?')).substr(6);
    const auto holdOpen = [this] {
        pollfd stop {stopPipe_[0], POLLIN, 0};
        ::poll(&stop, 1, -1);
    };
    std::string body;
    // These paths get no answer at all, not even a status line, until the server stops.
    if (path.rfind("/kutaupdate/", 0) == 0) {
        holdOpen();
    } else {
        std::ifstream in(www_ + path, std::ios::binary);
        if (in) {
            body.assign(std::istreambuf_iterator<char>(in), {});
            // The length is checked first because size() - 7 is unsigned and would wrap round for
            // a shorter path.
            const bool package = path.size() > 7 && path.compare(path.size() - 7, 7, ".tar.gz") == 0;
            // Announces the full length even when half is sent, so the client knows that more is
            // due: a package of 400000 bytes stops after 200000 with the connection open. Other
            // files are sent whole.
            const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
            const std::string sent = head + (package ? body.substr(0, body.size() / 2) : body);
            (void)::write(connection, sent.data(), sent.size());
            if (package)
                holdOpen();
        } else {
            const std::string missing = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            (void)::write(connection, missing.data(), missing.size());
        }
    }
    ::close(connection);
}

// The path must begin with a slash, as it directly follows the port.
std::string TestHttpsServer::url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(port_.port()) + path;
}
