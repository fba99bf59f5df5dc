/*
 * Walks the kernel's interface list, keeps the six-byte link-layer addresses that are not all
 * zero, and answers with the one whose interface name sorts first.
 */
#include "platform/basekit/MacAddress.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <cstdio>
#include <map>

namespace ov::common::tools {

std::string get_mac_address()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    // Sorted by interface name so the answer is stable between runs.
    std::map<std::string, std::string> found;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET || (it->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        // Link layers with addresses of another length are passed over, since the answer has
        // exactly twelve digits.
        if (ll->sll_halen != 6)
            continue;
        bool allZero = true;
        for (int i = 0; i < 6; ++i)
            allZero = allZero && ll->sll_addr[i] == 0;
        if (allZero)
            continue;
        // Twelve digits and the terminating zero.
        char text[13];
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", ll->sll_addr[0], ll->sll_addr[1],
                      ll->sll_addr[2], ll->sll_addr[3], ll->sll_addr[4], ll->sll_addr[5]);
        // The map stores copies of the name and the text, so nothing found points into the list
        // freed below.
        found.emplace(it->ifa_name, text);
    }
    freeifaddrs(list);
    return found.empty() ? std::string() : found.begin()->second;
}

} // namespace ov::common::tools
