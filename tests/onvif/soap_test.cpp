// The envelope, the UsernameToken and the reading of replies, without a device.

#include "onvif/soap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "onvif/responses.h"
#include "onvif/ws_security.h"

namespace soap_test {

// Checks both directions of the SOAP layer against fixed text. Outgoing, a Request is built as a
// tree and Text turns it into a string, with a security header only when a token is passed.
// Incoming, ParseReply checks the envelope and fills a Reply, whose content node then goes to the
// Read function for the expected response. Names are compared by namespace, so several cases
// differ only in prefixes or declarations. This constant is compared byte for byte, so the order
// of its declarations counts too.
const std::string kEnvelopeStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope "
    "xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
    "xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\" "
    "xmlns:timg=\"http://www.onvif.org/ver20/imaging/wsdl\" "
    "xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\" "
    "xmlns:tt=\"http://www.onvif.org/ver10/schema\">";

TEST(UsernameToken, DigestIsSha1OfNonceCreatedAndPassword) {
    // Computed independently: base64(sha1(b"0123456789abcdef" + b"2024-05-01T12:00:00Z" + b"secret")).
    onvif::UsernameToken token = onvif::MakeUsernameToken("admin", "secret", 1714564800, "0123456789abcdef");
    // The third argument is in seconds since the epoch and Created is its UTC form: 1714564800
    // gives noon on 2024-05-01.
    EXPECT_EQ(token.created, "2024-05-01T12:00:00Z");
    // The hash covers the raw nonce bytes, not their base64 form. Its 20 bytes become 28 base64
    // characters.
    EXPECT_EQ(token.digest, "1HAxpjaBURMOc33Cor0EH7x9dzs=");
    EXPECT_EQ(token.nonce, "MDEyMzQ1Njc4OWFiY2RlZg==");

    // With no nonce passed, each token draws its own. User, password and time are equal here, so
    // only the nonce can make the digests differ.
    onvif::UsernameToken a = onvif::MakeUsernameToken("admin", "secret", 1714564800);
    onvif::UsernameToken b = onvif::MakeUsernameToken("admin", "secret", 1714564800);
    EXPECT_EQ(a.nonce.size(), 24u);  // 16 random bytes
    EXPECT_NE(a.nonce, b.nonce);
    EXPECT_NE(a.digest, b.digest);
}

// One Request is written twice, first without a token and then with one, so Text must leave the
// operation as it was. Without a token there is no Header element at all, not an empty one.
TEST(UsernameToken, EnvelopeCarriesTheTokenInTheHeaderAndEscapesTexts) {
    onvif::Request request;
    pugi::xml_node op = request.Operation("tds:SetHostname");
    // In element text the ampersand and angle brackets are escaped, while the double quote stays
    // as it is.
    onvif::Request::Add(op, "tds:Name", "a&b<c>\"d");
    EXPECT_EQ(request.Text(nullptr),
              kEnvelopeStart +
                  "<s:Body><tds:SetHostname><tds:Name>a&amp;b&lt;c&gt;\"d</tds:Name></tds:SetHostname>"
                  "</s:Body></s:Envelope>");
    onvif::UsernameToken token = onvif::MakeUsernameToken("ad<min", "secret", 1714564800, "0123456789abcdef");
    // The header has to stand before the Body although the operation was added first. The user
    // name is escaped like any other text.
    EXPECT_EQ(request.Text(&token),
              kEnvelopeStart +
                  "<s:Header><wsse:Security s:mustUnderstand=\"1\" "
                  "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/"
                  "oasis-200401-wss-wssecurity-secext-1.0.xsd\" "
                  "xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/"
                  "oasis-200401-wss-wssecurity-utility-1.0.xsd\">"
                  "<wsse:UsernameToken><wsse:Username>ad&lt;min</wsse:Username><wsse:Password "
                  "Type=\"http://docs.oasis-open.org/wss/2004/01/"
                  "oasis-200401-wss-username-token-profile-1.0#PasswordDigest\">" +
                  token.digest +
                  "</wsse:Password><wsse:Nonce "
                  "EncodingType=\"http://docs.oasis-open.org/wss/2004/01/"
                  "oasis-200401-wss-soap-message-security-1.0#Base64Binary\">"
                  "MDEyMzQ1Njc4OWFiY2RlZg==</wsse:Nonce><wsu:Created>2024-05-01T12:00:00Z</wsu:Created>"
                  "</wsse:UsernameToken></wsse:Security></"
                  "s:Header><s:Body><tds:SetHostname><tds:Name>a&amp;b&lt;c&gt;\"d"
                  "</tds:Name></tds:SetHostname></s:Body></s:Envelope>");
}

TEST(DeviceClock, UtcFirstElseLocalAndNothingFromNonsense) {
    tt__SystemDateTime reported;
    std::time_t when = 0;
    // With neither time reported the answer is false, and the caller gets no time to work with.
    EXPECT_FALSE(onvif::DeviceTime(reported, when));
    reported.LocalDateTime = tt__DateTime{{13, 0, 0}, {2024, 5, 1}};
    ASSERT_TRUE(onvif::DeviceTime(reported, when));
    // Local time is taken as if it were UTC: 13:00 comes out one hour after the noon value, with
    // no zone applied.
    EXPECT_EQ(when, 1714564800 + 3600);
    // The local time of 13:00 is still set, so getting noon shows that UTC wins when both are
    // present.
    reported.UTCDateTime = tt__DateTime{{12, 0, 0}, {2024, 5, 1}};
    ASSERT_TRUE(onvif::DeviceTime(reported, when));
    EXPECT_EQ(when, 1714564800);
    reported.UTCDateTime = tt__DateTime{{25, 0, 0}, {2024, 5, 1}};
    // Hour 25 makes the whole answer false. The valid local time does not step in for a UTC time
    // that is present but impossible.
    EXPECT_FALSE(onvif::DeviceTime(reported, when));
    reported.UTCDateTime = tt__DateTime{{12, 0, 0}, {2024, 13, 1}};
    EXPECT_FALSE(onvif::DeviceTime(reported, when));

    // The offsets outlive a single test within the process, so they are cleared before checking
    // that an address is unknown.
    onvif::ForgetClockOffsets();
    EXPECT_FALSE(onvif::KnownClockOffset("http://a:80"));
    onvif::RememberClockOffset("http://a:80", -42);
    EXPECT_EQ(onvif::KnownClockOffset("http://a:80"), -42);
    // The port is part of the key: what was learnt for port 80 says nothing about port 81 on the
    // same host.
    EXPECT_FALSE(onvif::KnownClockOffset("http://a:81"));
}

TEST(Reply, NamesAreMatchedByNamespaceWhateverThePrefix) {
    // A default namespace for the response, a prefix bound on an inner element,
    // and an element with the right name in the wrong namespace that must be skipped.
    const char text[] =
        "<Envelope xmlns='http://www.w3.org/2003/05/soap-envelope'><Header/><Body>"
        "<GetDeviceInformationResponse xmlns='http://www.onvif.org/ver10/device/wsdl'>"
        "<Model xmlns='urn:other'>Wrong</Model>"
        "<x:Model xmlns:x='http://www.onvif.org/ver10/device/wsdl'> VX-1 </x:Model>"
        "<FirmwareVersion>2.0</FirmwareVersion></GetDeviceInformationResponse></Body></Envelope>";
    onvif::Reply reply;
    std::string error;
    ASSERT_TRUE(onvif::ParseReply(text, reply, error)) << error;
    EXPECT_FALSE(reply.fault);
    _tds__GetDeviceInformationResponse info;
    ASSERT_TRUE(onvif::ReadDeviceInformation(reply.content, info));
    // The blanks around VX-1 in the reply are trimmed off.
    EXPECT_EQ(info.Model, "VX-1");
    EXPECT_EQ(info.FirmwareVersion, "2.0");
    _tds__GetHostnameResponse host;
    // A reader also checks which response it was given, so a device information reply is not taken
    // for an empty hostname reply.
    EXPECT_FALSE(onvif::ReadHostname(reply.content, host));
}

TEST(Reply, RefusalsAreToldFromOtherFaults) {
    // Builds a SOAP 1.2 fault. The first argument goes among the envelope's declarations, the
    // second behind the top Value inside Code, where subcodes belong.
    auto fault = [](const std::string& declarations, const std::string& code) {
        return "<e:Envelope xmlns:e='http://www.w3.org/2003/05/soap-envelope' " + declarations +
               "><e:Body><e:Fault><e:Code><e:Value>e:Sender</e:Value>" + code +
               "</e:Code><e:Reason><e:Text "
               "xml:lang='en'>No</e:Text></e:Reason></e:Fault></e:Body></e:Envelope>";
    };
    const std::string ter = "xmlns:ter='http://www.onvif.org/ver10/error'";
    const std::string wsse =
        "xmlns:wsse='http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd'";
    // The top code is e:Sender in each case, so only the subcodes can decide whether it is a
    // refusal.
    struct Case {
        std::string text;
        bool refused;
        const char* why;
    } cases[] = {
        {fault(ter, "<e:Subcode><e:Value>ter:NotAuthorized</e:Value></e:Subcode>"), true, "first subcode"},
        {fault(ter,
               "<e:Subcode><e:Value>ter:OperationProhibited</e:Value><e:Subcode><e:Value>ter:NotAuthorized"
               "</e:Value></e:Subcode></e:Subcode>"),
         true, "nested subcode"},
        {fault("",
               "<e:Subcode><e:Value xmlns:q='http://www.onvif.org/ver10/error'>q:NotAuthorized</e:Value>"
               "</e:Subcode>"),
         true, "prefix bound on the value itself"},
        {fault(wsse, "<e:Subcode><e:Value>wsse:FailedAuthentication</e:Value></e:Subcode>"), true,
         "WS-Security"},
        {fault(ter, "<e:Subcode><e:Value>ter:ActionNotSupported</e:Value></e:Subcode>"), false,
         "other fault"},
        {fault("xmlns:ter='urn:not-onvif'", "<e:Subcode><e:Value>ter:NotAuthorized</e:Value></e:Subcode>"),
         false, "same prefix, other namespace"},
    };
    for (const Case& c : cases) {
        onvif::Reply reply;
        std::string error;
        // A fault is still a well-formed reply: ParseReply succeeds and reports it through the
        // fault flag, not through its own result.
        ASSERT_TRUE(onvif::ParseReply(c.text, reply, error)) << c.why << ": " << error;
        EXPECT_TRUE(reply.fault) << c.why;
        EXPECT_EQ(reply.NotAuthorized(), c.refused) << c.why;
        // The code is stored as {namespace}name, so it does not depend on the prefix the device
        // chose, here e.
        EXPECT_EQ(reply.code, "{http://www.w3.org/2003/05/soap-envelope}Sender") << c.why;
        EXPECT_EQ(reply.reason, "No") << c.why;
    }
}

TEST(Reply, WhatIsNotASoap12ReplyIsRefused) {
    // The shape is right and only the envelope namespace differs, that of SOAP 1.1.
    const std::string soap11 =
        "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Body><a/></s:Body></s:Envelope>";
    // White space alone does not count as content of the Body.
    const std::string emptyBody =
        "<s:Envelope xmlns:s='http://www.w3.org/2003/05/soap-envelope'><s:Body> </s:Body></s:Envelope>";
    // The prefix s is never declared. The XML parser does not check namespaces, so this loads as
    // XML and has to be refused when the prefix is resolved.
    const std::string unbound = "<s:Envelope><s:Body><a/></s:Body></s:Envelope>";
    // Well formed apart from its size: the blanks alone reach the limit and the tags around them
    // push it over.
    std::string tooLarge = "<s:Envelope xmlns:s='http://www.w3.org/2003/05/soap-envelope'><s:Body><a/>" +
                           std::string(onvif::kMaxReplyBytes, ' ') + "</s:Body></s:Envelope>";
    for (const std::string& text :
         {std::string("not xml"), std::string(), soap11, emptyBody, unbound, tooLarge}) {
        onvif::Reply reply;
        std::string error;
        EXPECT_FALSE(onvif::ParseReply(text, reply, error)) << text.substr(0, 80);
        // Each refusal has to come with a text that says why.
        EXPECT_FALSE(error.empty());
    }
}

TEST(Reply, EntitiesOfADocumentTypeAreNeverExpanded) {
    std::string text = "<!DOCTYPE e [<!ENTITY a \"aaaaaaaaaa\">";
    // Entity b is ten times a, c ten times b, and so on up to j. With a at 10 characters, j would
    // expand to 10 to the power of 10 characters.
    for (int i = 1; i < 10; ++i) {
        text += "<!ENTITY " + std::string(1, static_cast<char>('a' + i)) + " \"";
        for (int j = 0; j < 10; ++j)
            text += "&" + std::string(1, static_cast<char>('a' + i - 1)) + ";";
        text += "\">";
    }
    text +=
        "]><s:Envelope xmlns:s='http://www.w3.org/2003/05/soap-envelope'><s:Body>"
        "<d:GetHostnameResponse xmlns:d='http://www.onvif.org/ver10/device/wsdl' "
        "xmlns:t='http://www.onvif.org/ver10/schema'><d:HostnameInformation><t:Name>&j;</t:Name>"
        "</d:HostnameInformation></d:GetHostnameResponse></s:Body></s:Envelope>";
    // The clock runs over both parsing and reading, so an expansion in either step would show.
    auto started = std::chrono::steady_clock::now();
    onvif::Reply reply;
    std::string error;
    ASSERT_TRUE(onvif::ParseReply(text, reply, error)) << error;
    _tds__GetHostnameResponse host;
    ASSERT_TRUE(onvif::ReadHostname(reply.content, host));
    ASSERT_TRUE(host.HostnameInformation && host.HostnameInformation->Name);
    // The reference stays as the three literal characters, and a document type by itself does not
    // get the reply refused.
    EXPECT_EQ(*host.HostnameInformation->Name, "&j;");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST(Reply, NumbersOutOfRangeAndMissingPartsKeepDefaults) {
    const char text[] =
        "<s:Envelope xmlns:s='http://www.w3.org/2003/05/soap-envelope' "
        "xmlns:d='http://www.onvif.org/ver10/device/wsdl' "
        "xmlns:t='http://www.onvif.org/ver10/schema'><s:Body><d:GetNetworkProtocolsResponse>"
        "<d:NetworkProtocols><t:Name>HTTP</t:Name><t:Enabled>1</t:Enabled><t:Port>99999999999</t:Port>"
        "<t:Port>x</t:Port><t:Port>-5</t:Port></d:NetworkProtocols>"
        "<d:NetworkProtocols><t:Name>FTP</t:Name><t:Enabled>true</t:Enabled><t:Port>21</t:Port></"
        "d:NetworkProtocols>"
        "<d:NetworkProtocols><t:Name>RTSP</t:Name></d:NetworkProtocols>"
        "</d:GetNetworkProtocolsResponse></s:Body></s:Envelope>";
    onvif::Reply reply;
    std::string error;
    ASSERT_TRUE(onvif::ParseReply(text, reply, error)) << error;
    _tds__GetNetworkProtocolsResponse protocols;
    ASSERT_TRUE(onvif::ReadNetworkProtocols(reply.content, protocols));
    ASSERT_EQ(protocols.NetworkProtocols.size(), 2u);  // FTP is not one we know
    // Enabled was sent as 1, the other XML spelling of true.
    EXPECT_TRUE(protocols.NetworkProtocols[0].Enabled);
    // Each Port element keeps its place in the list: too large a number is clamped to the largest
    // int, text that is no number gives 0, and a negative one passes unchanged.
    EXPECT_EQ(protocols.NetworkProtocols[0].Port, (std::vector<int>{2147483647, 0, -5}));
    // The FTP entry is dropped whole, so RTSP, third in the reply, moves up to index 1.
    EXPECT_EQ(protocols.NetworkProtocols[1].Name, tt__NetworkProtocolType__RTSP);
    EXPECT_FALSE(protocols.NetworkProtocols[1].Enabled);
    EXPECT_TRUE(protocols.NetworkProtocols[1].Port.empty());
}

}  // namespace soap_test
