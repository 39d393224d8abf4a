#pragma once
// How each COnvifManage operation is carried out: a request to a service
// address, the reply read into a kept response or only checked by name.

#include <string>

#include "onvif/onvif_manage.h"
#include "onvif/responses.h"
#include "onvif/session.h"
#include "onvif/soap.h"

namespace onvif {

inline std::string ActionOf(const char* serviceNamespace, const char* operation) {
    return std::string(serviceNamespace) + "/" + operation;
}

// Sends request and reads the expected response into a kept object.
template <typename T>
int Read(Session& session, const std::string& url, const std::string& action, const Request& request,
         bool (*reader)(pugi::xml_node, T&), const char* what, T*& response) {
    response = nullptr;
    Reply reply;
    if (int result = session.Call(url, action, request, reply, true); result != kOnvifOk) return result;
    T value;
    if (!reader(reply.content, value))
        return session.Fail(kOnvifBadReply, std::string("The device did not answer with ") + what);
    response = session.Keep(std::move(value));
    session.Succeeded();
    return kOnvifOk;
}

// Sends request and checks only the name of the response.
int Write(Session& session, const std::string& url, const std::string& action, const Request& request,
          const char* uri, const char* responseName);

// The address of a service: from the service list, else from the
// capabilities of older devices, aimed at the opened host; asked once per
// session. kOnvifNoService when the device names none.
int ServiceAddress(COnvifManage& manage, Session& session, Service service, std::string& url);

// Read on a service whose address the device names; the response element is
// the operation's name with "Response".
template <typename T>
int AskService(COnvifManage& manage, Session& session, Service service, const char* serviceNamespace,
               const Request& request, const char* operation, bool (*reader)(pugi::xml_node, T&),
               T*& response) {
    response = nullptr;
    std::string url;
    if (int result = ServiceAddress(manage, session, service, url); result != kOnvifOk) return result;
    return Read(session, url, ActionOf(serviceNamespace, operation), request, reader,
                (std::string(operation) + "Response").c_str(), response);
}

// Write on a service whose address the device names.
int SendService(COnvifManage& manage, Session& session, Service service, const char* serviceNamespace,
                const Request& request, const char* operation);

// The caller's token as UTF-8; kOnvifBadArgument (with what in the text) when empty.
int Token(Session& session, const char* legacy, const char* what, std::string& token);

}  // namespace onvif
