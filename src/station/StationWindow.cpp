/*
 * Puts the slots, the day's counters and the scan field before the operator, and leaves the
 * programming itself to StationSlots. A scanned code ends with Enter and goes through the checks
 * in Scan to a slot; changes come back as signals that redraw one tile or the counters. The
 * keyboard focus returns to the scan field after clicks and message boxes, so the next code lands
 * there. Nothing is watched until Start is called, and both closing and destroying the window wait
 * for running jobs to end.
 */
#include "StationWindow.h"

#include "SlotTile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The name is the Qt object name, by which findChild can reach the label; it is not shown. The
// text is filled in by ShowCounters.
QLabel *CounterLabel(QWidget *parent, const QString &name) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSize(16);
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Columns of tiles: up to four slots two by two, then three and four abreast.
int ColumnsFor(int slots) {
    // Five slots give three columns and two rows; ten give four columns and three rows. No slots
    // give 0, which is harmless because the loop that divides by it then does not run.
    if (slots <= 2) {
        return slots;
    }
    if (slots <= 4) {
        return 2;
    }
    if (slots <= 9) {
        return 3;
    }
    return 4;
}

} // namespace

// The setup is held by reference here and in the slots, so it must outlive the window.
StationWindow::StationWindow(StationSetup &setup, QWidget *parent)
    : QWidget(parent), m_setup(setup), m_slots(std::make_unique<StationSlots>(setup)),
      m_counters(std::make_unique<StationCounters>(setup.Plan.History, setup.Job.Name)) {
    setObjectName(QStringLiteral("StationWindow"));
    setWindowTitle(
        QCoreApplication::translate("Station", "Stanowisko produkcyjne – %1").arg(setup.Job.Name));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    // The job, shown and not changeable: the operator cannot program a wrong configuration.
    auto *header = new QHBoxLayout;
    auto *jobName = new QLabel(setup.Job.Name, this);
    jobName->setObjectName(QStringLiteral("JobName"));
    QFont jobFont = jobName->font();
    jobFont.setPointSize(22);
    jobFont.setBold(true);
    jobName->setFont(jobFont);
    auto *profile = new QLabel(QCoreApplication::translate("Station", "Profil: %1")
                                   .arg(QFileInfo(setup.Job.Profile).fileName()),
                               this);
    profile->setObjectName(QStringLiteral("Profile"));
    QFont profileFont = profile->font();
    profileFont.setPointSize(14);
    profile->setFont(profileFont);
    profile->setToolTip(setup.Job.Profile);
    header->addWidget(jobName);
    header->addSpacing(24);
    header->addWidget(profile);
    header->addStretch(1);
    m_passed = CounterLabel(this, QStringLiteral("Passed"));
    m_failed = CounterLabel(this, QStringLiteral("Failed"));
    m_total = CounterLabel(this, QStringLiteral("Total"));
    m_perHour = CounterLabel(this, QStringLiteral("PerHour"));
    m_passed->setStyleSheet(QStringLiteral("color: #2e7d32;"));
    m_failed->setStyleSheet(QStringLiteral("color: #c62828;"));
    for (QLabel *counter : {m_passed, m_failed, m_total, m_perHour}) {
        header->addSpacing(18);
        header->addWidget(counter);
    }
    layout->addLayout(header);

    auto *scanRow = new QHBoxLayout;
    auto *scanCaption = new QLabel(QCoreApplication::translate("Station", "Kod urządzenia:"), this);
    QFont scanFont = scanCaption->font();
    scanFont.setPointSize(14);
    scanCaption->setFont(scanFont);
    m_scanner = new QLineEdit(this);
    m_scanner->setObjectName(QStringLiteral("Scanner"));
    m_scanner->setFont(scanFont);
    m_scanner->setMinimumWidth(260);
    m_scanner->setPlaceholderText(QCoreApplication::translate("Station", "zeskanuj kod"));
    m_scanHint = new QLabel(this);
    m_scanHint->setObjectName(QStringLiteral("ScanHint"));
    m_scanHint->setFont(scanFont);
    scanRow->addWidget(scanCaption);
    scanRow->addWidget(m_scanner);
    scanRow->addSpacing(12);
    scanRow->addWidget(m_scanHint, 1);
    layout->addLayout(scanRow);

    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    const int columns = ColumnsFor(m_slots->Count());
    for (int i = 0; i < m_slots->Count(); ++i) {
        auto *tile = new SlotTile(i, this);
        // Tiles fill row by row: with three columns, slot 4 lands in row 1, column 1, both counted
        // from 0.
        grid->addWidget(tile, i / columns, i % columns);
        m_tiles.append(tile);
        connect(tile, &SlotTile::Clicked, this, [this](int slot) { ChooseTile(slot); });
        connect(tile, &SlotTile::ReprintClicked, this, [this](int slot) {
            m_slots->Reprint(slot);
            m_scanner->setFocus();
        });
        // Drawn by hand once, as SlotChanged is not connected yet and the slots have not started.
        tile->Show(m_slots->Status(i));
    }
    layout->addLayout(grid, 1);
    m_historyProblem = new QLabel(this);
    m_historyProblem->setObjectName(QStringLiteral("HistoryProblem"));
    m_historyProblem->setWordWrap(true);
    m_historyProblem->setStyleSheet(QStringLiteral("color: #b71c1c;"));
    m_historyProblem->hide();
    layout->addWidget(m_historyProblem);

    connect(m_scanner, &QLineEdit::returnPressed, this, [this] {
        const QString code = m_scanner->text();
        // The field is emptied before Scan, which may open a box and stay there; the next code
        // must not be appended to this one.
        m_scanner->clear();
        Scan(code);
    });
    // Connected before Start, whose first poll may already change slots.
    connect(m_slots.get(), &StationSlots::SlotChanged, this, [this](int slot) { ShowSlot(slot); });
    connect(m_slots.get(), &StationSlots::RecordsStored, m_counters.get(),
            &StationCounters::Refresh);
    connect(m_slots.get(), &StationSlots::HistoryProblem, this, [this](const QString &problem) {
        m_historyProblem->setText(QCoreApplication::translate(
                                      "Station", "Historia: %1 Zapisy czekają w lokalnej kolejce.")
                                      .arg(problem.simplified()));
        m_historyProblem->show();
    });
    connect(m_counters.get(), &StationCounters::Changed, this, [this] { ShowCounters(); });
    // Gives the labels their text before the first refresh, so the header does not open empty.
    ShowCounters();
    SayNextSlot();
    m_scanner->setFocus();
}

