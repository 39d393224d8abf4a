// The Live5_ exports: services behind opaque handles, session slots by index,
// and the adapters that turn two plain callbacks into a receiver.

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "common/text.h"
#include "streaming/kestrow/exports.h"
#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/live5.h"
#include "streaming/kestrow/server_family_messages.h"
#include "streaming/kestrow/session_ops.h"

namespace Live5 {
namespace {

// Raised by each adapter's constructor and lowered by its destructor. Adapters can't be copied, so
// the two stay in balance.
std::atomic<int> g_liveAdapters{0};

}  // namespace

// A receiver made of the two plain callbacks of a connect record.
class CCallbackItem final : public _IStreamReceiver5 {
public:
    // Either callback may be null; its events are then dropped. The user values are handed back
    // unchanged.
    CCallbackItem(Live5NotifyCallback notify, intptr_t notifyUser, Live5DataCallback data, intptr_t dataUser,
                  void* service)
        : notify_(notify), notifyUser_(notifyUser), data_(data), dataUser_(dataUser), service_(service) {
        g_liveAdapters.fetch_add(1);
    }
    ~CCallbackItem() { g_liveAdapters.fetch_sub(1); }
    CCallbackItem(const CCallbackItem&) = delete;
    CCallbackItem& operator=(const CCallbackItem&) = delete;

    void OnStreamNotify(Live5NotifyInfo* info) override {
        Live5NotifyCallback callback;
        intptr_t user;
        {
            // The callback and its user value are copied as a pair under the lock and called after
            // it is released, so a slow or re-entrant callback never holds it.
            std::lock_guard<std::mutex> guard(lock_);
            callback = notify_;
            user = notifyUser_;
        }
        if (callback == nullptr) return;
        // The application supplied plain functions, so it is shown no receiver object.
        info->receiver = nullptr;
        // An exception from the application's callback stops here and does not unwind into the
        // code that delivered the event.
        try {
            callback(info->stream, info, user);
        } catch (...) {
        }
    }

    void OnStreamData(Live5FrameInfo* info) override {
        Live5DataCallback callback;
        intptr_t user;
        {
            std::lock_guard<std::mutex> guard(lock_);
            callback = data_;
            user = dataUser_;
        }
        if (callback == nullptr) return;
        try {
            // Data callbacks get the service handle as first argument, where notifications get the
            // stream.
            callback(service_, info, user);
        } catch (...) {
        }
    }

private:
    std::mutex lock_;
    Live5NotifyCallback notify_;
    intptr_t notifyUser_;
    Live5DataCallback data_;
    intptr_t dataUser_;
    void* service_;
};

namespace {

// The adapters of one service, keyed by slot and stream id. The table holds one
// reference; every client made with an adapter and every queued notification
// for it hold another, so an adapter goes only when nothing can call it.
class CallbackHolder {
public:
    using Key = std::pair<int, std::string>;

    // Only a weak entry is recorded here, so the caller must keep the returned pointer or Put it,
    // or the adapter dies at once. Entries of adapters already gone are swept on each call, which
    // keeps live_ from growing without end.
    std::shared_ptr<CCallbackItem> Make(Live5NotifyCallback notify, intptr_t notifyUser,
                                        Live5DataCallback data, intptr_t dataUser, void* service) {
        auto item = std::make_shared<CCallbackItem>(notify, notifyUser, data, dataUser, service);
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = live_.begin(); it != live_.end();)
            it = it->second.expired() ? live_.erase(it) : std::next(it);
        live_[item.get()] = item;
        return item;
    }
    void Put(const Key& key, std::shared_ptr<CCallbackItem> item) {
        // Declared before the guard, so it is destroyed after the unlock and a replaced adapter's
        // destructor runs outside the lock. The other removers use the same order.
        std::shared_ptr<CCallbackItem> old;
        std::lock_guard<std::mutex> guard(lock_);
        old = std::exchange(table_[key], std::move(item));
    }
    void Remove(const Key& key) {
        std::shared_ptr<CCallbackItem> old;
        std::lock_guard<std::mutex> guard(lock_);
        auto it = table_.find(key);
        if (it == table_.end()) return;
        old = std::move(it->second);
        table_.erase(it);
    }
    // Drops the adapters of all stream ids under this index, including the empty id that
    // Live5_ConnectEx uses. Adapters still referenced elsewhere live on until those references go.
    void RemoveSlot(int index) {
        std::vector<std::shared_ptr<CCallbackItem>> old;
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = table_.begin(); it != table_.end();) {
            if (it->first.first == index) {
                old.push_back(std::move(it->second));
                it = table_.erase(it);
            } else {
                ++it;
            }
        }
    }
    void Clear() {
        std::map<Key, std::shared_ptr<CCallbackItem>> old;
        std::lock_guard<std::mutex> guard(lock_);
        old.swap(table_);
        // From here Keep finds nothing, even for an adapter that something else still holds.
        live_.clear();
    }
    // Turns a raw receiver pointer into a reference that keeps the adapter alive. The pointer is
    // only compared, never followed, so a stale one does no harm. The result is null for a
    // receiver the application passed in itself, or for an adapter already being destroyed.
    std::shared_ptr<void> Keep(const _IStreamReceiver5* receiver) {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = live_.find(receiver);
        return it == live_.end() ? nullptr : it->second.lock();
    }

private:
    std::mutex lock_;
    std::map<Key, std::shared_ptr<CCallbackItem>> table_;
    // Weak, so that being findable by address does not prolong an adapter's life; table_ is what
    // owns.
    std::map<const _IStreamReceiver5*, std::weak_ptr<CCallbackItem>> live_;
};

