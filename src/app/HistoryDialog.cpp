/*
 * Lists the operations recorded for one device and lets the user pick one whose configuration is
 * to be loaded. The constructor wires the table and buttons, then fills the list once: one or two
 * queries to the store are merged, ordered newest first and handed to the table model, which turns
 * each record into Polish words as the view asks for cells. Selecting a row decides whether
 * loading is allowed; the load button only keeps a copy of the record and accepts the dialog, so
 * applying it is left to whoever opened it.
 */
#include "HistoryDialog.h"

#include "ui_HistoryDialog.h"

#include "history/HistoryStore.h"
#include "ui/FieldCaptions.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSet>

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// "master.RoutePort[3]: 2003 → 4000", as the log shows a change; a secret is "***" already.
QString ChangeText(const HistoryChange &change) {
    // A cleared field would otherwise leave nothing after the arrow: "12" changed to empty shows
    // as 12 → "".
    const auto shown = [](const QString &value) {
        return value.isEmpty() ? QStringLiteral("\"\"") : value;
    };
    // All three texts go in with one arg call, so a value that itself contains "%2" is not taken
    // for a place marker.
    return QStringLiteral("%1: %2 → %3").arg(change.Key, shown(change.Old), shown(change.New));
}

} // namespace

QString HistoryActionWords(HistoryAction action) {
    switch (action) {
    case HistoryAction::Read:
        return QStringLiteral("odczyt");
    case HistoryAction::Write:
        return QStringLiteral("zapis");
    case HistoryAction::Verify:
        return QStringLiteral("weryfikacja");
    case HistoryAction::Print:
        return QStringLiteral("wydruk etykiety");
    // Leaves the switch so that every path ends in a return; with no default label, a compiler can
    // still warn when a new action has no words here.
    case HistoryAction::Restore:
        break;
    }
    return QStringLiteral("przywrócenie");
}

QString HistoryOutcomeWords(HistoryOutcome outcome) {
    switch (outcome) {
    case HistoryOutcome::Read:
        return QStringLiteral("odczytano");
    case HistoryOutcome::Verified:
        return QStringLiteral("zapisano i sprawdzono");
    case HistoryOutcome::Written:
        return QStringLiteral("zapisano");
    case HistoryOutcome::Unchanged:
        return QStringLiteral("bez zmian");
    case HistoryOutcome::Differs:
        return QStringLiteral("niezgodność");
    case HistoryOutcome::Failed:
        return QStringLiteral("błąd");
    case HistoryOutcome::Refused:
        return QStringLiteral("odrzucono");
    case HistoryOutcome::Printed:
        return QStringLiteral("wydrukowano");
    case HistoryOutcome::Stopped:
        break;
    }
    return QStringLiteral("przerwano");
}

// A record stamped 10:00:00 UTC shows as 12:00:00 on a station two hours ahead. Only the text is
// converted; sorting uses the stored time.
QString HistoryLocalTime(const QDateTime &time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

HistoryTableModel::HistoryTableModel(QObject *parent) : QAbstractTableModel(parent) {}

// The reset makes attached views drop their rows and selection, so no index into the old list
// stays in use.
void HistoryTableModel::SetRecords(QList<HistoryRecord> records) {
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

// A valid parent is a cell, and cells of a flat table have no children.
int HistoryTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

int HistoryTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_records.size()) {
        return {};
    }
    const HistoryRecord &record = m_records.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Time:
            return HistoryLocalTime(record.Time);
        case Operation:
            return HistoryActionWords(record.Action);
        case Block:
            // A label belongs to no block.
            return HistoryHasBlock(record) ? BlockWords(record.Block) : QString();
        case Outcome:
            return HistoryOutcomeWords(record.Outcome);
        case Changed: {
            QStringList changes;
            for (const HistoryChange &change : record.Changed) {
                changes.append(ChangeText(change));
            }
            return changes.join(QStringLiteral("; "));
        }
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        // The reason in Polish, as the window speaks: from its code when the record has one,
        // whatever the language of the run that made it.
        if (index.column() == Outcome && !HistoryReasonShown(record).isEmpty()) {
            return HistoryReasonShown(record);
        }
        // The same changes as in the cell, but one to a line, since a long list is cut off in the
        // column.
        if (index.column() == Changed && !record.Changed.isEmpty()) {
            QStringList changes;
            for (const HistoryChange &change : record.Changed) {
                changes.append(ChangeText(change));
            }
            return changes.join(QLatin1Char('\n'));
        }
        if (index.column() == Time) {
            // Where it was done, for a store shared by several stations.
            return QStringLiteral("%1, %2, %3").arg(record.Station, record.Operator, record.Port);
        }
    }
    return {};
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers get no text, so the records are not numbered.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case Time:
        return QStringLiteral("Czas");
    case Operation:
        return QStringLiteral("Operacja");
    case Block:
        return QStringLiteral("Blok");
    case Outcome:
        return QStringLiteral("Wynik");
    case Changed:
        return QStringLiteral("Zmienione pola");
    default:
        return {};
    }
}

