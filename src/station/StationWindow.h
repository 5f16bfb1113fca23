#pragma once

// The operator's window: the job's name and profile (nothing to change), the counters, the
// scanner's input and one tile per slot. A barcode scanner types like a keyboard and ends with
// Enter; the code goes to the tile the operator clicked, else to the next slot that waits.

#include "StationCounters.h"
#include "StationSetup.h"
#include "StationSlots.h"

#include <QList>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class SlotTile;

class StationWindow : public QWidget {
    Q_OBJECT
public:
    // The setup must outlive the window.
    explicit StationWindow(StationSetup &setup, QWidget *parent = nullptr);
    ~StationWindow() override;

    // Starts watching the slots and reads the counters.
    void Start();

    StationSlots &Slots() { return *m_slots; }
    // Handles a scanned (or typed) code as the scanner's Enter does.
    void Scan(const QString &code);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowSlot(int slot);
    void ShowCounters();
    void ChooseTile(int slot);
    void Warn(const QString &objectName, const QString &text);
    bool Ask(const QString &objectName, const QString &text);
    void SayNextSlot();

    StationSetup &m_setup;
    std::unique_ptr<StationSlots> m_slots;
    std::unique_ptr<StationCounters> m_counters;
    QList<SlotTile *> m_tiles;
    QLineEdit *m_scanner = nullptr;
    QLabel *m_scanHint = nullptr;
    QLabel *m_passed = nullptr;
    QLabel *m_failed = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_perHour = nullptr;
    QLabel *m_historyProblem = nullptr;
    int m_chosen = -1;
    bool m_closing = false;
};
