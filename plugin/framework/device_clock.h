#pragma once
// A device's clock as a date and time page shows it, and the "set by hand"
// pickers that follow it. The clock starts from the time the device reported
// and runs on from there; the pickers show it, advancing, until the user edits
// one of them, so a save the user did not touch gives the device its own clock
// back instead of the time the page was loaded at (or this computer's).

#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <utility>

class QDateEdit;
class QTimeEdit;

namespace setup {

// Milliseconds on a clock that never goes back: the system's steady clock,
// unless a test has put its own in place (null puts the system's back).
using SteadyMsSource = std::int64_t (*)();
void SetSteadyMsSource(SteadyMsSource source);
std::int64_t SteadyMs();

class AdvancingClock {
public:
    // Starts again from a time the device reported.
    void Start(const QDateTime& reported);
    // The page's one-second tick: one second more, or as much as has passed on
    // the steady clock since Start when that is more (ticks a busy or blocked
    // UI thread lost are made up).
    void Tick();
    // The clock now: as ticked, or as far as the steady clock has run since
    // Start, whichever is further.
    QDateTime Now() const;

private:
    std::int64_t ElapsedSeconds() const;

    QDateTime start_;
    std::int64_t startMs_ = 0;
    std::int64_t ticked_ = 0;
};

// The date and time pickers of "set by hand": Follow sets them and makes them
// follow again; Show moves them on while the user has not edited either since.
// An edit is a value: pickers set back to what they showed last follow again.
// A picker that follows carries the property kFollowsClock (true), so that a
// look for the user's pending edits passes over it.
class ClockPickers : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFollowsClock = "corvexaFollowsClock";

    ClockPickers(QDateEdit* date, QTimeEdit* time, QObject* parent);
    void Follow(const QDateTime& time);
    void Show(const QDateTime& time);
    bool Edited() const { return edited_; }

private:
    void Set(const QDateTime& time);
    void OnChanged();

    QDateEdit* date_;
    QTimeEdit* time_;
    std::pair<QDate, QTime> set_;  // what Set showed last
    bool setting_ = false;
    bool edited_ = false;
};

}  // namespace setup
