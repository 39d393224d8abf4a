#pragma once
// The base of every Wistra page: the encoders' request layout. A page reads
// with one POST "app=get&user=..&pwd=.." (channel pages add "&ch=N") to
// "/admin/<name>.html" and writes with "app=set&user=..&pwd=.." and its pairs
// to the same path; the device took a request only when "res" is the text "s".

#include "plugin/framework/setup_interface.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;

namespace protocol {
class KeyedThreadPool;
}

namespace wistra {

class CWistraPage : public setup::CSetupInterface {
    Q_OBJECT
public:
    static constexpr int kNoChannel = -1;

    // name: the page's CGI path is "/admin/<name>.html".
    CWistraPage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner, const char* name);

    // Set by the page factory before the page's window is made.
    void SetChannel(int channel) { channel_ = channel; }
    int Channel() const { return channel_; }
    // The main dialog's workers, for pages that draw on them.
    void SetThreadPool(protocol::KeyedThreadPool* pool) { pool_ = pool; }
    protocol::KeyedThreadPool* ThreadPool() const { return pool_; }

protected:
    // Sets the page's CGI path again and reads the page; false when the request
    // failed or the device did not answer "res=s" (no control changed).
    bool LoadPage(setup::SetupReply& reply, const QString& extra = QString());
    // "app=set&user=..&pwd=.." followed by the pairs, values as they are.
    QString AccountSetQuery(const setup::QueryPairs& pairs) const;
    // Posts query to the page's CGI path: whether the device answered "res=s".
    bool PostToDevice(const QString& query);

    // A list that shows a device text: the row carrying it, or none with the
    // text kept (device_choice.h). A key the reply lacked is remembered.
    void ShowTextChoice(QComboBox* list, int row, const setup::SetupReply& reply, const char* key);
    // The text to send: the picked row's (valueOf), or the kept device text.
    // When the reply lacked the key and the user picked no row, a save's
    // query (inSave) has the empty text, which the framework leaves out while
    // the page holds what its load read; otherwise there is nothing to send
    // back: a box names the list (label) and nothing comes.
    std::optional<QString> TextChoiceValue(QComboBox* list, const QString& label,
                                           const std::function<QString(int)>& valueOf, bool inSave = true);
    // An option-table list (option_tables.h) shown and read that way.
    void ShowTextOption(int id, const setup::SetupReply& reply, const char* key);
    std::optional<QString> TextOptionValue(int id, const QString& label, bool inSave = true);

private:
    QString path_;
    int channel_ = kNoChannel;
    protocol::KeyedThreadPool* pool_ = nullptr;
};

// A number reply value as the lists keep it: absent reads as "0".
QString NumberText(const setup::SetupReply& reply, const char* key);
// An unsigned reply value in any base ("0x" hexadecimal, a leading 0 octal,
// else decimal); a text that is no such number, or needs more than 64 bits, reads 0.
uint64_t UnsignedFromText(const QString& text);

// Template entries of the pages' edits: free text that refuses only what
// would split the query (style: e.g. ui::kPassword), and digits-only boxes
// (ports, limits) whose text goes out as typed.
ui::ControlSpec FreeTextSpec(int id, unsigned style = 0);
ui::ControlSpec DigitsSpec(int id);

}  // namespace wistra
