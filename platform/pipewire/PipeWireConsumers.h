#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

struct pw_core;
struct pw_registry;
struct spa_dict;
struct spa_hook;

// Finds the programs that read one node: the graph's links from the node
// lead to the consumers' nodes, each node to its client, and the client to
// its program file through the process id the server took from the socket
// (the client's own claims are only the fallback). Runs on the PipeWire
// loop's thread, like every call on it.
class PipeWireConsumers {
public:
    using Joined = std::function<void(const std::string& program)>;

    PipeWireConsumers(pw_core* core, Joined joined);
    ~PipeWireConsumers();
    PipeWireConsumers(const PipeWireConsumers&) = delete;
    PipeWireConsumers& operator=(const PipeWireConsumers&) = delete;

    // The node whose consumers are wanted; known once the node exists.
    void watchNode(std::uint32_t nodeId);

    // The program file name of a process, "" when it cannot be read.
    static std::string programOf(std::uint32_t pid);

private:
    struct Link {
        std::uint32_t output;
        std::uint32_t input;
        bool reported = false;
    };
    static void onGlobal(void* self, std::uint32_t id, std::uint32_t permissions, const char* type,
        std::uint32_t version, const spa_dict* props);
    static void onGlobalRemove(void* self, std::uint32_t id);
    void report();

    Joined joined_;
    pw_registry* registry_ = nullptr;
    spa_hook* listener_ = nullptr;
    std::uint32_t nodeId_ = 0xffffffffu;
    std::map<std::uint32_t, Link> links_;
    std::map<std::uint32_t, std::uint32_t> nodeClients_; // node → client
    std::map<std::uint32_t, std::string> clientPrograms_; // client → program
};
