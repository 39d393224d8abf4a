/*
 * Runs a time reported by the device forward on a steady clock and shows it in a date and a time
 * picker until the user edits one. The clock adds the larger of its tick count and the whole
 * seconds elapsed to the start time. The pickers are filled through Set, whose setting_ flag keeps
 * its own change signals from counting as edits.
 */
#include "plugin/framework/device_clock.h"

#include <QDateEdit>
#include <QTimeEdit>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace setup {

namespace {

std::int64_t SystemSteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<SteadyMsSource> steadySource{nullptr};

}  // namespace

void SetSteadyMsSource(SteadyMsSource source) {
    steadySource = source;
}

std::int64_t SteadyMs() {
    // One read into a local, so a source cleared between the test and the call cannot lead to a
    // null call.
    const SteadyMsSource source = steadySource;
    return source ? source() : SystemSteadyMs();
}

void AdvancingClock::Start(const QDateTime& reported) {
    start_ = reported;
    startMs_ = SteadyMs();
    ticked_ = 0;
}

std::int64_t AdvancingClock::ElapsedSeconds() const {
    return std::max<std::int64_t>(0, (SteadyMs() - startMs_) / 1000);
}

void AdvancingClock::Tick() {
    // A tick adds at least one second, and a late one catches up: from 4, with 4 seconds elapsed
    // it gives 5, with 7 elapsed it gives 7.
    ticked_ = std::max(ticked_ + 1, ElapsedSeconds());
}

QDateTime AdvancingClock::Now() const {
    return start_.addSecs(std::max(ticked_, ElapsedSeconds()));
}

ClockPickers::ClockPickers(QDateEdit* date, QTimeEdit* time, QObject* parent)
    : QObject(parent), date_(date), time_(time) {
    connect(date_, &QDateEdit::dateChanged, this, &ClockPickers::OnChanged);
    connect(time_, &QTimeEdit::timeChanged, this, &ClockPickers::OnChanged);
}

// Drops an edit and follows again, while Show leaves edited pickers alone.
void ClockPickers::Follow(const QDateTime& time) {
    edited_ = false;
    date_->setProperty(kFollowsClock, true);
    time_->setProperty(kFollowsClock, true);
    Set(time);
}

void ClockPickers::Show(const QDateTime& time) {
    if (!edited_) Set(time);
}

void ClockPickers::Set(const QDateTime& time) {
    set_ = {time.date(), time.time()};
    setting_ = true;
    date_->setDate(time.date());
    time_->setTime(time.time());
    setting_ = false;
}

void ClockPickers::OnChanged() {
    if (setting_) return;
    // A picker moved and set back to what it followed is untouched: it follows again.
    edited_ = date_->date() != set_.first || time_->time() != set_.second;
    date_->setProperty(kFollowsClock, !edited_);
    time_->setProperty(kFollowsClock, !edited_);
}

}  // namespace setup
