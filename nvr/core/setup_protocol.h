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

}  // namespace nvr
