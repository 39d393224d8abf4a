#pragma once
// Network namespaces for tests that broadcast or multicast: a client namespace
// for the code under test and a device namespace for the simulated devices,
// joined by veth pairs, with addresses that exist only inside them. Nothing
// is ever sent on the machine's own interfaces.

#include <string>
#include <vector>

namespace testsupport {

// Why namespaces cannot be made here (not root, no "ip", no namespace
// support); empty when they can.
std::string NetnsUnavailableReason();

// Runs a program (looked up on PATH) and waits; returns its exit status
// (-1 when it could not run). Output goes to *output when given.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

class NetnsLab {
public:
    // Makes the two namespaces, named after the process id so that parallel
    // tests never meet; namespaces left by a process that died are removed.
    NetnsLab();
    // Removes both namespaces and with them every link made in them.
    ~NetnsLab();
    NetnsLab(const NetnsLab&) = delete;
    NetnsLab& operator=(const NetnsLab&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& ClientNs() const { return client_; }
    const std::string& DeviceNs() const { return device_; }

    // A veth pair: clientIf in the client namespace with the given addresses
    // ("10.31.1.2/24"; several allowed, the first is primary), deviceIf in the
    // device namespace. Both ends up unless clientUp is false; returns once the
    // client end has its carrier.
    bool AddLink(const std::string& clientIf, const std::vector<std::string>& clientAddresses,
                 const std::string& deviceIf, const std::string& deviceAddress, bool clientUp = true);
    // "ip <args>" inside the client or the device namespace.
    bool IpInClient(const std::vector<std::string>& args);
    bool IpInDevice(const std::vector<std::string>& args);
    // An address in the client namespace that nobody answers: the frames to it
    // go out a link whose other end drops them, so a connect to it waits for its
    // own time-out. Empty when it could not be made.
    std::string SilentAddress();
    // Waits (up to 2 s) until the link reports its carrier.
    bool WaitForCarrier(const std::string& ns, const std::string& link);

    // While it lives, the calling thread is in the client namespace; threads it
    // starts meanwhile stay there for good.
    class ClientScope {
    public:
        explicit ClientScope(const NetnsLab& lab);
        ~ClientScope();
        ClientScope(const ClientScope&) = delete;
        ClientScope& operator=(const ClientScope&) = delete;
        bool Entered() const { return entered_; }

    private:
        int original_ = -1;
        bool entered_ = false;
    };

private:
    bool Ip(const std::string& ns, const std::vector<std::string>& args);

    std::string client_;
    std::string device_;
    std::string error_;
};

// True when the calling thread is in a namespace other than the one the
// process started in (a guard for code that must never probe outside).
bool InsideTestNamespace();

}  // namespace testsupport