HistoryDialog::HistoryDialog(const HistoryLocation &location, const DeviceListing &listing,
                             QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::HistoryDialog>()) {
    m_ui->setupUi(this);
    // Replaces the whole set of flags, which leaves no minimise or maximise button. It belongs
    // before the dialog is shown, because changing the flags hides a visible window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Enter in the table must not lay a configuration over the records behind the user's back.
    for (QPushButton *button : {m_ui->HistoryLoadButton, m_ui->HistoryCloseButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    m_ui->HistoryTable->setModel(&m_model);
    m_ui->HistoryTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_ui->HistoryTable->horizontalHeader()->setStretchLastSection(true);
    m_ui->HistoryLoadButton->setEnabled(false);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would watch the old one.
    connect(m_ui->HistoryTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HistoryDialog::SelectionChanged);
    connect(m_ui->HistoryLoadButton, &QPushButton::clicked, this, &HistoryDialog::LoadClick);
    connect(m_ui->HistoryCloseButton, &QPushButton::clicked, this, &QDialog::reject);
    Fill(location, listing);
}

// Defined here, where the generated form class is complete, as the owning pointer needs to delete
// it.
HistoryDialog::~HistoryDialog() = default;

void HistoryDialog::Fill(const HistoryLocation &location, const DeviceListing &listing) {
    m_ui->HistoryDeviceLabel->setText(QStringLiteral("Urządzenie: %1").arg(listing.Words));
    QList<HistoryRecord> records;
    QList<HistoryRecord> sessionRecords;
    {
        // A connection of this thread, for this listing alone: the writer's belongs to its own.
        HistoryStore store;
        const HistoryStore::OpenResult opened = store.Open(location, false);
        if (opened == HistoryStore::OpenResult::Opened) {
            records = store.Find(listing.Filter);
            // The second query runs only after a clean first one, so the error checked below is
            // still the first query's if that failed.
            if (!listing.Run.isEmpty() && store.Error().isEmpty()) {
                sessionRecords = store.Find(listing.SessionFilter);
            }
        }
        // A store that does not exist yet is no error: the table stays empty and the note says so.
        if (opened == HistoryStore::OpenResult::Missing) {
            m_ui->HistoryNoteLabel->setText(QStringLiteral("Historia jest jeszcze pusta."));
            return;
        }
        // Nothing is listed after a failure, not even what the first query found when the second
        // one went wrong.
        if (opened != HistoryStore::OpenResult::Opened || !store.Error().isEmpty()) {
            m_ui->HistoryNoteLabel->setText(
                QStringLiteral("Nie można odczytać historii: %1").arg(store.Error()));
            return;
        }
    }
    // The store applied the conditions before the limit: a full list is the newest of this
    // device's records, whatever other stations share the store.
    const bool full = records.size() >= listing.Filter.Last && listing.Filter.Last > 0;
    // Both queries can return the same record, so the session's are added only when their Id is
    // not listed yet.
    if (!listing.Run.isEmpty()) {
        QSet<QString> listed;
        for (const HistoryRecord &record : std::as_const(records)) {
            listed.insert(record.Id);
        }
        for (const HistoryRecord &record : std::as_const(sessionRecords)) {
            if (!listed.contains(record.Id)) {
                records.append(record);
            }
        }
        // The store's own order: time, then run, then the place in the run.
        std::sort(
            records.begin(), records.end(), [](const HistoryRecord &a, const HistoryRecord &b) {
                // Records with equal times keep a fixed order this way, which the trimming below
                // relies on to drop the right ones.
                return std::tie(a.Time, a.Run, a.Sequence) < std::tie(b.Time, b.Run, b.Sequence);
            });
        // The oldest stand first, so the surplus goes from the front: with a limit of 3, records 1
        // to 4 become 2 to 4.
        if (listing.Filter.Last > 0 && records.size() > listing.Filter.Last) {
            records.erase(records.begin(), records.end() - listing.Filter.Last);
        }
    }
    // Newest first: the operation just done is the one looked for most often.
    std::reverse(records.begin(), records.end());
    if (records.isEmpty()) {
        m_ui->HistoryNoteLabel->setText(
            QStringLiteral("Brak zapisanych operacji na tym urządzeniu."));
    } else if (full) {
        m_ui->HistoryNoteLabel->setText(
            QStringLiteral("Pokazano %1 najnowszych wpisów.").arg(listing.Filter.Last));
    }
    // Comes last because the move empties the list, which the note above still has to examine.
    m_model.SetRecords(std::move(records));
}

// The size is tested first, so an empty selection never reaches first(). The view shows the model
// directly, without a sorting proxy, so its row number is also the record's place in the list.
void HistoryDialog::SelectionChanged() {
    const QModelIndexList rows = m_ui->HistoryTable->selectionModel()->selectedRows();
    // Only a record that says what the device held afterwards has a configuration to load.
    m_ui->HistoryLoadButton->setEnabled(rows.size() == 1 &&
                                        !m_model.Record(rows.first().row()).After.isEmpty());
}

// Checks the selection and the configuration again rather than rely on the button's state.
void HistoryDialog::LoadClick() {
    const QModelIndexList rows = m_ui->HistoryTable->selectionModel()->selectedRows();
    if (rows.size() != 1) {
        return;
    }
    const HistoryRecord &record = m_model.Record(rows.first().row());
    if (record.After.isEmpty()) {
        return;
    }
    // Copied before the dialog closes, so the choice does not depend on the model's list.
    m_chosen = record;
    accept();
}
