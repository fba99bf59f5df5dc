/*
 * Follows the PipeWire registry to name the programs linked to one node's output. onGlobal() files
 * links, nodes and clients in three maps as the server announces them, and report() joins the maps
 * from link to input node to client to program. Announcements may come in any order, so report()
 * runs after each addition and once more when watchNode() sets the node. Each link is reported at
 * most once while it lasts.
 */
#include "platform/pipewire/PipeWireConsumers.h"

#include <pipewire/pipewire.h>

#include <climits>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace {

// Ids arrive as decimal text. "57" gives 57, while a missing or empty value, "57x" or a number too
// large for an id gives SPA_ID_INVALID.
std::uint32_t idProperty(const spa_dict* props, const char* key)
{
    const char* text = props ? spa_dict_lookup(props, key) : nullptr;
    if (!text || !*text)
        return SPA_ID_INVALID;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return (*end == '\0' && value < SPA_ID_INVALID) ? std::uint32_t(value) : SPA_ID_INVALID;
}

} // namespace

PipeWireConsumers::PipeWireConsumers(pw_core* core, Joined joined)
    : joined_(std::move(joined))
{
    // Static because the registry keeps a pointer to this table for as long as the listener is
    // attached.
    static const pw_registry_events events = [] {
        pw_registry_events e {};
        e.version = PW_VERSION_REGISTRY_EVENTS;
        e.global = &PipeWireConsumers::onGlobal;
        e.global_remove = &PipeWireConsumers::onGlobalRemove;
        return e;
    }();
    registry_ = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
    if (!registry_)
        return;
    listener_ = new spa_hook {};
    pw_registry_add_listener(registry_, listener_, &events, this);
}

PipeWireConsumers::~PipeWireConsumers()
{
    if (listener_) {
        // Unhooked before the hook is freed and the proxy destroyed, so no event can reach this
        // object while it goes.
        spa_hook_remove(listener_);
        delete listener_;
    }
    if (registry_)
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
}

void PipeWireConsumers::watchNode(std::uint32_t nodeId)
{
    nodeId_ = nodeId;
    report();
}

std::string PipeWireConsumers::programOf(std::uint32_t pid)
{
    if (pid == 0 || pid == SPA_ID_INVALID)
        return {};
    char path[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink() adds no terminating zero, so the length it returns marks the end. It fails when
    // the process is gone or may not be inspected.
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0)
        return {};
    std::string_view target(path, std::size_t(n));
    // A program replaced on disk while running reads as "<path> (deleted)".
    constexpr std::string_view deleted = " (deleted)";
    if (target.ends_with(deleted))
        target.remove_suffix(deleted.size());
    const auto slash = target.rfind('/');
    return std::string(slash == std::string_view::npos ? target : target.substr(slash + 1));
}

void PipeWireConsumers::onGlobal(
    void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t, const spa_dict* props)
{
    auto* self = static_cast<PipeWireConsumers*>(data);
    const std::string_view kind = type ? type : "";
    if (kind == PW_TYPE_INTERFACE_Link) {
        const std::uint32_t output = idProperty(props, PW_KEY_LINK_OUTPUT_NODE);
        const std::uint32_t input = idProperty(props, PW_KEY_LINK_INPUT_NODE);
        if (output != SPA_ID_INVALID && input != SPA_ID_INVALID)
            self->links_[id] = Link {output, input};
    } else if (kind == PW_TYPE_INTERFACE_Node) {
        const std::uint32_t client = idProperty(props, PW_KEY_CLIENT_ID);
        if (client != SPA_ID_INVALID)
            self->nodeClients_[id] = client;
    } else if (kind == PW_TYPE_INTERFACE_Client) {
        std::string program = programOf(idProperty(props, PW_KEY_SEC_PID));
        if (program.empty() && props) {
            const char* name = spa_dict_lookup(props, PW_KEY_APP_NAME);
            program = name ? name : "";
        }
        // Stored even when empty, so that report() can settle the client's links instead of
        // leaving them open.
        self->clientPrograms_[id] = program;
    } else {
        return;
    }
    self->report();
}

void PipeWireConsumers::onGlobalRemove(void* data, std::uint32_t id)
{
    auto* self = static_cast<PipeWireConsumers*>(data);
    // The id comes without a type, but global ids are shared by all kinds of object, so erasing it
    // from each map hits at most the right one.
    self->links_.erase(id);
    self->nodeClients_.erase(id);
    self->clientPrograms_.erase(id);
}

void PipeWireConsumers::report()
{
    if (nodeId_ == SPA_ID_INVALID)
        return;
    for (auto& [id, link] : links_) {
        if (link.reported || link.output != nodeId_)
            continue;
        const auto client = nodeClients_.find(link.input);
        // The node or its client is not announced yet; the link stays unreported and is tried
        // again on the next call.
        if (client == nodeClients_.end())
            continue;
        const auto program = clientPrograms_.find(client->second);
        if (program == clientPrograms_.end())
            continue;
        // With node 40 watched, link 40 to 52, node 52 of client 33 and client 33 running
        // "viewer", joined_ gets "viewer". It is called during the walk over links_, so it must
        // not destroy this object.
        link.reported = true;
        if (!program->second.empty())
            joined_(program->second);
    }
}
