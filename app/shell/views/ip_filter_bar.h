#pragma once
// The tool bar's address-range filter: a check box, two address fields and
// Apply. Every applied or dropped range is sent to the main window as 3028.

#include "app/shell/views/tool_bar_dialog.h"

#include <QString>

#include <utility>

namespace corvexa {

class CLangIni;

// Sent to the target (no arguments) for every applied or dropped range.
inline constexpr unsigned kFilterIpRange = 3028;

class CToolIPFilterWnd : public ToolBarDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 140;
    static constexpr int kIdEnable = 1005;
    static constexpr int kIdLabel = 1018;
    static constexpr int kIdFrom = 1001;
    static constexpr int kIdTo = 1002;
    static constexpr int kIdApply = 1003;

    explicit CToolIPFilterWnd(QWidget* parent = nullptr);

    // Where the range changes go (the main window).
    void SetTarget(ui::WndHandle target) { target_ = std::move(target); }

    // The applied range, dotted as the fields showed it; empty before the first.
    QString GetFromText() const { return fromText_; }
    QString GetToText() const { return toText_; }
    bool IsFilterOn() const { return filterOn_; }

    void Relabel(const CLangIni& lang);

    void OnEnableFilter();
    void OnApply();
    // The user typed into one field (0..3) of the start address.
    void OnFromFieldChanged(int field, const QString& text);

protected:
    bool OnInitDialog() override;

private:
    void Notify();

    ui::WndHandle target_;
    QString fromText_, toText_;
    QString lastFrom_, lastTo_;
    bool filterOn_ = false;
};

}  // namespace corvexa
