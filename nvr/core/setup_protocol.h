#pragma once
// The recorder's "/setup.php" protocol: seven-digit setup codes (first digit
// 1 read, 2 write; a page's write code is its read code + 1000000), replies
// of "&"-separated key=value tokens led by "res=<code>", and the reply codes.

#include <string>

namespace nvr {

constexpr int kWriteCodeOffset = 1000000;
constexpr int kLoginCheckCode = 1000100;
constexpr int kLoginLevel = 3;

// Results of a save: the recorder's reply code, or kTransportFailed.
constexpr int kReplyOk = 200;
constexpr int kReplyRefused = 401;
constexpr int kTransportFailed = -1;

constexpr char kSetupPath[] = "/setup.php";

// "/setup.php?setup_code=<code>"
std::string BuildReadPath(int readCode);
// "/setup.php?setup_code=1000100&id=<user>&pw=<password>&level=3", both
// URL-encoded, so that neither can add keys of its own.
std::string BuildLoginPath(const std::string& user, const std::string& password);

// The log-in check's verdict: by the body's first value ("200", any case)
// when the body has a token; by the status line ("200 OK") only when it is
// empty, so a "res=401" sent with status 200 is a refusal.
bool IsLoginAccepted(const std::string& rawHeaders, const std::string& reply);

// The whole reply is "res=200" (any case): a checked write was taken.
bool IsWriteAccepted(const std::string& reply);
// The reply parsed as one token, its value's leading digits as a number (0
// when there are none): 'res=500' gives 500, 'res=200&x=1' gives 200.
int ReplyCode(const std::string& reply);
// The recorder refused the credential: status 401, or a body led by "res=401".
bool IsCredentialRefused(const std::string& rawHeaders, const std::string& reply);
// The status code of the reply's status line, or 0 without one.
int HttpStatus(const std::string& rawHeaders);
// Whether a status says the recorder took the request: only a 2xx does,
// whatever the body says, so every save, read, command and transfer asks this
// before it reads the body.
inline bool StatusTaken(int status) {
    return status >= 200 && status <= 299;
}
// A failure's text with the status that told it: "<text> (HTTP 500)"; the
// text alone for a status that is not one (0 or kTransportFailed).
std::wstring WithStatus(const std::wstring& text, int status);

// How strictly a write's reply is read: a checked write must be answered
// "res=200"; an unchecked one may also be answered with an empty body.
enum class WriteCheck { Checked, Unchecked };
// The one verdict on a write's answer, for every page: kReplyOk when the
// recorder took it; kReplyRefused for a refused credential (status 401 or
// "res=401"); another status than 2xx, whatever the body says; else the
// body's code ("res=500" gives 500, "res=e" 0).
int JudgeWriteReply(const std::string& rawHeaders, const std::string& reply, WriteCheck check);

}  // namespace nvr
