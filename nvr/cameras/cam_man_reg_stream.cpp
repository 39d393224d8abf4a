// The stream table of the registration page: the selected camera's profile,
// video and audio encoder settings and PTZ configuration, and the stream
// apply that writes them to the camera through the recorder.

#include <algorithm>

#include "nvr/cameras/cam_man_reg.h"
#include "nvr/cameras/camera_writes.h"
#include "nvr/controls/combo_box2.h"
#include "nvr/controls/table.h"
#include "nvr/controls/text_button.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/core/wait_cursor.h"
#include "nvr/pages/page_controls.h"

namespace nvr {

namespace {

// ClearStreamCells, MakeStreamTable and the Show methods address cells by the fixed rows and
// columns of the two tables below, so moving a cell means changing its label entry, its value
// entry and the calls that name its position.
constexpr int kStreamNoSelectionString = 95;
constexpr int kStreamWriteFailedString = 97;
constexpr int kStreamNoProfilesString = 98;
constexpr int kStreamApplyString = 31;
constexpr int kStreamRows = 5;
// This text is the first item of the audio codec and PTZ lists. OnStreamPick, TakeStreamCells and
// WriteStream compare the audio cell's text with it exactly, case included, so the listed item and
// the tests must keep using this one constant.
constexpr char kStreamNotUse[] = "Not Use";

// Label cells: (row, column, string).
constexpr int kStreamLabels[][3] = {{0, 0, 144}, {1, 0, 151}, {1, 2, 152}, {2, 0, 153}, {2, 2, 154},
                                    {3, 0, 155}, {3, 2, 156}, {4, 0, 157}, {4, 2, 53}};
// Value cells (row, column); the tagged lists call the page back when picked.
struct StreamValueCell {
    int row;
    int column;
    int flags;
    const wchar_t* tag;
};
// ClearStreamCells walks this table as well as MakeStreamTable, so a value cell left out here
// would be neither made nor emptied. The tags have to match the strings OnStreamPick tests, or a
// pick has no effect.
constexpr StreamValueCell kStreamValues[] = {
    {0, 1, kCellList, L"Profile"}, {1, 1, kCellList, L"VCodec"}, {1, 3, kCellList, L"ACodec"},
    {2, 1, kCellList, nullptr},    {2, 3, kCellList, nullptr},   {3, 1, kCellEdit | kCellDigits, nullptr},
    {3, 3, kCellList, nullptr},    {4, 1, kCellList, nullptr},   {4, 3, kCellList, nullptr},
};

// Reads a piece of the camera's data into cached unless it is there: false
// when the read failed (the empty piece stays cached, so it is not read again).
template <class Piece>
bool StreamCache(std::unique_ptr<Piece>& cached, const CBaseMainDlg& main, const CameraAccount& camera) {
    // A piece that failed once is present though empty, so the next call returns true and the
    // caller goes on with empty lists. Only a pointer reset to null leads to another read.
    if (cached != nullptr) return true;
    cached = std::make_unique<Piece>(main);
    return cached->Read(camera.address, camera.port, camera.user, camera.password) != 0;
}

// Gives the text of a PTZ item: token "P1" with name "Dome" becomes "P1 : Dome". TakeStreamCells
// builds nothing from it; it finds the item by its text and then takes the token and name from
// ptzItems_.
std::string StreamPtzText(const CTok& ptz) {
    return ptz.token + " : " + ptz.name;
}

}  // namespace

std::span<const int[3]> CBasicCamManReg::StreamLabels() {
    return kStreamLabels;
}

// Cells start empty and are filled later by FillStreamTable. The lists without a tag need no
// callback, because nothing else in the table depends on them and their text is read when the user
// applies.
void CBasicCamManReg::MakeStreamTable() {
    stream_ = MakeCellTable(QRect(32, 410, width() - 64, 125), kStreamRows, kStreamTableId, kStreamLabels);
    for (const StreamValueCell& cell : kStreamValues) {
        SetValueCell(stream_, cell.row, cell.column, std::wstring(), RegularFont(), cell.flags);
        if (cell.tag != nullptr)
            stream_->SetComboCallback(
                cell.row, cell.column,
                [this](int row, int column, CComboBox2* list, std::uint32_t, const std::wstring& tag) {
                    OnStreamPick(row, column, list, tag);
                },
                0, cell.tag);
    }
    MakeTextButton(this, kStreamApplyId, QPoint(601, 542), {1028, 1028, 1029},
                   LangString(kStreamApplyString));
    Bind(kStreamApplyId, ui::kClicked, [this] { ApplyStream(); });
}

// Empties the value cells from fromRow down and forgets the choices those rows stand for. With 1,
// as after a profile pick, the profile cell and chosenProfile_ stay while both encoder choices and
// the PTZ items go; with 0 everything goes. Before the table exists this does nothing.
void CBasicCamManReg::ClearStreamCells(int fromRow) {
    if (stream_ == nullptr) return;
    for (const StreamValueCell& cell : kStreamValues)
        if (cell.row >= fromRow) stream_->ClearCell(cell.row, cell.column);
    if (fromRow <= 0) chosenProfile_ = -1;
    if (fromRow <= 1) chosenVideo_ = chosenAudio_ = -1;
    if (fromRow <= 4) ptzItems_.clear();
}

// Fills a list cell and selects the item equal to current, ignoring case. When current is not
// among the items they are still offered but none is selected, so the user sees that the camera's
// value is not one of them. An empty list leaves the cell empty.
void CBasicCamManReg::ListStreamCell(int row, int column, const std::vector<std::string>& items,
                                     const std::string& current) {
    // Cleared first, so a cell never keeps the items of another camera or codec.
    stream_->ClearCell(row, column);
    if (items.empty()) return;
    const auto match = std::find_if(items.begin(), items.end(),
                                    [&](const std::string& item) { return EqualsNoCase(item, current); });
    // SetComboItems is given a position in either case, so 0 serves as a placeholder when nothing
    // matched and the selection is taken away right after. Without that second step the first item
    // would look like the camera's setting.
    stream_->SetComboItems(row, column, items,
                           match == items.end() ? 0 : static_cast<int>(match - items.begin()));
    if (match == items.end()) stream_->ClearComboSelection(row, column);
}

// The pointer goes into the cached encoder list itself, so TakeStreamCells edits the cached values
// through it and WriteStream sends those same values. It is null while the list is not read or no
// encoder is chosen, and it must not be kept once the list is replaced.
CVEncoder* CBasicCamManReg::ChosenVideo(CRegisteredCam& cam) const {
    if (cam.videoEncoders == nullptr || chosenVideo_ < 0 || chosenVideo_ >= cam.videoEncoders->Count())
        return nullptr;
    return &cam.videoEncoders->encoders[chosenVideo_];
}

// Null here has one more meaning than for video: a profile without audio leaves chosenAudio_ at -1
// until the user picks a codec.
CAEncoder* CBasicCamManReg::ChosenAudio(CRegisteredCam& cam) const {
    if (cam.audioEncoders == nullptr || chosenAudio_ < 0 || chosenAudio_ >= cam.audioEncoders->Count())
        return nullptr;
    return &cam.audioEncoders->encoders[chosenAudio_];
}

// Reads what is not cached yet and fills the table step by step, so a failed read leaves the cells
// of the earlier steps filled. Profile names need the profile list, the video and PTZ cells need
// the profile details and video encoders, and the audio cells need the audio encoders.
void CBasicCamManReg::FillStreamTable(int slot) {
    if (stream_ == nullptr) return;
    WaitCursorScope wait;
    CRegisteredCam& cam = edited_[slot];
    const CameraAccount camera = cam.Account();
    // The list is stored only after a good read, unlike the pieces that go through StreamCache, so
    // a camera that did not answer is asked again at the next fill.
    if (cam.profileList == nullptr) {
        auto list = std::make_unique<CProfileList>(*MainDialog());
        if (!list->Read(camera.address, camera.port, camera.user, camera.password)) {
            ClearStreamCells(0);
            pendingMessage_ = LangString(kStreamNoProfilesString);
            PostMessage(kDeferredMessage);
            return;
        }
        cam.profileList = std::move(list);
    }
    // Besides emptying the cells this puts chosenProfile_ back to -1, which the search further
    // down needs: its loop runs only while no profile is chosen.
    ClearStreamCells(0);
    std::vector<std::string> names;
    cam.profileList->GetNames(names);
    ListStreamCell(0, 1, names, cam.profile.name);
    if (!StreamCache(cam.profileDetail, *MainDialog(), camera) ||
        !StreamCache(cam.videoEncoders, *MainDialog(), camera))
        return;
    const auto& profiles = cam.profileDetail->profiles;
    // Token and name must both match exactly, and the first match wins. Without a match
    // chosenProfile_ stays -1, and the Show methods then select no encoder and no PTZ item.
    for (size_t i = 0; i < profiles.size() && chosenProfile_ < 0; ++i)
        if (profiles[i].self.token == cam.profile.token && profiles[i].self.name == cam.profile.name)
            chosenProfile_ = static_cast<int>(i);
    ShowVideoEncoder(cam);
    ShowPtz(cam);
    // PTZ is shown before this read, so a camera whose audio encoders cannot be read still gets
    // its video and PTZ cells.
    if (!StreamCache(cam.audioEncoders, *MainDialog(), camera)) return;
    ShowAudioCodecs(cam);
    if (const CAEncoder* audio = ChosenAudio(cam)) ShowAudioOptions(*audio, audio->codecs.value, false);
}

// Finds the encoder by the token the chosen profile names, then lists its codecs and the options
// of its current codec. Without one only the codec cell is cleared here, so callers must already
// have emptied the rows below with ClearStreamCells.
void CBasicCamManReg::ShowVideoEncoder(const CRegisteredCam& cam) {
    chosenVideo_ = -1;
    if (chosenProfile_ >= 0) {
        const std::string& token = cam.profileDetail->profiles[chosenProfile_].members[kVideoEncoder].token;
        const auto& encoders = cam.videoEncoders->encoders;
        for (size_t i = 0; i < encoders.size() && chosenVideo_ < 0; ++i)
            if (encoders[i].tok.token == token) chosenVideo_ = static_cast<int>(i);
    }
    if (chosenVideo_ < 0) return stream_->ClearCell(1, 1);
    const CVEncoder& encoder = cam.videoEncoders->encoders[chosenVideo_];
    ListStreamCell(1, 1, encoder.codecs.items, encoder.codecs.value);
    ShowVideoOptions(encoder, encoder.codecs.value);
}

// The codec is passed in because it may be one just picked and not yet stored in the encoder. The
// encoder's own resolution and frame rate are looked up in that codec's lists, and a value the
// codec does not offer leaves its cell without a selection.
void CBasicCamManReg::ShowVideoOptions(const CVEncoder& encoder, const std::string& codec) {
    ListStreamCell(2, 1, encoder.ResolutionsFor(codec), encoder.resolution);
    // JPEG has no bit rate to edit here, so the cell is emptied and locked. The flags are set
    // again for other codecs, otherwise the cell would stay locked after switching back from JPEG.
    if (EqualsNoCase(codec, "JPEG")) {
        stream_->SetFlags(3, 1, kCellReadOnly, kCellCentre);
        stream_->ClearCell(3, 1);
    } else {
        stream_->SetFlags(3, 1, kCellEdit | kCellDigits, kCellCentre);
        stream_->SetText(3, 1, encoder.ShownBitrate().c_str());
    }
    ListStreamCell(4, 1, encoder.FrameRatesFor(codec), std::to_string(encoder.framerate));
}

// Keeps ptzItems_ in step with the cell's items: position 0 is an empty token for "Not Use" and
// configuration i sits at i + 1. TakeStreamCells relies on equal positions in both, so they must
// be filled together.
void CBasicCamManReg::ShowPtz(const CRegisteredCam& cam) {
    ptzItems_.clear();
    stream_->ClearCell(4, 3);
    const std::vector<CTok>& configs = cam.profileDetail->lists[kPtzConfig];
    if (configs.empty()) return;
    ptzItems_.push_back(CTok());
    ptzItems_.insert(ptzItems_.end(), configs.begin(), configs.end());
    std::vector<std::string> items = {kStreamNotUse};
    for (const CTok& config : configs)
        items.push_back(StreamPtzText(config));
    // The item of the profile's own configuration, "Not Use" for none, or none shown.
    int shown = -1;
    if (chosenProfile_ >= 0) {
        const CTok& ptz = cam.profileDetail->profiles[chosenProfile_].members[kPtzConfig];
        if (ptz.token.empty() && ptz.name.empty()) shown = 0;
        // Only the token is compared. If the profile's configuration is the second of the list, i
        // is 1 and item 2 is shown; if its token is not listed, shown stays -1 and the selection
        // is cleared below.
        for (size_t i = 0; i < configs.size() && shown < 0; ++i)
            if (configs[i].token == ptz.token) shown = static_cast<int>(i) + 1;
    }
    stream_->SetComboItems(4, 3, items, std::max(shown, 0));
    if (shown < 0) stream_->ClearComboSelection(4, 3);
}

// Has two cases. A profile that names an audio encoder gets "Not Use" and the codecs of that
// encoder; a profile without audio gets the codecs of all encoders and leaves chosenAudio_ at -1,
// so OnStreamPick can find an encoder for the codec picked.
void CBasicCamManReg::ShowAudioCodecs(const CRegisteredCam& cam) {
    chosenAudio_ = -1;
    stream_->ClearCell(1, 3);
    if (chosenProfile_ < 0) return;
    const CTok& named = cam.profileDetail->profiles[chosenProfile_].members[kAudioEncoder];
    const auto& encoders = cam.audioEncoders->encoders;
    std::vector<std::string> items = {kStreamNotUse};
    if (!named.token.empty() || !named.name.empty()) {
        for (size_t i = 0; i < encoders.size() && chosenAudio_ < 0; ++i)
            if (encoders[i].tok.token == named.token) chosenAudio_ = static_cast<int>(i);
        // The profile names an encoder the camera did not list, so the cell stays empty rather
        // than offering codecs that belong to another encoder.
        if (chosenAudio_ < 0) return;
        const CAEncoder& encoder = encoders[chosenAudio_];
        items.insert(items.end(), encoder.codecs.items.begin(), encoder.codecs.items.end());
        return ListStreamCell(1, 3, items, encoder.codecs.value);
    }
    // No audio in the profile: every codec any encoder offers, once each.
    for (const CAEncoder& encoder : encoders)
        for (const std::string& codec : encoder.codecs.items)
            if (std::none_of(items.begin() + 1, items.end(),
                             [&](const std::string& item) { return EqualsNoCase(item, codec); }))
                items.push_back(codec);
    // With no codec found the list would hold "Not Use" alone, so the cell is left empty.
    if (items.size() > 1) ListStreamCell(1, 3, items, kStreamNotUse);
}

// A fill passes false for firstWhenMissing, so a value the codec does not offer is shown as no
// selection. A codec pick passes true and falls back to the first item: with bit rate 128 and
// items 64 and 80, the pick shows 64 while a fill shows none.
void CBasicCamManReg::ShowAudioOptions(const CAEncoder& encoder, const std::string& codec,
                                       bool firstWhenMissing) {
    const auto list = [&](int row, const std::vector<std::string>& items, const std::string& value) {
        const bool offered = std::any_of(items.begin(), items.end(),
                                         [&](const std::string& item) { return EqualsNoCase(item, value); });
        const bool takeFirst = firstWhenMissing && !items.empty() && (!offered || items.size() == 1);
        ListStreamCell(row, 3, items, takeFirst ? items.front() : value);
    };
    list(2, encoder.BitratesFor(codec), encoder.bitrate);
    list(3, encoder.SampleRatesFor(codec), encoder.samplerate);
}

// Refills the cells that depend on the picked one. Nothing is stored in the encoders or the
// profile here; that waits for ApplyStream, so picking another row drops the picks.
void CBasicCamManReg::OnStreamPick(int, int, CComboBox2* list, const std::wstring& tag) {
    const int row = SelectedListRow();
    // The table must still belong to the selected row, since a pick arriving for another camera
    // would be looked up in the wrong cached lists. A list of one item offers no choice and is
    // ignored.
    if (list == nullptr || list->count() <= 1 || row < 0 || row >= kSlots || row != shownRow_ ||
        !edited_[row].registered)
        return;
    CRegisteredCam& cam = edited_[row];
    const int position = list->currentIndex();
    const std::string picked = ToNarrow(list->currentText().toStdWString());
    if (tag == L"Profile") {
        // The position in the name list is used directly as an index into the profile details, so
        // both must hold the profiles in the same order. ApplyStream depends on the same order.
        if (cam.profileDetail == nullptr || cam.videoEncoders == nullptr || position < 0 ||
            position >= cam.profileDetail->Count())
            return;
        ClearStreamCells(1);
        chosenProfile_ = position;
        ShowVideoEncoder(cam);
        if (cam.audioEncoders != nullptr) {
            ShowAudioCodecs(cam);
            if (const CAEncoder* audio = ChosenAudio(cam))
                ShowAudioOptions(*audio, audio->codecs.value, false);
        }
        ShowPtz(cam);
    } else if (tag == L"VCodec") {
        if (const CVEncoder* video = ChosenVideo(cam)) ShowVideoOptions(*video, picked);
    } else if (tag == L"ACodec") {
        // chosenAudio_ is kept on purpose: WriteStream needs an audio encoder together with this
        // cell text to know that audio has to leave the profile.
        if (picked == kStreamNotUse) {
            stream_->ClearCell(2, 3);
            stream_->ClearCell(3, 3);
            return;
        }
        // Reached with -1 when the profile has no audio. The first encoder that offers the picked
        // codec is then taken, and WriteStream puts it into the profile.
        if (chosenAudio_ < 0 && cam.audioEncoders != nullptr) {
            const auto& encoders = cam.audioEncoders->encoders;
            for (size_t i = 0; i < encoders.size() && chosenAudio_ < 0; ++i)
                if (encoders[i].codecs.PositionOf(picked) >= 0) chosenAudio_ = static_cast<int>(i);
        }
        if (const CAEncoder* audio = ChosenAudio(cam)) ShowAudioOptions(*audio, picked, true);
    }
}

// Moves the cells into the cached encoders and the given profile, and returns whether anything
// differs from before. An empty cell never overwrites a value, which is why a list without a
// selection is harmless here. The camera is not contacted; WriteStream sends the result.
bool CBasicCamManReg::TakeStreamCells(int slot, int profile) {
    CRegisteredCam& cam = edited_[slot];
    bool changed = false;
    const auto take = [&](const std::string& cell, auto& field, auto value) {
        if (cell.empty() || field == value) return;
        field = value;
        changed = true;
    };
    const auto takeCodec = [&](const std::string& cell, CListValue& codecs) {
        if (cell.empty() || cell == codecs.value) return;
        codecs.SetValue(cell);
        changed = true;
    };
    if (CVEncoder* video = ChosenVideo(cam)) {
        takeCodec(stream_->GetTextA(1, 1), video->codecs);
        const std::string resolution = stream_->GetTextA(2, 1);
        take(resolution, video->resolution, resolution);
        // An emptied cell (a JPEG encoder's) keeps the value.
        const std::string bitrate = stream_->GetTextA(3, 1);
        if (!bitrate.empty()) {
            // TakeBitrate can alter the number or the text form, so a copy is kept and both fields
            // are compared afterwards.
            const CVEncoder before = *video;
            video->TakeBitrate(bitrate);
            changed = changed || video->bitrate != before.bitrate || video->bitrateText != before.bitrateText;
        }
        const std::string framerate = stream_->GetTextA(4, 1);
        take(framerate, video->framerate, IntOfValue(framerate));
    }
    if (CAEncoder* audio = ChosenAudio(cam)) {
        const std::string codec = stream_->GetTextA(1, 3);
        // "Not Use" is no codec of the encoder, so it is not stored; WriteStream reads the same
        // cell and takes the encoder out of the profile instead.
        if (codec != kStreamNotUse) takeCodec(codec, audio->codecs);
        const std::string bitrate = stream_->GetTextA(2, 3);
        take(bitrate, audio->bitrate, bitrate);
        const std::string samplerate = stream_->GetTextA(3, 3);
        take(samplerate, audio->samplerate, samplerate);
    }
    // The PTZ item keeps its token and name; a cell showing none leaves the profile's as it is.
    if (cam.profileDetail != nullptr && profile < cam.profileDetail->Count()) {
        const std::string shown = stream_->GetTextA(4, 3);
        const CTableCell* cell = stream_->Cell(4, 3);
        // Looks for the shown text among the cell's items and takes the token and name at the same
        // position. "Not Use" is at 0 and gives the empty entry, which removes the PTZ
        // configuration from the profile.
        for (size_t i = 0; cell != nullptr && i < cell->items.size() && i < ptzItems_.size(); ++i) {
            if (ToNarrow(cell->items[i]) != shown) continue;
            CTok& ptz = cam.profileDetail->profiles[profile].members[kPtzConfig];
            if (!EqualsNoCase(ptz.token, ptzItems_[i].token) || !EqualsNoCase(ptz.name, ptzItems_[i].name)) {
                ptz = ptzItems_[i];
                changed = true;
            }
            break;
        }
    }
    return changed;
}

// Sends the profile, then the video encoder, then the audio encoder, and stops at the first
// failure: 1, 2 or 3 tells which step, 0 means all went through, and code holds the reply of the
// last write. Steps already written are not taken back.
int CBasicCamManReg::WriteStream(int slot, int profile, bool changed, int& code) {
    CRegisteredCam& cam = edited_[slot];
    const CameraAccount camera = cam.Account();
    const CVEncoder* video = ChosenVideo(cam);
    const CAEncoder* audio = ChosenAudio(cam);
    if (cam.profileDetail != nullptr) {
        CProfileDetail& detail = *cam.profileDetail;
        if (profile >= detail.Count()) return 1;
        CProfile& written = detail.profiles[profile];
        // The sources and encoders may be changed below without any cell having changed, so the
        // copy lets that count as a change too.
        const CProfile before = written;
        // A source the profile has stays: no cell picks one, and on a camera with several
        // sensors or microphones the first is another. Only a profile without one gets the first.
        const auto keepOrFirstSource = [&](int member) {
            if (written.members[member].token.empty() && !detail.lists[member].empty())
                written.members[member] = detail.lists[member][0];
        };
        if (video != nullptr) {
            keepOrFirstSource(kVideoSource);
            if (!detail.lists[kVideoEncoder].empty()) written.members[kVideoEncoder] = video->tok;
        }
        if (audio != nullptr) {
            const bool noAudio = stream_->GetTextA(1, 3) == kStreamNotUse;
            // When the camera lists no audio source the else branch runs even for "Not Use", but
            // keepOrFirstSource then has nothing to put in and leaves the profile as it is.
            if (noAudio && !detail.lists[kAudioSource].empty())
                written.members[kAudioSource] = CTok();
            else
                keepOrFirstSource(kAudioSource);
            if (!detail.lists[kAudioEncoder].empty())
                written.members[kAudioEncoder] = noAudio ? CTok() : audio->tok;
            // With audio out of the profile its encoder must not be written below, and the next
            // codec pick has to look for an encoder afresh.
            if (noAudio) {
                chosenAudio_ = -1;
                audio = nullptr;
            }
        }
        changed = changed || !(written == before);
        code = WriteProfile(*MainDialog(), camera, written);
        if (code != kReplyOk) return 1;
    }
    if (video != nullptr && (code = WriteVideoEncoder(*MainDialog(), camera, *video)) != kReplyOk) return 2;
    if (audio != nullptr && (code = WriteAudioEncoder(*MainDialog(), camera, *audio)) != kReplyOk) return 3;
    // Runs only after every write succeeded and something really changed. Channels count from 1,
    // so slot 0 is channel 1.
    if (changed) NotifyChannel(*MainDialog(), slot + 1);
    return 0;
}

// Takes the cells into the cached data and then writes them. The profile is found by the name
// shown in its cell, ignoring case, and its position serves both the profile list and the profile
// details; an empty or unknown name ends the apply without a message.
void CBasicCamManReg::ApplyStream() {
    const int row = SelectedListRow();
    if (row < 0 || row >= kSlots || !edited_[row].registered) return Tell(kStreamNoSelectionString);
    TakeDetails(row);
    CRegisteredCam& cam = edited_[row];
    if (cam.profileList == nullptr) return;
    std::vector<std::string> names;
    cam.profileList->GetNames(names);
    const std::string shown = stream_->GetTextA(0, 1);
    const auto match = std::find_if(names.begin(), names.end(),
                                    [&](const std::string& name) { return EqualsNoCase(name, shown); });
    if (match == names.end()) return;
    const int profile = static_cast<int>(match - names.begin());
    bool changed = false;
    const CTok& entry = cam.profileList->entries[profile];
    if (!EqualsNoCase(entry.token, cam.profile.token) || !EqualsNoCase(entry.name, cam.profile.name)) {
        cam.profile = entry;
        ShowListRowOf(row);
        changed = true;
    }
    // The call stands first because || would skip it when the profile had already changed, and the
    // cells would then not be taken.
    changed = TakeStreamCells(row, profile) || changed;
    int code = 0;
    int failure = 0;
    {
        WaitCursorScope wait;
        failure = WriteStream(row, profile, changed, code);
    }
    // The wait cursor's scope has ended by now, so the message appears with the normal cursor. A
    // failed audio write is told only for code 404.
    if (failure == 1 || failure == 2 || (failure == 3 && code == 404)) Tell(kStreamWriteFailedString);
}

}  // namespace nvr
