/*
 * Sends write operations and finds the addresses of the media, imaging and PTZ services.
 * SendService asks ServiceAddress for the address, which comes from the session when it is already
 * known and from the device otherwise, and then passes it to Write. Write accepts an answer only
 * if it is the expected response element. Errors are recorded in the session and returned as
 * result codes.
 */
#include "onvif/operation.h"

namespace onvif {

namespace {

// The namespace finds the service in a GetServices answer, the category asks for it through
// GetCapabilities, and the name goes into the error text.
struct ServiceKind {
    const char* namespaceUri;
    tt__CapabilityCategory category;
    const char* name;
};

ServiceKind KindOf(Service service) {
    switch (service) {
        case Service::Imaging:
            return {ns::kImaging, tt__CapabilityCategory__Imaging, "imaging"};
        case Service::Ptz:
            return {ns::kPtz, tt__CapabilityCategory__PTZ, "PTZ"};
        case Service::Media:
            break;
    }
    return {ns::kMedia, tt__CapabilityCategory__Media, "media"};
}

// Returns a reference into the capabilities passed in, so the result must not outlive them.
const std::optional<tt__ServiceAddress>& CapabilityOf(const tt__Capabilities& c, Service service) {
    switch (service) {
        case Service::Imaging:
            return c.Imaging;
        case Service::Ptz:
            return c.PTZ;
        case Service::Media:
            break;
    }
    return c.Media;
}

// Results after which the device may still name the service another way.
bool WorthAnotherWay(int result) {
    return result == kOnvifFault || result == kOnvifBadReply || result == kOnvifHttpError ||
           result == kOnvifNoService;
}

}  // namespace

int Write(Session& session, const std::string& url, const std::string& action, const Request& request,
          const char* uri, const char* responseName) {
    Reply reply;
    if (int result = session.Call(url, action, request, reply, true); result != kOnvifOk) return result;
    if (!IsResponse(reply.content, uri, responseName))
        return session.Fail(kOnvifBadReply, std::string("The device did not answer with ") + responseName);
    // Reached only once the response element has been checked; a reply of another kind counts as a
    // failure even though the exchange worked.
    session.Succeeded();
    return kOnvifOk;
}

// Asks GetServices first and GetCapabilities second. Both use the device service address, so the
// lookup never calls itself.
int ServiceAddress(COnvifManage& manage, Session& session, Service service, std::string& url) {
    if (!session.ServiceUrl(service).empty()) {
        url = session.ServiceUrl(service);
        return kOnvifOk;
    }
    ServiceKind kind = KindOf(service);
    std::string found;
    _tds__GetServicesResponse* services = nullptr;
    int result = manage.GetServices(services);
    if (result == kOnvifOk) {
        for (const tds__Service& offered : services->Service) {
            if (offered.Namespace == kind.namespaceUri && !offered.XAddr.empty()) {
                found = offered.XAddr;
                break;
            }
        }
    } else if (!WorthAnotherWay(result)) {
        return result;
    }
    if (found.empty()) {
        _tds__GetCapabilitiesResponse* capabilities = nullptr;
        result = manage.GetCapabilities(kind.category, capabilities);
        if (result == kOnvifOk && CapabilityOf(capabilities->Capabilities, service))
            found = CapabilityOf(capabilities->Capabilities, service)->XAddr;
        // A kOnvifNoService passes this test, so the failure below reports it with the service's
        // name.
        if (result != kOnvifOk && !WorthAnotherWay(result)) return result;
    }
    if (found.empty())
        return session.Fail(kOnvifNoService, std::string("The device offers no ") + kind.name + " service");
    if (int aimed = session.ReAim(found, url); aimed != kOnvifOk) return aimed;
    // Stored only after ReAim succeeded, so a failed lookup is tried again by the next operation.
    session.ServiceUrl(service) = url;
    return kOnvifOk;
}

int SendService(COnvifManage& manage, Session& session, Service service, const char* serviceNamespace,
                const Request& request, const char* operation) {
    std::string url;
    if (int result = ServiceAddress(manage, session, service, url); result != kOnvifOk) return result;
    // For an operation "Stop" the expected element is "StopResponse". The temporary string lives
    // until Write returns, so its pointer stays valid during the call.
    return Write(session, url, ActionOf(serviceNamespace, operation), request, serviceNamespace,
                 (std::string(operation) + "Response").c_str());
}

int Token(Session& session, const char* legacy, const char* what, std::string& token) {
    token = ToUtf8(legacy);
    if (token.empty()) return session.Fail(kOnvifBadArgument, std::string("No ") + what);
    return kOnvifOk;
}

}  // namespace onvif
