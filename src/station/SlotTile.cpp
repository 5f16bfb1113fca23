/*
 * Draws one slot's status as a tile. The constructor builds the child widgets once and fills them
 * from a default status; after that each Show rewrites texts, visibility and colours from the
 * status it is given. Only the state and the uncut reason are kept from it, for repainting and for
 * cutting the reason again after a resize. Presses leave as signals with the index given at
 * construction, so what they lead to is the owner's decision.
 */
#include "SlotTile.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// With no text interaction a label takes no mouse press itself, so a press on it reaches the
// tile's mousePressEvent.
QLabel *MakeLabel(QWidget *parent, const QString &name, int points, bool bold) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSize(points);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// Waiting is the one state with two texts, chosen by NeedsScan. The return after the switch
// answers a value that matches no case.
QString StateText(const SlotStatus &status) {
    switch (status.State) {
    case SlotState::Waiting:
        return status.NeedsScan ? QCoreApplication::translate("Station", "Zeskanuj kod urządzenia")
                                : QCoreApplication::translate("Station", "Czeka na urządzenie");
    case SlotState::NoPort:
        return QCoreApplication::translate("Station", "Brak portu");
    case SlotState::Programming:
        return QCoreApplication::translate("Station", "Programowanie");
    case SlotState::Passed:
        return QStringLiteral("PASS");
    case SlotState::Failed:
        return QStringLiteral("FAIL");
    }
    return {};
}

// A waiting label without a reason reads as on its way to the printer. simplified() turns line
// breaks and runs of blanks in a reason into single spaces, so the text stays on one line.
QString LabelText(const SlotStatus &status) {
    switch (status.LabelState) {
    case SlotLabel::None:
        return {};
    case SlotLabel::Waiting:
        return status.LabelReason.isEmpty()
                   ? QCoreApplication::translate("Station", "Etykieta w drodze do drukarki…")
                   : QCoreApplication::translate("Station", "Etykieta czeka… (%1)")
                         .arg(status.LabelReason.simplified());
    case SlotLabel::Printed:
        return QCoreApplication::translate("Station", "Etykieta wydrukowana");
    case SlotLabel::NotPrinted:
        return QCoreApplication::translate("Station", "Etykiety nie wydrukowano: %1")
            .arg(status.LabelReason.simplified());
    }
    return {};
}

} // namespace

SlotTile::SlotTile(int index, QWidget *parent) : QFrame(parent), m_index(index) {
    // Object names count from 1 (index 0 is "Slot1"), while the signals carry the index unchanged.
    setObjectName(QStringLiteral("Slot%1").arg(index + 1));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setMinimumSize(300, 230);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    m_title = MakeLabel(this, QStringLiteral("Title"), 16, true);
    m_stateText = MakeLabel(this, QStringLiteral("State"), 30, true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setMinimumHeight(24);
    m_reason = MakeLabel(this, QStringLiteral("Reason"), 13, true);
    // One line: a long reason is cut at the tile's edge, and shown whole in its tooltip.
    m_reason->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_unit = MakeLabel(this, QStringLiteral("Unit"), 16, false);
    m_phone = MakeLabel(this, QStringLiteral("Phone"), 16, false);
    m_time = MakeLabel(this, QStringLiteral("Time"), 13, false);
    m_label = MakeLabel(this, QStringLiteral("LabelState"), 12, false);
    // A long printer reason must not widen the tile either: it is clipped here, and Show puts the
    // whole text in the tooltip.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_reprint = new QPushButton(QCoreApplication::translate("Station", "Drukuj ponownie"), this);
    m_reprint->setObjectName(QStringLiteral("Reprint"));
    // The button never takes the keyboard focus, so typed input stays with the widget that had it.
    m_reprint->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_title);
    layout->addWidget(m_stateText);
    layout->addWidget(m_progress);
    layout->addWidget(m_reason);
    layout->addWidget(m_unit);
    layout->addWidget(m_phone);
    layout->addWidget(m_time);
    layout->addWidget(m_label);
    // The stretch takes the spare height, keeping the lines together at the top and the button at
    // the bottom.
    layout->addStretch(1);
    layout->addWidget(m_reprint, 0, Qt::AlignLeft);
    connect(m_reprint, &QPushButton::clicked, this, [this] { Q_EMIT ReprintClicked(m_index); });
    // Comes last because Show touches every child widget and, through ShowReason, the layout.
    Show(SlotStatus{});
}