// Process-wide: the holder of every service, and the maker new services get.
// Whatever is left when the library is unloaded goes with this object.
struct Registry {
    // Guards both holders and maker.
    std::mutex lock;
    std::map<void*, std::shared_ptr<CallbackHolder>> holders;
    CIOService::ClientMaker maker;
};

Registry& Globals() {
    static Registry registry;
    return registry;
}

// Returns a shared reference, so a holder in use stays valid even if Live5_Destroy removes it from
// the map meanwhile.
std::shared_ptr<CallbackHolder> HolderOf(void* handle) {
    Registry& r = Globals();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.holders.find(handle);
    return it == r.holders.end() ? nullptr : it->second;
}

// The handle is the service's own address and is not checked against the registry, so it must come
// from Live5_Initialize and not have been destroyed.
CIOService* ServiceOf(void* handle) {
    return static_cast<CIOService*>(handle);
}

// Runs f on the slot's client under the slot's lock; noSlot for an index
// outside the table.
template <class R, class F>
R WithSlot(void* handle, int index, R noSlot, F f) {
    CIOClient* slot = ServiceOf(handle)->Slot(index);
    if (slot == nullptr) return noSlot;
    // Held for the whole of f, so the client can't be swapped by other code that takes this lock.
    // Being recursive, it lets the same thread enter another export for this slot from inside f.
    std::lock_guard<std::recursive_mutex> guard(slot->lock);
    return f(*slot);
}

// Null unless the slot has a connected client of this kind that also implements T. The pointer is
// borrowed from the slot, so use it only while the slot's lock is held.
template <class T>
T* ConnectedAs(CIOClient& slot, int kind) {
    if (!slot.client || !slot.connected.load() || slot.client->Kind() != kind) return nullptr;
    return dynamic_cast<T*>(slot.client.get());
}

// The request's stream id, narrowed.
std::string NarrowStreamIdOf(const char* requestXml) {
    return common::WideToAnsi(common::Utf8ToWide(Brevant::StreamIdOf(requestXml).c_str()));
}

}  // namespace

// Affects services initialized later; existing ones keep the maker they were given.
void SetServiceClientMaker(CIOService::ClientMaker maker) {
    Registry& r = Globals();
    std::lock_guard<std::mutex> guard(r.lock);
    r.maker = std::move(maker);
}

int LiveCallbackAdapters() {
    return g_liveAdapters.load();
}

}  // namespace Live5

using namespace Live5;

LIVE5_API void* Live5_Initialize(int maxSessions, int workerThreads) {
    auto holder = std::make_shared<CallbackHolder>();
    auto service = std::make_unique<CIOService>();
    CIOService::ClientMaker maker;
    {
        Registry& r = Globals();
        std::lock_guard<std::mutex> guard(r.lock);
        // Copied under the lock and used after it, so the registry is not locked while the service
        // is set up.
        maker = r.maker;
    }
    if (maker) service->SetClientMaker(std::move(maker));
    // The closure shares ownership of the holder, so the service can look up adapters for as long
    // as it has the keeper. Set before Start, so it is in place when sessions begin.
    service->SetReceiverKeeper(
        [holder](const _IStreamReceiver5* receiver) { return holder->Keep(receiver); });
    // On failure the unique_ptr destroys the service, and nothing has been registered yet that
    // would need undoing.
    if (service->Start(maxSessions, workerThreads) != 1) return nullptr;
    void* handle = service.release();
    Registry& r = Globals();
    std::lock_guard<std::mutex> guard(r.lock);
    r.holders[handle] = std::move(holder);
    return handle;
}

LIVE5_API void Live5_Destroy(void* handle) {
    if (handle == nullptr) return;
    std::shared_ptr<CallbackHolder> holder;
    {
        Registry& r = Globals();
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.holders.find(handle);
        if (it != r.holders.end()) {
            // Taken out of the registry first, so a later Live5_ConnectStream2 on this handle
            // finds no holder and returns 0. The local reference keeps the adapters alive while
            // the service shuts down.
            holder = std::move(it->second);
            r.holders.erase(it);
        }
    }
    // Stopped first: no session can deliver to an adapter once they go.
    delete ServiceOf(handle);
    if (holder) holder->Clear();
}

