/*
 * Lets the user edit a camera's video or audio encoders through one class template. LoadSetup
 * reads the camera into working_, which takes the edits, and copies it to loaded_, the base that
 * shows what the user changed. IsModified and SaveSetup compare these copies and not the controls,
 * so ApplyControls has to run first. SaveSetup reads the camera again, lays the user's changes
 * over that state, and writes nothing if another client changed the same thing differently.
 */
#include "nvr/cameras/cam_edit_encoder.h"

#include <QPainter>

#include <algorithm>

#include "nvr/cameras/cam_edit.h"
#include "nvr/cameras/camera_encoders.h"
#include "nvr/cameras/camera_lists.h"
#include "nvr/cameras/camera_writes.h"
#include "nvr/controls/text_list.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"

namespace nvr {

namespace {

constexpr int kEncoderTabSourcesGroupString = 397;
constexpr int kEncoderTabSettingsGroupString = 398;
constexpr int kEncoderTabNumberColumn = 37;
constexpr int kEncoderTabNameColumn = 87;
constexpr int kEncoderTabTokenColumn = 396;
constexpr int kEncoderTabNameLimit = 63;

// The encoder fields mine changed from base, over theirs, into out. A video encoder's codec, resolution
// and frame rate go together, as do an audio encoder's codec, bit rate and sample rate: false when the
// user changed such a group and another client changed one of its fields the user left.
// A unit the user changed in which the camera holds something else than base and than the user's: a
// conflict. Changed by the user alone, it goes over theirs.
template <class T>
bool KeyOver(const T& mine, const T& base, const T& theirs, T& out) {
    // The caller has already filled out with theirs, so a value the user left keeps what the
    // camera holds now.
    if (mine == base) return true;
    out = mine;
    // With base 2000 and mine 4000, theirs 2000 or 4000 fits, while theirs 3000 is a conflict; out
    // is 4000 in each case.
    return theirs == base || theirs == mine;
}

// Codec and resolution compare without regard to case, so the same codec spelled in other letters
// is no change.
bool VideoGroupChanged(const CVEncoder& a, const CVEncoder& b) {
    return !EqualsNoCase(a.codecs.value, b.codecs.value) || !EqualsNoCase(a.resolution, b.resolution) ||
           a.framerate != b.framerate;
}

bool AudioGroupChanged(const CAEncoder& a, const CAEncoder& b) {
    return !EqualsNoCase(a.codecs.value, b.codecs.value) || !EqualsNoCase(a.bitrate, b.bitrate) ||
           !EqualsNoCase(a.samplerate, b.samplerate);
}

// One name for both encoder types, so that the template's SaveSetup can call it.
bool GroupChanged(const CVEncoder& a, const CVEncoder& b) {
    return VideoGroupChanged(a, b);
}

bool GroupChanged(const CAEncoder& a, const CAEncoder& b) {
    return AudioGroupChanged(a, b);
}

// The user's edits over theirs, unit by unit (the name, the quality, the bit rate, the codec group);
// false when a unit both changed differs.
bool EncoderEditsOver(const CVEncoder& mine, const CVEncoder& base, const CVEncoder& theirs, CVEncoder& out) {
    // Starting from theirs means that only what the user changed has to be copied below.
    out.CopyFrom(theirs);
    bool fits = KeyOver(mine.tok.name, base.tok.name, theirs.tok.name, out.tok.name);
    if (mine.quality.value != base.quality.value) {
        // KeyOver stands before "&& fits" so that it runs even after an earlier conflict; the
        // other way round, the user's value would not reach out.
        fits =
            KeyOver(mine.quality.value, base.quality.value, theirs.quality.value, out.quality.value) && fits;
        out.qualityText = mine.qualityText;
    }
    // If only the text went from empty to filled, the numbers are equal and KeyOver would keep
    // theirs, so the user's number is assigned directly.
    if (mine.bitrate != base.bitrate || mine.bitrateText.empty() != base.bitrateText.empty()) {
        // A value typed where none was sent is the user's even when it reads as the number shown.
        if (mine.bitrate == base.bitrate)
            out.bitrate = mine.bitrate;
        else
            fits = KeyOver(mine.bitrate, base.bitrate, theirs.bitrate, out.bitrate) && fits;
        out.bitrateText = mine.bitrateText;
    }
    if (!VideoGroupChanged(mine, base)) return fits;
    out.codecs.SetValue(mine.codecs.value);
    out.resolution = mine.resolution;
    out.framerate = mine.framerate;
    out.framerateText = mine.framerateText;
    // The group is judged as a whole. If the user changes only the codec and another client only
    // the frame rate, from 25 to 15, theirs differs from both base and mine, which is a conflict.
    return fits && (!VideoGroupChanged(theirs, base) || !VideoGroupChanged(theirs, mine));
}

bool EncoderEditsOver(const CAEncoder& mine, const CAEncoder& base, const CAEncoder& theirs, CAEncoder& out) {
    out.CopyFrom(theirs);
    const bool fits = KeyOver(mine.tok.name, base.tok.name, theirs.tok.name, out.tok.name);
    // Here the bit rate belongs to the group, while for video it is a unit of its own.
    if (!AudioGroupChanged(mine, base)) return fits;
    out.codecs.SetValue(mine.codecs.value);
    out.bitrate = mine.bitrate;
    out.samplerate = mine.samplerate;
    return fits && (!AudioGroupChanged(theirs, base) || !AudioGroupChanged(theirs, mine));
}

// The group's fields as mine has them, over out: a group in conflict stays the user's whole.
void KeepEncoderGroup(const CVEncoder& mine, CVEncoder& out) {
    out.codecs.SetValue(mine.codecs.value);
    out.resolution = mine.resolution;
    out.framerate = mine.framerate;
    out.framerateText = mine.framerateText;
}

void KeepEncoderGroup(const CAEncoder& mine, CAEncoder& out) {
    out.codecs.SetValue(mine.codecs.value);
    out.bitrate = mine.bitrate;
    out.samplerate = mine.samplerate;
}

// The line that tells the user what the camera holds in a conflict, such as "Main: H264 1920x1080
// 25".
std::wstring EncoderText(const CVEncoder& encoder) {
    return ToWide(encoder.tok.name + ": " + encoder.codecs.value + " " + encoder.resolution + " " +
                  std::to_string(encoder.framerate));
}

std::wstring EncoderText(const CAEncoder& encoder) {
    return ToWide(encoder.tok.name + ": " + encoder.codecs.value + " " + encoder.bitrate + " " +
                  encoder.samplerate);
}

}  // namespace

template <class Detail, class Sources>
CCamEditEncoderTab<Detail, Sources>::CCamEditEncoderTab(int templateId, CCamEdit& owner, TabLayout layout)
    : CCamEditTab(templateId, owner), layout_(std::move(layout)) {}

template <class Detail, class Sources>
QRect CCamEditEncoderTab<Detail, Sources>::ListPlace(int label) const {
    // The list is 22 high and starts 11 above the label's y, so it is centred there; EditPlace
    // does the same with 20 and 10. Labels 0 to 2 belong to the encoder list, the name and the
    // codec, and later ones to the derived tab.
    return QRect(240, layout_.labels[label].y - 11, 260, 22);
}

template <class Detail, class Sources>
QRect CCamEditEncoderTab<Detail, Sources>::EditPlace(int label) const {
    return QRect(240, layout_.labels[label].y - 10, 260, 20);
}

template <class Detail, class Sources>
void CCamEditEncoderTab<Detail, Sources>::MakeSharedControls() {
    auto* sources = new CTextLV(this);
    sources->setGeometry(20, 30, width() - 50, 100);
    AttachControl(sources, layout_.sources);
    ListInsertColumns(sources, {{LangString(kEncoderTabNumberColumn), 80},
                                {LangString(kEncoderTabNameColumn), 190},
                                {LangString(kEncoderTabTokenColumn), 190}});
    MakePageList(*this, layout_.encoders, ListPlace(0), {});
    MakePageEdit(*this, layout_.name, EditPlace(1), kEncoderTabNameLimit);
    MakePageList(*this, layout_.codec, ListPlace(2), {});
    Bind(layout_.encoders, ui::kSelChange, [this] { OnEncoderChosen(); });
    Bind(layout_.codec, ui::kSelChange, [this] { OnCodecChosen(); });
}

template <class Detail, class Sources>
int CCamEditEncoderTab<Detail, Sources>::LoadSetup() {
    // Dropped before reading, so that after a failed read no encoder of an earlier load can be
    // edited or saved: Shown() gives null, IsModified 0 and SaveSetup kTransportFailed.
    sources_.reset();
    working_.reset();
    loaded_.reset();
    shown_ = 0;
    marked_.clear();
    const CameraAccount& camera = Camera();
    auto sources = std::make_unique<Sources>(*MainDialog());
    if (!sources->Read(camera.address, camera.port, camera.user, camera.password)) return 0;
    auto detail = std::make_unique<Detail>(*MainDialog());
    if (!detail->Read(camera.address, camera.port, camera.user, camera.password)) return 0;
    // The members are set only once both reads have succeeded, so they are either all filled or
    // all null.
    sources_ = std::move(sources);
    working_ = std::move(detail);
    loaded_ = std::make_unique<Detail>(*MainDialog());
    loaded_->CopyFrom(*working_);
    FillSources();
    FillEncoderList();
    ShowEncoder(0);
    return 1;
}

template <class Detail, class Sources>
void CCamEditEncoderTab<Detail, Sources>::FillSources() {
    auto* list = Item<CTextLV>(layout_.sources);
    list->DeleteAllItems();
    for (int i = 0; i < sources_->Count(); ++i) {
        const CTok& source = sources_->entries[i];
        ListInsertRow(list, i, {std::to_wstring(i + 1), ToWide(source.name), ToWide(source.token)});
    }
}

template <class Detail, class Sources>
void CCamEditEncoderTab<Detail, Sources>::FillEncoderList() {
    std::vector<std::string> tokens;
    for (const Encoder& encoder : working_->encoders) {
        const bool marked = std::find(marked_.begin(), marked_.end(), encoder.tok.token) != marked_.end();
        // The star marks an encoder whose last save met a conflict. It is display text only: the
        // choice is read back by row, not by token.
        tokens.push_back(encoder.tok.token + (marked ? " *" : ""));
    }
    ListTabItems(layout_.encoders, tokens, std::string());
    ShowListRow(*this, layout_.encoders, tokens.empty() ? -1 : shown_);
}

template <class Detail, class Sources>
typename CCamEditEncoderTab<Detail, Sources>::Encoder* CCamEditEncoderTab<Detail, Sources>::Shown() {
    // The pointer leads into working_ and is void once LoadSetup replaces it. An empty camera has
    // shown_ 0 and Count() 0, which gives null.
    if (working_ == nullptr || shown_ < 0 || shown_ >= working_->Count()) return nullptr;
    return &working_->encoders[shown_];
}

template <class Detail, class Sources>
void CCamEditEncoderTab<Detail, Sources>::ShowEncoder(int index) {
    // Set first, because Shown() depends on it.
    shown_ = index;
    const Encoder* encoder = Shown();
    if (encoder == nullptr) {
        // No encoder: nothing of another camera stays on show.
        SetCtrlTextA(std::string(), *this, layout_.name);
        ListTabItems(layout_.codec, {}, std::string());
        ClearFields();
        return;
    }
    SetCtrlTextA(encoder->tok.name, *this, layout_.name);
    ListTabItems(layout_.codec, encoder->codecs.items, encoder->codecs.value);
    ShowFields(*encoder);
    ShowOptions(*encoder, encoder->codecs.value);
}

template <class Detail, class Sources>
void CCamEditEncoderTab<Detail, Sources>::OnEncoderChosen() {
    const int chosen = SelectedRow(*this, layout_.encoders);
    if (working_ == nullptr || chosen < 0) return;
    // Stores the fields in the encoder that shown_ still names. After ShowEncoder they would be
    // those of the newly chosen one, and the edits would be lost.
    ApplyControls();
    ShowEncoder(chosen);
}

template <class Detail, class Sources>
void CCamEditEncoderTab<Detail, Sources>::OnCodecChosen() {
    const Encoder* encoder = Shown();
    std::string codec;
    if (encoder == nullptr || !ChosenItem(layout_.codec, codec)) return;
    // Only the option lists follow the new codec here; the encoder itself takes it in
    // ApplyControls.
    ShowOptions(*encoder, codec);
}

template <class Detail, class Sources>
int CCamEditEncoderTab<Detail, Sources>::ApplyControls() {
    Encoder* encoder = Shown();
    if (encoder == nullptr) return 1;
    encoder->tok.name = GetCtrlTextA(*this, layout_.name);
    encoder->codecs.index = SelectedRow(*this, layout_.codec);
    TakeChosenItem(layout_.codec, encoder->codecs.value);
    TakeFields(*encoder);
    return 1;
}

template <class Detail, class Sources>
int CCamEditEncoderTab<Detail, Sources>::IsModified() {
    // A tab without data counts as unmodified, so leaving it after a failed read asks nothing.
    return working_ != nullptr && loaded_ != nullptr && !(*working_ == *loaded_) ? 1 : 0;
}

template <class Detail, class Sources>
int CCamEditEncoderTab<Detail, Sources>::SaveSetup() {
    if (working_ == nullptr) return kTransportFailed;
    ClearConflicts();
    if (*working_ == *loaded_) return kReplyOk;
    marked_.clear();
    // The user's edits go onto the encoders as the camera holds them just before the write, matched by
    // token: what another client changed meanwhile stays.
    const CameraAccount& camera = Camera();
    Detail theirs(*MainDialog());
    if (!theirs.Read(camera.address, camera.port, camera.user, camera.password)) return kTransportFailed;
    // Writes are collected first and sent after the loop, so a conflict in the second encoder also
    // holds back the first.
    std::vector<Encoder> writes;
    bool clash = false;
    for (int i = 0; i < working_->Count(); ++i) {
        Encoder& mine = working_->encoders[i];
        // loaded_ began as a copy of working_, so the same index means the same encoder in both.
        // The fresh read is matched by token because its order may differ.
        if (i < loaded_->Count() && mine == loaded_->encoders[i]) continue;
        const Encoder* now = nullptr;
        for (const Encoder& encoder : theirs.encoders)
            if (encoder.tok.token == mine.tok.token) now = &encoder;
        Encoder merged;
        // Stays as it is when the camera no longer lists the token: the user's encoder is then
        // written whole.
        merged.CopyFrom(mine);
        if (now != nullptr && i < loaded_->Count()) {
            if (!EncoderEditsOver(mine, loaded_->encoders[i], *now, merged)) {
                // Told; the camera's encoder becomes the base, the group in conflict stays the user's
                // whole and the other fields the user left take the camera's.
                clash = true;
                NoteConflict(EncoderText(*now));
                marked_.push_back(mine.tok.token);
                if (GroupChanged(mine, loaded_->encoders[i])) KeepEncoderGroup(mine, merged);
                // With the camera's state as the new base, a second Apply goes through. Base 25,
                // mine 30 and theirs 15 conflict at first; then base is 15, and if the camera
                // still holds 15, the 30 is written.
                loaded_->encoders[i].CopyFrom(*now);
                mine.CopyFrom(merged);
                continue;
            }
            // The camera already holds what the user wants, for instance after another client made
            // the same change.
            if (merged == *now) continue;
        }
        writes.push_back(std::move(merged));
    }
    // Edits of encoders without a conflict stay in working_ against their old base, so the next
    // save takes them up again.
    if (clash) {
        ShowEncoder(shown_);
        FillEncoderList();
        return kSaveConflict;
    }
    // The first failed write ends the save with its result; encoders written before it stay
    // written on the camera.
    for (const Encoder& encoder : writes)
        if (const int result = WriteEncoder(*MainDialog(), camera, encoder); result != kReplyOk)
            return result;
    // The base is what the camera took: read again, and shown.
    Load();
    update();
    return kReplyOk;
}

template <class Detail, class Sources>
void CCamEditEncoderTab<Detail, Sources>::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTabBackground(painter);
    PaintTabGroup(painter, kEncoderTabSourcesGroupString, 5, 140);
    // The settings frame begins at 170, below the sources frame, and its lower end comes from the
    // layout, 405 for audio.
    PaintTabGroup(painter, kEncoderTabSettingsGroupString, 170, layout_.settingsBottom);
    for (const TabLabel& label : layout_.labels)
        PaintTabLabel(painter, label.stringId, label.y);
}

// The member bodies are in this .cpp, so only the pairs named here can be linked. A further
// encoder type needs its own line, and its own overloads of EncoderEditsOver, GroupChanged,
// KeepEncoderGroup and EncoderText.
template class CCamEditEncoderTab<CVEncoderDetail, CVSourceList>;
template class CCamEditEncoderTab<CAEncoderDetail, CASourceList>;

}  // namespace nvr
