/*
 * Holds one process-wide fallback language table and converts its entries to QString. The pointer
 * is borrowed: CCorvexaV2App sets it to its own member and clears it on destruction.
 */
#include "app/shell/dialogs/dialog_texts.h"

#include "app/language/lang_ini.h"

namespace corvexa {

namespace {

// Set and read on the GUI thread only.
const CLangIni* applicationLanguage = nullptr;

}  // namespace

void SetApplicationLanguage(const CLangIni* lang) {
    applicationLanguage = lang;
}

const CLangIni* DialogLanguage(const CLangIni* given) {
    return given ? given : applicationLanguage;
}

QString DialogText(const CLangIni& lang, std::u16string_view section, std::u16string_view key) {
    const std::u16string value = lang.GetValue(section, key);
    // The length is passed explicitly, so no terminator is searched for.
    return QString::fromUtf16(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace corvexa