LIVE5_API int Live5_ConnectEx(void* handle, const Live5ConnectInfo* info) {
    if (handle == nullptr || info == nullptr) return 0;
    CIOService* service = ServiceOf(handle);
    // The receiver field may be replaced below, and the caller's record is const.
    Live5ConnectInfo copy = *info;
    // Any earlier session in the slot ends before its adapters are dropped.
    service->Disconnect(copy.sessionIndex);
    std::shared_ptr<CallbackHolder> holder = HolderOf(handle);
    if (holder) holder->RemoveSlot(copy.sessionIndex);
    std::shared_ptr<CCallbackItem> adapter;
    // A receiver object takes precedence; the callbacks are used only without one, and an adapter
    // is made only if at least one of them is set.
    if (holder && copy.receiver == nullptr &&
        (copy.notifyCallback != nullptr || copy.dataCallback != nullptr)) {
        adapter =
            holder->Make(copy.notifyCallback, copy.notifyUser, copy.dataCallback, copy.dataUser, handle);
        copy.receiver = adapter.get();
    }
    int result = service->OpenSession(copy);
    // Stored under the empty stream id, which stands for the slot's own session. Until then the
    // local pointer keeps the adapter alive through OpenSession; if that fails, the local
    // reference is simply released.
    if (adapter && result == 1) holder->Put({copy.sessionIndex, std::string()}, std::move(adapter));
    return result;
}

LIVE5_API void Live5_Disconnect(void* handle, int index) {
    if (handle == nullptr) return;
    // Same order as in Live5_ConnectEx: the session ends first, then its adapters are released.
    ServiceOf(handle)->Disconnect(index);
    if (auto holder = HolderOf(handle)) holder->RemoveSlot(index);
}

LIVE5_API int Live5_IsConnected(void* handle, int index) {
    if (handle == nullptr) return 0;
    // An unknown index, an empty slot and a client not yet connected all give 0.
    return WithSlot(handle, index, 0,
                    [](CIOClient& slot) { return slot.client && slot.connected.load() ? 1 : 0; });
}

LIVE5_API int Live5_SendParameter(void* handle, int index, int kind, const char* body, int bodyLength) {
    if (handle == nullptr) return -1;
    return WithSlot(handle, index, -1, [&](CIOClient& slot) {
        // -1 covers a bad index, a client that is not a connected RTSP one, and a null body; any
        // other result is the client's own.
        auto* rtsp = ConnectedAs<IRtspOperations>(slot, kKindRtsp);
        return rtsp != nullptr && body != nullptr ? rtsp->SendParameterRequest(body, kind, bodyLength) : -1;
    });
}

LIVE5_API void Live5_GetVideoPerSecond(void* handle, int index, int* frames, int* bytes) {
    if (handle == nullptr) return;
    // The outputs are left untouched if there is no client, so callers should set them beforehand.
    // Either pointer may be null. The returned 0 only satisfies WithSlot.
    WithSlot(handle, index, 0, [&](CIOClient& slot) {
        if (!slot.client) return 0;
        if (frames != nullptr) *frames = slot.client->videoFrames.load();
        if (bytes != nullptr) *bytes = slot.client->videoBytes.load();
        return 0;
    });
}

LIVE5_API void Live5_GetAudioPerSecond(void* handle, int index, int* frames, int* bytes) {
    if (handle == nullptr) return;
    WithSlot(handle, index, 0, [&](CIOClient& slot) {
        if (!slot.client) return 0;
        if (frames != nullptr) *frames = slot.client->audioFrames.load();
        if (bytes != nullptr) *bytes = slot.client->audioBytes.load();
        return 0;
    });
}

LIVE5_API int Live5_SendRawData(void* handle, int index, const void* data, int length) {
    if (handle == nullptr) return 0;
    return WithSlot(handle, index, 0, [&](CIOClient& slot) {
        // An empty slot gives -1, while a bad index, invalid arguments or a failed send give 0.
        // Success is 1, since SendRaw itself reports success as 0.
        if (!slot.client) return -1;
        if (length < 0 || (data == nullptr && length > 0)) return 0;
        return slot.client->SendRaw(data, static_cast<uint32_t>(length)) == 0 ? 1 : 0;
    });
}

LIVE5_API int Live5_InitSendAudio(void* handle, int index) {
    if (handle == nullptr) return 0;
    return WithSlot(handle, index, 0, [](CIOClient& slot) {
        auto* rtsp = ConnectedAs<IRtspOperations>(slot, kKindRtsp);
        return rtsp != nullptr ? rtsp->InitSendAudio() : 0;
    });
}

