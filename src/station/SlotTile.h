#pragma once

// One slot of the station, large enough to read from a step away: its label, its state (with
// a bar over the blocks while programming, green for PASS, red for FAIL with the reason in one
// line), the unit's identity, the time it took, its label, and "Drukuj ponownie".

#include "StationSlots.h"

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

class SlotTile : public QFrame {
    Q_OBJECT
public:
    SlotTile(int index, QWidget *parent = nullptr);

    void Show(const SlotStatus &status);
    // The tile the next scanned code goes to.
    void SetChosen(bool chosen);
    bool Chosen() const { return m_chosen; }

Q_SIGNALS:
    void Clicked(int index);
    void ReprintClicked(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Paint();
    // The reason on one line, cut with an ellipsis where the tile ends.
    void ShowReason();

    int m_index;
    bool m_chosen = false;
    SlotState m_state = SlotState::Waiting;
    QLabel *m_title;
    QLabel *m_stateText;
    QProgressBar *m_progress;
    QLabel *m_reason;
    QString m_reasonText;
    QLabel *m_unit;
    QLabel *m_phone;
    QLabel *m_time;
    QLabel *m_label;
    QPushButton *m_reprint;
};
