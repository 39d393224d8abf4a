/*
 * Keeps one resumable TLS session per peer in a process-wide map behind one mutex. The map owns a
 * reference to each session: storing takes it, and replacing, evicting or forgetting releases it.
 * A look-up hands the caller a further reference to free.
 */
#include "platform/tls/session_cache.h"

#include <openssl/ssl.h>

#include <map>
#include <mutex>

namespace platform::tls {
namespace {

// Enough for every device of a large site; beyond it the first peers in name order give way.
constexpr size_t kMaxPeers = 1024;

struct Cache {
    std::mutex lock;
    std::map<std::string, CachedSession> peers;
};

Cache& TheCache() {
    static Cache* cache = new Cache;  // never destroyed: engines may end during exit
    return *cache;
}

}  // namespace

void StoreSession(const std::string& peer, SSL_SESSION* session, int trust, const std::string& digest) {
    // A session that cannot be resumed is ignored, and an entry already held for the peer stays.
    if (session == nullptr || SSL_SESSION_is_resumable(session) != 1) return;
    SSL_SESSION_up_ref(session);
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto found = cache.peers.find(peer);
    if (found != cache.peers.end()) {
        SSL_SESSION_free(found->second.session);
        cache.peers.erase(found);
    } else if (cache.peers.size() >= kMaxPeers) {
        // Reached just for a new peer: one already in the map takes over its own slot, even at the
        // limit.
        SSL_SESSION_free(cache.peers.begin()->second.session);
        cache.peers.erase(cache.peers.begin());
    }
    cache.peers.emplace(peer, CachedSession{session, trust, digest});
}

CachedSession FindSession(const std::string& peer) {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto found = cache.peers.find(peer);
    if (found == cache.peers.end()) return {};
    CachedSession copy = found->second;
    // Taken under the lock; otherwise another thread could free the session before the caller
    // holds its own reference.
    SSL_SESSION_up_ref(copy.session);
    return copy;
}

void ForgetSession(const std::string& peer) {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto found = cache.peers.find(peer);
    if (found == cache.peers.end()) return;
    SSL_SESSION_free(found->second.session);
    cache.peers.erase(found);
}

}  // namespace platform::tls
