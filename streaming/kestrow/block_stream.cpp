/*
 * Turns a connected byte stream into fixed-size records for a receiver. After the proxy step
 * OnConnected posts a notice and asks for the first receive; OnReceive then gathers the bytes in
 * receiveBuffer_ and passes on each full block. Notices and errors reach the receiver through the
 * service's PostNotify.
 */
#include "streaming/kestrow/block_stream.h"

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/record_delivery.h"

namespace Live5::Duskwell {

std::shared_ptr<CClient> CDuskwellStream::Make(CIOService& service, const Live5ConnectInfo& info) {
    if (info.protocol != 107) return nullptr;
    return std::make_shared<CDuskwellStream>(info.sessionIndex, &service, info.receiver);
}

CDuskwellStream::CDuskwellStream(int sessionIndex, CIOService* service, _IStreamReceiver5* receiver)
    : CClient(sessionIndex, service, nullptr, receiver) {}

CDuskwellStream::~CDuskwellStream() = default;

int CDuskwellStream::Notify(int kind, int value) {
    if (kind != 0) Service()->PostNotify(SessionIndex(), Receiver(), value, kind, nullptr);
    return 0;
}

int CDuskwellStream::OnError(int error) {
    Notify(0, 0);
    Service()->PostNotify(SessionIndex(), Receiver(), error, 2, nullptr);
    return 0;
}

int CDuskwellStream::OnConnected() {
    if (ProxyConnect() != 0) {
        Close();
        return -1;
    }
    EnableOverlappedSend();
    Service()->PostNotify(SessionIndex(), Receiver(), 0, 1, nullptr);
    return PostReceive();
}

int CDuskwellStream::OnReceive(const uint8_t* data, uint32_t length, int) {
    TouchReceiveTime();
    // Reads need not match blocks: of 2,500 bytes, two blocks (1,992 bytes) go out and 508 wait
    // here for the next call.
    if (!receiveBuffer_.Append(data, length)) return -1;
    _IStreamReceiver5* receiver = Receiver();
    while (receiveBuffer_.GetLength() >= kBlockBytes) {
        if (receiver != nullptr)
            DeliverRecord(receiver, frame_, SessionIndex(), kBlockRecordKind, receiveBuffer_.GetReadPtr(),
                          kBlockBytes);
        receiveBuffer_.ConsumeFront(kBlockBytes);
    }
    return 0;
}

}  // namespace Live5::Duskwell