void SlotTile::Show(const SlotStatus &status) {
    m_state = status.State;
    m_title->setText(QCoreApplication::translate("Station", "Gniazdo %1").arg(status.Label));
    m_title->setToolTip(status.Port);
    m_stateText->setText(StateText(status));
    const bool programming = status.State == SlotState::Programming;
    m_progress->setVisible(programming);
    // The range goes in before the value, since QProgressBar ignores a value outside its range. A
    // ProgressMax of 0 gives the range 0 to 0, which Qt shows as a busy bar.
    m_progress->setRange(0, status.ProgressMax);
    m_progress->setValue(status.Progress);
    m_progress->setFormat(status.Step);
    m_reason->setVisible(status.State == SlotState::Failed);
    // The full reason is stored before ShowReason, which cuts its one line from this member.
    m_reasonText = status.Reason;
    m_reason->setToolTip(status.Reason);
    ShowReason();
    m_unit->setText(status.Unit.isEmpty()
                        ? QString()
                        : QCoreApplication::translate("Station", "Kod: %1").arg(status.Unit));
    m_phone->setText(status.Phone.isEmpty()
                         ? QString()
                         : QCoreApplication::translate("Station", "Telefon: %1").arg(status.Phone));
    // A negative duration means there is no time to show, while 0 is shown as a time. 12345 ms
    // becomes 12.3, with the decimal sign of the default locale.
    m_time->setText(status.DurationMs < 0
                        ? QString()
                        : QCoreApplication::translate("Station", "Czas: %1 s")
                              .arg(QLocale().toString(status.DurationMs / 1000.0, 'f', 1)));
    m_label->setText(LabelText(status));
    m_label->setToolTip(m_label->text());
    // An empty line keeps no room: what is said stays together under the state.
    for (QLabel *line : {m_unit, m_phone, m_time, m_label}) {
        line->setVisible(!line->text().isEmpty());
    }
    // The flag alone is not enough: the button also disappears as soon as the slot leaves Passed.
    m_reprint->setVisible(status.CanReprint && status.State == SlotState::Passed);
    Paint();
}

// Show leaves this mark alone, so the choice outlasts status updates until it is changed here.
void SlotTile::SetChosen(bool chosen) {
    m_chosen = chosen;
    Paint();
}

// Any mouse button counts. A left press on the reprint button is taken by that button and does not
// arrive here.
void SlotTile::mousePressEvent(QMouseEvent *event) {
    QFrame::mousePressEvent(event);
    Q_EMIT Clicked(m_index);
}

void SlotTile::Paint() {
    // Colours that read from a step away; text in white on the strong ones.
    QString background = QStringLiteral("#eceff1");
    QString text = QStringLiteral("#263238");
    switch (m_state) {
    case SlotState::Waiting:
        break;
    case SlotState::NoPort:
        background = QStringLiteral("#9e9e9e");
        text = QStringLiteral("#ffffff");
        break;
    case SlotState::Programming:
        background = QStringLiteral("#bbdefb");
        text = QStringLiteral("#0d47a1");
        break;
    case SlotState::Passed:
        background = QStringLiteral("#2e7d32");
        text = QStringLiteral("#ffffff");
        break;
    case SlotState::Failed:
        background = QStringLiteral("#c62828");
        text = QStringLiteral("#ffffff");
        break;
    }
    // The border depends on the choice alone, so a chosen tile keeps its state's colours.
    const QString border =
        m_chosen ? QStringLiteral("6px solid #ff8f00") : QStringLiteral("2px solid #90a4ae");
    // The selectors name the class, so renaming SlotTile means changing them too. Labels are
    // transparent to let the tile's background through.
    setStyleSheet(QStringLiteral("SlotTile { background: %1; border: %2; border-radius: 8px; }"
                                 " SlotTile QLabel { color: %3; background: transparent; }")
                      .arg(background, border, text));
}

void SlotTile::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    ShowReason();
}

// Cuts from the stored text, not from what the label shows, so a tile that grows gets its words
// back. A contents width of 300 less margins of 16 and 16 leaves 268 pixels; a negative result
// counts as 0.
void SlotTile::ShowReason() {
    const QMargins margins = layout()->contentsMargins();
    const int width = contentsRect().width() - margins.left() - margins.right();
    m_reason->setText(
        m_reason->fontMetrics().elidedText(m_reasonText, Qt::ElideRight, std::max(width, 0)));
}
