/*
 * Turns requests into RTSP text, passes them to a virtual send hook and reads the answers back
 * into session state. A Send method refreshes the authorization line, formats m_sendBuffer and
 * calls Submit, which either sends at once or goes through Transact and ReceiveReply to
 * ParseReply. What ParseReply stores (session line, realm, nonce, base URL, ports) feeds later
 * requests, so PLAY can name a session only after a reply has supplied one. m_requestSent is set
 * while Transact runs, and the Send methods refuse to start another request until it is cleared.
 */
#include "streaming/kestrow/rtsp_messages.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "common/text_scanner.h"
#include "streaming/kestrow/digest.h"
#include "streaming/kestrow/text_search.h"

namespace Live5::RTSP {
namespace {

// The first run of digits at or after from (0 when none); saturates.
int32_t FirstNumber(const std::string& text, size_t from) {
    size_t at = text.find_first_of("0123456789", from);
    if (at == std::string::npos) return 0;
    int64_t value = 0;
    // Digits are added only while the value is below INT32_MAX, so the 64-bit sum cannot overflow.
    // For 99999999999 it stops at 9999999999, and the return clamps that to INT32_MAX.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        if (value < INT32_MAX) value = value * 10 + (text[at] - '0');
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

std::string After(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(n) : std::string();
}

// A text that would break the request line or a quoted header value.
bool Unsafe(const std::string& text, bool quoted) {
    return text.find_first_of(quoted ? "\r\n\"" : "\r\n ") != std::string::npos;
}

// The text after name (exact case) skipping one character (the opening
// quote), up to a double quote or the end of the line.
std::string ChallengeValue(const std::string& line, const char* name) {
    int at =
        SearchText(line.c_str(), static_cast<int>(line.size()), name, static_cast<int>(std::strlen(name)));
    if (at < 0) return {};
    // Steps over the name and the opening quote: in realm="cam" the name takes 6 characters, so
    // the value starts 7 after the match and ends before the next quote. A name at the very end of
    // the line gives an empty value.
    size_t from = static_cast<size_t>(at) + std::strlen(name) + 1;
    if (from >= line.size()) return {};
    size_t end = line.find_first_of("\"\r\n", from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Keeps empty parts and does not trim: "a;;b" gives "a", "" and "b", and an empty text gives one
// empty part, so the result has at least one element.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

void ParseTransport(SdpMedia& media, const std::string& value) {
    for (const std::string& parameter : Split(value, ';')) {
        if (BeginsNoCase(parameter, "client_port")) {
            size_t at = parameter.find('=');
            if (at != std::string::npos) media.port = FirstNumber(parameter, at + 1);
        } else if (BeginsNoCase(parameter, "server_port")) {
            // 11 is the length of "server_port", so the search begins at the equals sign.
            // InitSendAudio later aims the audio back channel at this port.
            media.serverPort = static_cast<uint16_t>(FirstNumber(parameter, 11));
        } else if (BeginsNoCase(parameter, "ssrc")) {
            size_t at = parameter.find('=');
            // Read as hexadecimal: ssrc=1A2B becomes 6699. ParseReply zeroes the field beforehand,
            // so an answer without ssrc leaves 0, not an old value.
            if (at != std::string::npos)
                media.ssrc = static_cast<uint32_t>(std::strtoull(parameter.c_str() + at + 1, nullptr, 16));
        } else if (BeginsNoCase(parameter, "port")) {
            size_t at = parameter.find('=');
            if (at != std::string::npos) {
                media.port = FirstNumber(parameter, at + 1);
                media.serverPort = static_cast<uint16_t>(media.port);
            }
        } else if (BeginsNoCase(parameter, "interleaved")) {
            int first = 0, second = 0;
            if (std::sscanf(parameter.c_str(), "interleaved=%d-%d", &first, &second) == 2) {
                media.interleaved[0] = first;
                media.interleaved[1] = second;
            }
        }
    }
}

// Finds the media whose control URL equals the entry's url exactly and stores the sequence number
// given for it. For "url=track1;seq=4711;rtptime=0" the url is "track1" and the sequence 4711;
// entries that do not begin with url= are skipped.
void ParseRtpInfo(SdpSession& sdp, const std::string& value) {
    for (const std::string& entry : Split(value, ',')) {
        size_t start = entry.find_first_not_of(' ');
        if (start == std::string::npos || entry.compare(start, 4, "url=") != 0) continue;
        size_t end = entry.find(';', start);
        std::string url =
            entry.substr(start + 4, end == std::string::npos ? std::string::npos : end - start - 4);
        for (const auto& media : sdp.media) {
            if (media->controlUrl != url) continue;
            size_t seq = entry.find("seq=");
            if (seq != std::string::npos) {
                media->rtpInfoSequence = static_cast<uint16_t>(FirstNumber(entry, seq + 4));
            }
            break;
        }
    }
}

}  // namespace

// Walks the block line by line within length, since the bytes come straight from the stream buffer
// and need not end in a terminator. The first line that starts with the name, in upper or lower
// case, decides the result.
int64_t HeadContentLength(const uint8_t* head, size_t length) {
    static constexpr char kName[] = "Content-length";
    static constexpr size_t kNameLength = sizeof kName - 1;
    size_t at = 0;
    while (at < length) {
        size_t end = at;
        while (end < length && head[end] != '\r' && head[end] != '\n')
            ++end;
        if (end - at >= kNameLength &&
            strncasecmp(reinterpret_cast<const char*>(head + at), kName, kNameLength) == 0) {
            int64_t value = 0;
            size_t i = at + kNameLength;
            while (i < end && (head[i] < '0' || head[i] > '9'))
                ++i;
            // Digits stop counting once the value has reached 2^40, so the multiplication cannot
            // overflow 64 bits however long the number is.
            for (; i < end && head[i] >= '0' && head[i] <= '9'; ++i)
                if (value < (int64_t{1} << 40)) value = value * 10 + (head[i] - '0');
            return value;
        }
        at = end;
        while (at < length && (head[at] == '\r' || head[at] == '\n'))
            ++at;
    }
    return 0;
}

CRTSPMessageLayer::CRTSPMessageLayer() = default;
CRTSPMessageLayer::~CRTSPMessageLayer() = default;

void CRTSPMessageLayer::SetAuthorization(const char* user, const char* password) {
    user_ = user ? user : "";
    password_ = password ? password : "";
    m_authorizationLine.clear();
    // Nothing to prove without credentials: no line rather than an empty one.
    if (user_.empty() && password_.empty()) return;
    std::string pair = user_ + ":" + password_;
    common::FormatStdString(m_authorizationLine, "Authorization: Basic %s\r\n",
                            EncodeBase64(pair.size(), pair.data()).c_str());
}

// Rebuilds the authorization line for one method, because the method is hashed into the response
// and a line made for DESCRIBE would not fit SETUP. Without a Digest challenge it returns at once
// and leaves the Basic line in place.
void CRTSPMessageLayer::BuildDigestAuthorization(const char* method) {
    if (m_authScheme != "Digest") return;
    // Cleared before the checks, so that a refused value cannot leave the line of an earlier
    // method behind.
    m_authorizationLine.clear();
    // A value that cannot be quoted leaves the request without authorization.
    if (Unsafe(user_, true) || Unsafe(m_realm, true) || Unsafe(m_nonce, true) || Unsafe(m_url, true)) return;
    char ha1[33];
    char response[33];
    DigestHa1(user_.c_str(), m_realm.c_str(), password_.c_str(), ha1);
    DigestResponse(ha1, m_nonce.c_str(), method, m_url.c_str(), response);
    common::FormatStdString(m_authorizationLine,
                            "Authorization: Digest username=\"%s\", realm=\"%s\", algorithm=\"%s\", "
                            "nonce=\"%s\", uri=\"%s\", response=\"%s\"\r\n",
                            user_.c_str(), m_realm.c_str(), "MD5", m_nonce.c_str(), m_url.c_str(), response);
}

bool CRTSPMessageLayer::FitsSendBuffer() {
    return m_sendBuffer.size() < kBufferSize;
}

// Checks the size before anything is sent, so an oversized request uses up no CSeq. With direct
// set, the send hook's result is returned as it is and m_requestSent stays untouched.
int CRTSPMessageLayer::Submit(SdpMedia* media, bool direct) {
    if (!FitsSendBuffer()) return kRefused;
    if (!direct) return Transact(media);
    int result = SendRequestText(m_sendBuffer.data(), static_cast<uint32_t>(m_sendBuffer.size()));
    ++m_cseq;
    return result;
}

// Sends m_sendBuffer and waits for the answer, unless the session sends overlapped; kAccepted then
// means only that the text was handed over, not that the device agreed. m_requestSent and
// m_awaitingReply are back at 0 on return, whichever way it ends.
int CRTSPMessageLayer::Transact(SdpMedia* media) {
    if (!m_awaitingReply) {
        m_requestSent = 1;
        int sent = SendRequestText(m_sendBuffer.data(), static_cast<uint32_t>(m_sendBuffer.size()));
        ++m_cseq;
        if (sent != 0) {
            m_requestSent = 0;
            return kRefused;
        }
        if (SendsOverlapped()) {
            // The reply comes through the stream data path.
            m_awaitingReply = 0;
            m_requestSent = 0;
            return kAccepted;
        }
        m_awaitingReply = 1;
    }
    m_replyComplete = 0;
    int result = ReceiveReply(media);
    m_replyComplete = 0;
    m_awaitingReply = 0;
    m_requestSent = 0;
    return result;
}

// Collects bytes until ParseReply has a whole message, parsing from the start of the buffer after
// each read. With 300 bytes of a 500-byte reply it gets kIncomplete and reads on at offset 300. A
// closed connection or a read error ends in kRefused.
int CRTSPMessageLayer::ReceiveReply(SdpMedia* media) {
    size_t held = 0;
    m_replyBuffer[0] = '\0';
    for (;;) {
        if (held >= kBufferSize - 1) return kRefused;  // no reply fits
        int n = ReceiveControl(m_replyBuffer.data() + held, static_cast<uint32_t>(kBufferSize - 1 - held));
        if (n <= 0) return kRefused;
        held += static_cast<size_t>(n);
        m_replyBuffer[held] = '\0';
        int result = ParseReply(media, nullptr, m_replyBuffer.data(), static_cast<int>(held), nullptr);
        if (result != kIncomplete) return result;
    }
}

// Sends OPTIONS or DESCRIBE and repeats it once after a Digest challenge. ParseReply has then
// stored realm and nonce, and the second pass builds its authorization from them under a new CSeq,
// for example 3 after 2. With overlapped sends no challenge comes back through Submit, so there is
// no second pass.
int CRTSPMessageLayer::SendWithRetry(const char* method) {
    for (int attempt = 0;; ++attempt) {
        if (m_requestSent) return kRefused;
        BuildDigestAuthorization(method);
        const bool options = std::strcmp(method, "OPTIONS") == 0;
        if (Unsafe(m_url, false)) return kRefused;
        if (options) {
            // The optional header pieces bring their own line ends or are empty, so an absent one
            // leaves no blank line that would end the header early.
            common::FormatStdString(
                m_sendBuffer, "OPTIONS %s RTSP/1.0\r\nCSeq: %u\r\n%s%sUser-agent: %s\r\n\r\n", m_url.c_str(),
                m_cseq, m_sessionLine.c_str(), m_authorizationLine.c_str(), m_rtspUserAgent.c_str());
        } else {
            common::FormatStdString(m_sendBuffer,
                                    "DESCRIBE %s RTSP/1.0\r\nCSeq: %u\r\nAccept: application/sdp\r\n%s"
                                    "User-agent: %s\r\n\r\n",
                                    m_url.c_str(), m_cseq, m_authorizationLine.c_str(),
                                    m_rtspUserAgent.c_str());
        }
        int result = Submit(nullptr, false);
        // One more try, and only when the device asked for Digest.
        if (result != kChallenge || m_authScheme != "Digest" || attempt > 0) return result;
    }
}

int CRTSPMessageLayer::SendOptions() {
    m_body.ConsumeFront(ByteBuffer::kAll);
    return SendWithRetry("OPTIONS");
}

int CRTSPMessageLayer::SendDescribe() {
    // Drops the body of an earlier reply. ParseReply stores a body only when one arrives, so the
    // old one could otherwise pass for the new description.
    m_body.ConsumeFront(ByteBuffer::kAll);
    return SendWithRetry("DESCRIBE");
}

// Asks for the transport of one media and lets the reply fill in that same media. The port matters
// only without interleaving: 5000 announces client_port=5000-5001. Interleaved transport names
// channelBase and the channel after it instead.
int CRTSPMessageLayer::SendSetup(SdpMedia& media, int port) {
    if (m_requestSent) return kRefused;
    BuildDigestAuthorization("SETUP");
    BuildReplayHeaders();
    if (Unsafe(media.controlUrl, false)) return kRefused;
    std::string head;
    common::FormatStdString(head, "SETUP %s RTSP/1.0\r\nCSeq: %u\r\n%sTransport: RTP/AVP/%s;%s;",
                            media.controlUrl.c_str(), m_cseq, m_sessionLine.c_str(),
                            m_interleaved ? "TCP" : "UDP", media.multicast ? "multicast" : "unicast");
    std::string tail;
    if (m_interleaved) {
        common::FormatStdString(tail, "interleaved=%d-%d\r\n%sUser-Agent: %s\r\n%s\r\n", media.channelBase,
                                media.channelBase + 1, m_authorizationLine.c_str(), m_rtspUserAgent.c_str(),
                                m_replayHeaders.c_str());
    } else {
        common::FormatStdString(tail, "client_port=%u-%u\r\n%sUser-Agent: %s\r\n%s\r\n",
                                static_cast<unsigned>(port), static_cast<unsigned>(port + 1),
                                m_authorizationLine.c_str(), m_rtspUserAgent.c_str(),
                                m_replayHeaders.c_str());
    }
    m_sendBuffer = head + tail;
    return Submit(&media, false);
}

int CRTSPMessageLayer::SendPlay() {
    if (m_requestSent) return kRefused;
    BuildDigestAuthorization("PLAY");
    BuildReplayHeaders();
    const std::string& uri = m_sdp.baseUrl.empty() ? m_url : m_sdp.baseUrl;
    if (Unsafe(uri, false)) return kRefused;
    common::FormatStdString(
        m_sendBuffer, "PLAY %s RTSP/1.0\r\nCSeq: %u\r\n%sUser-agent: %s\r\n%sRange: npt=0.000-\r\n%s\r\n",
        uri.c_str(), m_cseq, m_sessionLine.c_str(), m_rtspUserAgent.c_str(), m_authorizationLine.c_str(),
        m_replayHeaders.c_str());
    // On an interleaved connection media packets can arrive ahead of the reply, so the reply is
    // left to the stream data path instead of being read here.
    return Submit(nullptr, m_interleaved != 0);
}

int CRTSPMessageLayer::SendPause() {
    if (m_requestSent) return kRefused;
    BuildDigestAuthorization("PAUSE");
    BuildReplayHeaders();
    if (Unsafe(m_url, false)) return kRefused;
    common::FormatStdString(
        m_sendBuffer,
        "PAUSE %s RTSP/1.0\r\nCSeq: %u\r\n%sUser-agent: %s\r\n%sConnection: Keep-Alive\r\n%s\r\n",
        m_url.c_str(), m_cseq, m_sessionLine.c_str(), m_rtspUserAgent.c_str(), m_authorizationLine.c_str(),
        m_replayHeaders.c_str());
    return Submit(nullptr, m_interleaved != 0);
}

int CRTSPMessageLayer::SendTeardown() {
    if (m_requestSent) return kRefused;
    BuildDigestAuthorization("TEARDOWN");
    BuildReplayHeaders();
    if (Unsafe(m_url, false)) return kRefused;
    common::FormatStdString(m_sendBuffer, "TEARDOWN %s RTSP/1.0\r\nCSeq: %u\r\n%sUser-agent: %s\r\n%s%s\r\n",
                            m_url.c_str(), m_cseq, m_sessionLine.c_str(), m_rtspUserAgent.c_str(),
                            m_authorizationLine.c_str(), m_replayHeaders.c_str());
    return Submit(nullptr, m_interleaved != 0);
}

// Sends the first length bytes of body, which may be less than the whole text: "abcdef" with
// length 4 sends "abcd" and announces 4.
int CRTSPMessageLayer::SendParameterRequest(const char* body, int kind, int length) {
    if (m_requestSent || body == nullptr || length < 0) return kRefused;
    // The announced length and the bytes sent must agree, and never pass the text.
    if (static_cast<size_t>(length) > std::strlen(body)) return kRefused;
    const char* method = kind == 8 ? "SET_PARAMETER" : "GET_PARAMETER";
    BuildDigestAuthorization(method);
    if (Unsafe(m_url, false)) return kRefused;
    common::FormatStdString(m_sendBuffer,
                            "%s %s RTSP/1.0\r\nCSeq: %u\r\n%sUser-agent: %s\r\n%sConnection: Keep-Alive\r\n"
                            "Content-Length: %d\r\n\r\n",
                            method, m_url.c_str(), m_cseq, m_sessionLine.c_str(), m_rtspUserAgent.c_str(),
                            m_authorizationLine.c_str(), length);
    m_sendBuffer.append(body, static_cast<size_t>(length));
    return Submit(nullptr, m_interleaved != 0);
}

// Parses one message, a reply or an ANNOUNCE, from the start of text. kIncomplete asks for another
// call with more bytes from the same start; header lines seen by then have taken effect and are
// applied again. media receives the Transport line and may be null, and info is filled only when
// the result is kAccepted.
int CRTSPMessageLayer::ParseReply(SdpMedia* media, SdpSession* target, const char* text, int length,
                                  MessageInfo* info) {
    if (text == nullptr || length <= 0) return kIncomplete;
    int end = SearchBytes(text, length, "\r\n\r\n", 4);
    if (end < 0) return kIncomplete;
    const int headerLength = end + 4;
    const char* body = text + headerLength;
    const int bodyHeld = length - headerLength;
    const std::string head(text, static_cast<size_t>(end));

    bool announce = false;
    bool challengeLess401 = false;
    uint32_t cseq = 0;
    int32_t contentLength = 0;
    common::TextScanner scanner(head.c_str());
    for (;;) {
        scanner.ReadUntilAny(common::LineEndStops());
        const std::string line = scanner.token;
        if (BeginsNoCase(line, "RTSP/1.0")) {
            // Starts at 8, behind "RTSP/1.0", so that the version digits are not taken for the
            // status.
            int32_t status = FirstNumber(line, 8);
            m_lastStatus = status;
            if (status != 200 && status != 401) return kRefused;
            challengeLess401 = status == 401;
        } else if (BeginsNoCase(line, "WWW-Authenticate")) {
            // 18 is the length of "WWW-Authenticate: ". The first Basic or Digest line decides and
            // ends the parse, so with both offered the order in the reply settles the scheme.
            std::string value = After(line, 18);
            if (BeginsNoCase(value, "Basic")) {
                m_authScheme = "Basic";
                return kChallenge;
            }
            if (BeginsNoCase(value, "Digest")) {
                m_authScheme = "Digest";
                m_digestChallenged = 1;
                m_realm = ChallengeValue(line, "realm=");
                m_nonce = ChallengeValue(line, "nonce=");
                return kChallenge;
            }
        } else if (BeginsNoCase(line, "Content-length")) {
            int32_t n = FirstNumber(line, 14);
            if (bodyHeld < n) return kIncomplete;
            if (n > 0) m_body.Assign(body, static_cast<uint32_t>(n));
            contentLength = n;
        } else if (BeginsNoCase(line, "Content-Base")) {
            size_t word = line.find_first_of(" \t");
            size_t start =
                word == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", word);
            m_sdp.baseUrl = start == std::string::npos ? std::string() : line.substr(start);
        } else if (BeginsNoCase(line, "Session")) {
            // Keeps the header as a ready line for later requests without its parameters:
            // "Session: 12;timeout=60" becomes "Session: 12" plus the line end.
            m_sessionLine = line.substr(0, line.find(';')) + "\r\n";
        } else if (BeginsNoCase(line, "Transport")) {
            if (media != nullptr) {
                media->ssrc = 0;
                ParseTransport(*media, After(line, 11));
            }
        } else if (BeginsNoCase(line, "RTP-Info")) {
            ParseRtpInfo(m_sdp, After(line, 10));
        } else if (BeginsNoCase(line, "ANNOUNCE")) {
            announce = true;
        } else if (BeginsNoCase(line, "CSeq:")) {
            cseq = static_cast<uint32_t>(FirstNumber(line, 5));
        }
        if (!scanner.NextLine()) break;
    }
    // A 401 that names no scheme we can answer is a refusal, not a success.
    if (challengeLess401) return kRefused;
    if (announce && contentLength > 0 && target != nullptr)
        ParseSdp(reinterpret_cast<const char*>(m_body.GetReadPtr()), *target);
    if (info != nullptr) {
        // Tells the caller how much to consume: a 100-byte header block with a 200-byte body gives
        // 300.
        info->length = headerLength + contentLength;
        info->cseq = cseq;
        // An ANNOUNCE has no status line, so this then repeats the status of the last reply.
        info->status = m_lastStatus;
    }
    return kAccepted;
}

}  // namespace Live5::RTSP