LIVE5_API int Live5_SendAudio(void* handle, int index, const void* data, int length) {
    if (handle == nullptr) return -1;
    return WithSlot(handle, index, -1, [&](CIOClient& slot) {
        auto* rtsp = ConnectedAs<IRtspOperations>(slot, kKindRtsp);
        // Null data is accepted only with a length of 0.
        if (rtsp == nullptr || length < 0 || (data == nullptr && length > 0)) return -1;
        return rtsp->SendAudio(data, length);
    });
}

LIVE5_API int Live5_SendXML(void* handle, int index, const char* text) {
    if (handle == nullptr) return -1;
    return WithSlot(handle, index, -1, [&](CIOClient& slot) {
        if (!slot.client || text == nullptr) return -1;
        // The terminating zero goes too.
        auto length = static_cast<uint32_t>(std::strlen(text) + 1);
        // Success is 0 here, unlike in Live5_SendRawData. The text ab is sent as 3 bytes.
        return slot.client->SendRequest(text, length) == 0 ? 0 : -1;
    });
}

LIVE5_API intptr_t Live5_ConnectStream(void* handle, int index, const char* request,
                                       _IStreamReceiver5* receiver) {
    if (handle == nullptr) return 0;
    return WithSlot(handle, index, intptr_t{0}, [&](CIOClient& slot) -> intptr_t {
        // Server clients are recognized by their interface, not by kind, and the connected flag is
        // not tested here.
        auto* server = slot.client ? dynamic_cast<IServerOperations*>(slot.client.get()) : nullptr;
        return server != nullptr ? server->ConnectStream(request, receiver) : 0;
    });
}

LIVE5_API intptr_t Live5_ConnectStream2(void* handle, int index, const char* requestXml,
                                        Live5NotifyCallback notifyCallback, intptr_t notifyUser,
                                        Live5DataCallback dataCallback, intptr_t dataUser) {
    if (handle == nullptr) return 0;
    std::shared_ptr<CallbackHolder> holder = HolderOf(handle);
    if (!holder) return 0;
    const std::string streamId = NarrowStreamIdOf(requestXml);
    // The same slot and stream id always give the same key, so reopening a stream replaces its
    // earlier adapter.
    const CallbackHolder::Key key{index, streamId};
    holder->Remove(key);
    // One adapter per stream, so that another stream's callbacks never replace these.
    auto adapter = holder->Make(notifyCallback, notifyUser, dataCallback, dataUser, handle);
    // Stored before connecting, so the table already owns the adapter when the first event
    // arrives; a failed connect takes it out again.
    holder->Put(key, adapter);
    intptr_t stream = Live5_ConnectStream(handle, index, requestXml, adapter.get());
    if (stream == 0) holder->Remove(key);
    return stream;
}

LIVE5_API void Live5_DisconnectStream(void* handle, int index, intptr_t stream) {
    if (handle == nullptr) return;
    WithSlot(handle, index, 0, [&](CIOClient& slot) {
        auto* server = slot.client ? dynamic_cast<IServerOperations*>(slot.client.get()) : nullptr;
        // The adapter stays in the table after this. It goes when the same stream id is opened
        // again, the slot is reconnected or disconnected, or the service is destroyed.
        if (server != nullptr) server->DisconnectStream(stream);
        return 0;
    });
}

LIVE5_API int Live5_SendDataStream(void* handle, int index, int type, intptr_t stream, const void* data,
                                   int length) {
    if (handle == nullptr) return 0;
    return WithSlot(handle, index, 0, [&](CIOClient& slot) {
        auto* server = slot.client ? dynamic_cast<IServerOperations*>(slot.client.get()) : nullptr;
        // The arguments go to the client unchecked; 0 also stands for a bad index or a client
        // without server operations.
        return server != nullptr ? server->SendDataStream(type, stream, data, length) : 0;
    });
}

LIVE5_API int Live5_GetVersion(void* handle, int index, Live5VersionInfo* version) {
    if (handle == nullptr || version == nullptr) return 0;
    return WithSlot(handle, index, 0, [&](CIOClient& slot) {
        auto* server = slot.client ? dynamic_cast<IServerOperations*>(slot.client.get()) : nullptr;
        // version is passed by reference, which is why null was rejected above.
        return server != nullptr && server->GetVersion(*version) ? 1 : 0;
    });
}

LIVE5_API int Live5_ONVIF_Command(void* handle, int index, const Live5ReplayRequest* request) {
    if (handle == nullptr) return -1;
    return WithSlot(handle, index, -1, [&](CIOClient& slot) {
        auto* rtsp = ConnectedAs<IRtspOperations>(slot, kKindRtsp);
        // Replay needs a connected RTSP client; otherwise, or with a null request, the result is
        // -1.
        return rtsp != nullptr && request != nullptr ? rtsp->ReplayCommand(*request) : -1;
    });
}