StationWindow::~StationWindow() {
    // Covers a window destroyed without being closed. It has to run here, while the tiles still
    // exist, because results that come in during the wait are drawn on them.
    m_slots->StopAndWait();
}

void StationWindow::Start() {
    m_slots->Start();
    // Asked for once here because RecordsStored comes only after new records; without it the
    // counters would not show earlier units until the next one ends.
    m_counters->Refresh();
    m_scanner->setFocus();
}

void StationWindow::ShowSlot(int slot) {
    m_tiles.at(slot)->Show(m_slots->Status(slot));
    // A chosen slot that can no longer take a code is let go, so the next scan and the hint move
    // on to another slot.
    if (m_chosen == slot && !m_slots->TakesScan(slot)) {
        ChooseTile(-1);
    }
    SayNextSlot();
}

void StationWindow::ShowCounters() {
    const HistoryUnitCounts &counts = m_counters->Counts();
    m_passed->setText(QCoreApplication::translate("Station", "Dobre: %1").arg(counts.Passed));
    m_failed->setText(QCoreApplication::translate("Station", "Błędne: %1").arg(counts.Failed));
    m_total->setText(QCoreApplication::translate("Station", "Razem dziś: %1").arg(counts.Total()));
    const std::optional<double> perHour = m_counters->UnitsPerHour();
    // The rate is rounded to a whole number, so 41.6 reads 42; a dash stands in while there is no
    // rate.
    m_perHour->setText(
        QCoreApplication::translate("Station", "Na godzinę: %1")
            .arg(perHour ? QLocale().toString(std::lround(*perHour)) : QStringLiteral("–")));
}

// Passing -1 always clears the choice, since TakesScan refuses it. Clicking a tile that cannot
// take a scan clears an earlier choice as well.
void StationWindow::ChooseTile(int slot) {
    // A second click on the chosen tile lets the scan go to the next waiting slot again.
    m_chosen = slot == m_chosen || !m_slots->TakesScan(slot) ? -1 : slot;
    for (int i = 0; i < m_tiles.size(); ++i) {
        m_tiles.at(i)->SetChosen(i == m_chosen);
    }
    SayNextSlot();
    m_scanner->setFocus();
}

void StationWindow::SayNextSlot() {
    // Uses the same lookup as Scan, so the slot named in the hint is the one the next code goes to
    // if nothing changes before then.
    const int next = m_slots->SlotForScan(m_chosen);
    m_scanHint->setText(
        next < 0 ? QCoreApplication::translate("Station", "Żadne gniazdo nie czeka na kod.")
                 : QCoreApplication::translate("Station", "Następny kod trafi do gniazda %1.")
                       .arg(m_slots->Status(next).Label));
}

void StationWindow::Warn(const QString &objectName, const QString &text) {
    QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box.setObjectName(objectName);
    // The box runs its own event loop: ports are still polled and jobs go on behind it, so slot
    // state read before the call may be out of date after it.
    box.exec();
    m_scanner->setFocus();
}

