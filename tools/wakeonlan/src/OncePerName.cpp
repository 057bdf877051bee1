#include <map>
#include <memory>
#include <utility>

#include "wol/Resolve.h"

namespace wol {

HostLookup OncePerName(HostLookup lookUp) {
    auto answers = std::make_shared<std::map<std::pair<std::string, bool>, HostAddresses>>();
    return [lookUp = std::move(lookUp), answers](const std::string& host, bool ipv6Only) {
        const auto key = std::make_pair(host, ipv6Only);
        if (const auto found = answers->find(key); found != answers->end()) {
            return found->second;
        }
        return answers->emplace(key, lookUp(host, ipv6Only)).first->second;
    };
}

}  // namespace wol
