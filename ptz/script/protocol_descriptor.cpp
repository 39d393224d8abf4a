/*
 * Cuts a protocol script into lines, reads its header from them, and keeps script, header and
 * command builder together in one descriptor. ScriptLines hands out views into the text,
 * ReadHeader picks lines by their key, and Text and Fields copy what follows, so the finished
 * header no longer depends on the script text. A header line that is absent leaves its zeros or
 * its empty string.
 */
#include "ptz/script/protocol_descriptor.h"

#include "ptz/script/command_builder.h"
#include "ptz/script/protocol_scripts.h"

namespace ptz::script {

namespace {

constexpr size_t kKeyAt = 4;      // characters 5 to 7
constexpr size_t kValueAt = 8;    // from character 9
constexpr size_t kFieldStep = 4;  // three digits and a comma
constexpr size_t kMaxText = 39;

// The three-digit decimal field at pos (digits only; 0 past the line's end).
int Field(std::string_view line, size_t pos) {
    int value = 0;
    for (size_t i = pos; i < pos + 3 && i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        value = value * 10 + (line[i] - '0');
    return value;
}

// For "004:CAD:001,099,001" the fields start at 8, 12 and 16 and give 1, 99 and 1; a field the
// line lacks gives 0.
void Fields(std::string_view line, int* out, int count) {
    for (int i = 0; i < count; ++i)
        out[i] = Field(line, kValueAt + kFieldStep * static_cast<size_t>(i));
}

std::string Text(std::string_view line) {
    return line.size() > kValueAt ? std::string(line.substr(kValueAt, kMaxText)) : std::string();
}

}  // namespace

std::vector<std::string_view> ScriptLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        // Steps over one line-end character. With CR LF the LF then yields an empty piece, which
        // the test above drops.
        start = end + 1;
    }
    return lines;
}

ScriptHeader ReadHeader(std::string_view text) {
    ScriptHeader header;
    for (std::string_view line : ScriptLines(text)) {
        if (line.size() < kKeyAt + 3) continue;
        const std::string_view key = line.substr(kKeyAt, 3);
        if (key == "MAK")
            header.maker = Text(line);
        else if (key == "MDL")
            header.model = Text(line);
        else if (key == "VER")
            header.version = Text(line);
        else if (key == "CAD")
            Fields(line, header.cameraAddress, 3);
        else if (key == "PSD")
            Fields(line, header.panSpeed, 3);
        else if (key == "TSD")
            Fields(line, header.tiltSpeed, 3);
        else if (key == "PRE")
            Fields(line, header.presets, 2);
        else if (key == "ASC")
            Fields(line, header.autoScans, 2);
        else if (key == "TUR")
            Fields(line, header.tours, 2);
        else if (key == "PTN")
            Fields(line, header.patterns, 2);
    }
    return header;
}

// header_ is read from script_, so script_ must stay declared before it in the class.
PtzProtocolDescriptor::PtzProtocolDescriptor(int protocolId)
    : protocolId_(protocolId),
      hasScript_(ScriptForProtocol(protocolId) != nullptr),
      script_(hasScript_ ? ScriptForProtocol(protocolId) : ""),
      header_(ReadHeader(script_)),
      builder_(std::make_unique<PtzCommandBuilder>()) {}

PtzProtocolDescriptor::PtzProtocolDescriptor(int protocolId, std::string script)
    : protocolId_(protocolId),
      hasScript_(true),
      script_(std::move(script)),
      header_(ReadHeader(script_)),
      builder_(std::make_unique<PtzCommandBuilder>()) {}

// Defined here, where PtzCommandBuilder is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
PtzProtocolDescriptor::~PtzProtocolDescriptor() = default;

}  // namespace ptz::script