bool StationWindow::Ask(const QString &objectName, const QString &text) {
    QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setObjectName(objectName);
    box.button(QMessageBox::Yes)->setText(QCoreApplication::translate("Station", "Tak"));
    box.button(QMessageBox::No)->setText(QCoreApplication::translate("Station", "Nie"));
    // A scanner's stray Enter must not confirm.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // Escape counts as No, so yes needs a deliberate press of that button.
    const bool yes = box.exec() == QMessageBox::Yes;
    m_scanner->setFocus();
    return yes;
}

// Nothing is assigned until the last line, so each early return leaves the slots as they were and
// the operator can simply scan again.
void StationWindow::Scan(const QString &scanned) {
    const QString code = scanned.trimmed();
    // The stop at closing keeps handling events, so a code could still arrive then; it must not
    // reach a slot.
    if (code.isEmpty() || m_closing) {
        return;
    }
    // One identity must not be on two devices at a time. A unit that has already finished is not
    // caught here but by the question about an earlier pass.
    const int holder = m_slots->SlotOfUnit(code);
    if (holder >= 0) {
        Warn(QStringLiteral("UnitInSlotBox"),
             QCoreApplication::translate("Station", "Kod %1 jest już przypisany do gniazda %2.")
                 .arg(code, m_slots->Status(holder).Label));
        return;
    }
    // Stays null when the vars are not keyed by unit, and AssignUnit accepts that. With keyed vars
    // an unknown code ends here, before it can take up a slot.
    const DeviceVars *row = nullptr;
    if (m_setup.VarsByUnit) {
        row = VarsForUnit(m_setup.Plan.Vars, code);
        if (row == nullptr) {
            Warn(QStringLiteral("NoRowBox"),
                 QCoreApplication::translate("Station",
                                             "Kodu %1 nie ma w pliku %2. Nic nie zostało wysłane.")
                     .arg(code, QFileInfo(m_setup.Job.Vars).fileName()));
            return;
        }
    }
    const int slot = m_slots->SlotForScan(m_chosen);
    if (slot < 0) {
        Warn(QStringLiteral("NoSlotBox"),
             QCoreApplication::translate(
                 "Station",
                 "Żadne gniazdo nie czeka na kod. Wyjmij zaprogramowane urządzenie i zeskanuj "
                 "kod ponownie."));
        return;
    }
    // A unit that passed before may be programmed again, but only after the operator agrees.
    const std::optional<QDateTime> passed = m_counters->LastPass(code);
    if (passed) {
        const QString when = QLocale().toString(passed->toLocalTime(), QLocale::ShortFormat);
        if (!Ask(QStringLiteral("PassedBeforeBox"),
                 QCoreApplication::translate(
                     "Station",
                     "Urządzenie %1 zostało już poprawnie zaprogramowane (%2). Programować je "
                     "ponownie?")
                     .arg(code, when))) {
            return;
        }
        // The box took its time: the slot may have been taken meanwhile.
        if (!m_slots->TakesScan(slot)) {
            return;
        }
    }
    // A choice serves one code. It is cleared before the assignment, with the target already held
    // in slot, so the next code follows the usual order.
    ChooseTile(-1);
    m_slots->AssignUnit(slot, code, row);
}

void StationWindow::closeEvent(QCloseEvent *event) {
    // At most one question is asked: running jobs come first, and waiting labels are asked about
    // only when nothing is being programmed.
    if (m_slots->Programming() > 0 && !m_closing) {
        if (!Ask(QStringLiteral("CloseWhileProgrammingBox"),
                 QCoreApplication::translate(
                     "Station",
                     "Trwa programowanie (gniazd: %1). Zatrzymać je po bieżącym kroku i zamknąć "
                     "okno?")
                     .arg(m_slots->Programming()))) {
            event->ignore();
            return;
        }
    } else if (m_slots->PendingLabels() > 0 && !m_closing) {
        if (!Ask(QStringLiteral("CloseWithLabelsBox"),
                 QCoreApplication::translate(
                     "Station", "Etykiety czekają na drukarkę (%1). Zamknąć mimo to? Nie zostaną "
                                "wydrukowane.")
                     .arg(m_slots->PendingLabels()))) {
            // Ignoring the event keeps the window open, and the labels stay in the queue.
            event->ignore();
            return;
        }
    }
    // Set before the wait, which goes on handling events: a second attempt to close then asks
    // nothing, and Scan drops any code that arrives.
    m_closing = true;
    m_scanner->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // Each slot ends the step under way (a slave write whole), its records are stored, then
    // the window goes.
    m_slots->StopAndWait();
    // Accepted only after the wait, so the window stays up and shows the last results while the
    // slots finish.
    event->accept();
}
