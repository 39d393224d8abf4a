#include "app/shell/dialogs/dialog_texts.h"

#include "app/shell/corvexa_app.h"
#include "app/shell/lang_ini.h"

namespace corvexa {

const CLangIni* DialogLanguage(const CLangIni* given) {
    if (given) return given;
    CCorvexaV2App* app = CCorvexaV2App::Instance();
    return app ? &app->Lang() : nullptr;
}

QString DialogText(const CLangIni& lang, std::u16string_view section, std::u16string_view key) {
    const std::u16string value = lang.GetValue(section, key);
    return QString::fromUtf16(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace corvexa
