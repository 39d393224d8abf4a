/*
 * Reduces a live client message and its status to a reason, then the reason to one line for the
 * user; the two steps share only the enum.
 */
#include "viewer/stream_end.h"

#include "app/language/lang_ini.h"
#include "app/language/language_choice.h"
#include "streaming/marlock/marlock.h"

namespace viewer {

namespace {

// The live client's status values of a closed stream.
constexpr std::intptr_t kClosedByDisconnect = 0;
constexpr std::intptr_t kNoVideoArrives = 1;
constexpr std::intptr_t kNoAudioArrives = 11;

struct EndText {
    const char16_t* key;
    const char16_t* english;
};

EndText TextOf(StreamEnd end) {
    switch (end) {
        case StreamEnd::kEnded:
            return {u"StreamEnded", u"The stream has ended. Press Play to start it again."};
        case StreamEnd::kLost:
            return {u"StreamLost", u"The connection to the stream was lost. Press Play to try again."};
        case StreamEnd::kFailed:
            return {u"StreamFailed", u"The stream could not be opened. Press Play to try again."};
        case StreamEnd::kNoStream:
            return {u"NoStream", u"There is no stream to play."};
        case StreamEnd::kNone:
            break;
    }
    // A null key means there is nothing to show; StreamEndText tests it before touching the
    // language file.
    return {nullptr, nullptr};
}

}  // namespace

// Zero gives kNone for both messages, but other statuses depend on the message: 11 is kFailed with
// WM_LIVE_CONNECTION and kEnded with WM_LIVE_CLOSED, where 5 would be kLost.
StreamEnd StreamEndOf(unsigned message, std::intptr_t status) {
    if (message == WM_LIVE_CONNECTION) return status == 0 ? StreamEnd::kNone : StreamEnd::kFailed;
    if (message != WM_LIVE_CLOSED || status == kClosedByDisconnect) return StreamEnd::kNone;
    return status == kNoVideoArrives || status == kNoAudioArrives ? StreamEnd::kEnded : StreamEnd::kLost;
}

QString StreamEndText(StreamEnd end) {
    const EndText text = TextOf(end);
    if (text.key == nullptr) return {};
    // Read when needed: the user may have changed the language since the window opened.
    corvexa::CLangIni lang;
    std::u16string value;
    // If the file fails to load, the value stays empty and the English text is used, as for an
    // empty entry.
    if (lang.Load(corvexa::ChosenLanguageFile())) value = lang.GetValue(u"Viewer", text.key);
    return QString::fromStdU16String(value.empty() ? std::u16string(text.english) : value);
}

}  // namespace viewer
