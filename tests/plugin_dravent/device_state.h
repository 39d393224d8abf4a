#pragma once
// The simulated ONVIF device's state as "path = text" and the differences of
// two such states, with the one place that names which texts are one value
// on the device.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace draventtest {

using State = std::map<std::string, std::string>;
using Changes = std::map<std::string, std::string>;

// The state as "path = text": a one-entry list as its entry, every scalar as the text a device sends.
inline void FlattenInto(const QJsonValue& value, const std::string& path, State& out) {
    if (value.isArray() && value.toArray().size() == 1) return FlattenInto(value.toArray()[0], path, out);
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            FlattenInto(array[i], path + "." + std::to_string(i), out);
        return;
    }
    if (value.isObject() && value.toObject().isEmpty()) {
        out[path] = "";  // an element without content, however the device keeps it
        return;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            FlattenInto(it.value(),
                        path.empty() ? it.key().toStdString() : path + "." + it.key().toStdString(), out);
        return;
    }
    if (value.isBool())
        out[path] = value.toBool() ? "true" : "false";
    else if (value.isDouble())
        out[path] = QString::number(value.toDouble(), 'g', 17).toStdString();
    else if (value.isNull())
        out[path] = "null";
    else
        out[path] = value.toString().toStdString();
}

inline State Flatten(const std::string& json) {
    State out;
    FlattenInto(QJsonDocument::fromJson(QByteArray::fromStdString(json)).object(), "", out);
    return out;
}

// XML reads a CR LF or a lone CR in a text as LF: no client can send either back.
inline std::string XmlLineEnds(std::string text) {
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at))
        text.replace(at, 1, at + 1 < text.size() && text[at + 1] == '\n' ? "" : "\n");
    return text;
}

// Two texts of one value as the device's types hold it: the same text after
// XML's line-end handling; the same xs:boolean ("1" and "true"); the same
// number ("01" and "1", "-0" and "0", "2.50" and "2.5"). Nothing else is one
// value: a fractional number the device sent goes back as its text, not as
// the nearest single-precision one.
inline bool SameValue(const std::string& a, const std::string& b) {
    // An element kept as XML is the same element under another namespace prefix.
    static const std::regex prefix("(</?|xmlns:)\\w+:?");
    if (a.starts_with('<') && std::regex_replace(a, prefix, "$1") == std::regex_replace(b, prefix, "$1"))
        return true;
    if (a == b || XmlLineEnds(a) == XmlLineEnds(b)) return true;
    const auto truth = [](const std::string& t) {
        return t == "true" || t == "1" ? 1 : t == "false" || t == "0" ? 0 : -1;
    };
    if (truth(a) >= 0 && truth(a) == truth(b)) return true;
    bool numberA = false, numberB = false;
    const double x = QString::fromStdString(a).toDouble(&numberA),
                 y = QString::fromStdString(b).toDouble(&numberB);
    return numberA && numberB && x == y;
}

// The last name of a path, without list indexes ("dns.DNSManual.0.Type": "Type").
inline std::string ElementName(const std::string& path) {
    size_t end = path.size();
    while (true) {
        const size_t dot = path.rfind('.', end - 1);
        const std::string name = path.substr(dot == std::string::npos ? 0 : dot + 1, end - dot - 1);
        if (dot == std::string::npos || name.empty() || !std::isdigit(static_cast<unsigned char>(name[0])))
            return name;
        end = dot;
    }
}

// Elements whose type collapses the spaces around a text (an address or a
// domain is an xs:token, a time-out an xs:duration) or holds only listed words:
// the device keeps " a " as "a".
inline bool Collapsed(const std::string& path) {
    static const std::set<std::string> names = {
        "IPv4Address", "IPv6Address", "SearchDomain", "SessionTimeout", "Type",       "Mode",
        "Encoding",    "H264Profile", "Priority",     "AutoFocusMode",  "IrCutFilter"};
    return names.count(ElementName(path)) > 0;
}

// A profile names no configuration of a kind by an empty token as by none.
inline bool NoReference(const std::string& path, const std::string& text) {
    return path.starts_with("profiles.") && (text.empty() || text == "-");
}

// Two texts of the element at path as one value of the device (SameValue and the element's type).
inline bool SameElement(const std::string& path, const std::string& a, const std::string& b) {
    if (SameValue(a, b) || (NoReference(path, a) && NoReference(path, b))) return true;
    const auto trimmed = [](const std::string& t) {
        return QString::fromStdString(t).trimmed().toStdString();
    };
    return Collapsed(path) && trimmed(a) == trimmed(b);
}

// Every value that differs, "before -> after", "-" for one not held; the use
// counts the device works out itself are left out.
inline Changes Diff(const State& before, const State& after) {
    Changes changes;
    const auto counted = [](const std::string& key) { return key.ends_with(".UseCount"); };
    for (const auto& [key, value] : before) {
        const auto found = after.find(key);
        const std::string now = found == after.end() ? "-" : found->second;
        if (!counted(key) && !SameElement(key, now, value)) changes[key] = value + " -> " + now;
    }
    for (const auto& [key, value] : after)
        if (!before.count(key) && !counted(key) && !SameElement(key, "-", value))
            changes[key] = "- -> " + value;
    return changes;
}

}  // namespace draventtest
