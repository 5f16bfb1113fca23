#pragma once

// "Historia programowania": the records of one device in the programming history, newest
// first (time, operation, block, outcome, changed fields), from which "Wczytaj" picks the
// configuration that one of them left on the device. The dialog reads the store through a
// connection of its own, on the window's thread, opened and closed while it fills itself; the
// writer keeps its own connection on its own thread.

#include "WindowHistory.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class HistoryDialog;
}

// The listed records, one row each, in the order given.
class HistoryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Operation, Block, Outcome, Changed, ColumnCount };

    explicit HistoryTableModel(QObject *parent = nullptr);

    void SetRecords(QList<HistoryRecord> records);
    const HistoryRecord &Record(int row) const { return m_records.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<HistoryRecord> m_records;
};

// How the dialog and the log name a record's operation, block and outcome.
QString HistoryActionWords(HistoryAction action);
QString HistoryOutcomeWords(HistoryOutcome outcome);
// The record's time on this computer's clock: "2024-03-05 11:11:12".
QString HistoryLocalTime(const QDateTime &time);

class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    // Lists the device's records from the store at `location`.
    HistoryDialog(const HistoryLocation &location, const DeviceListing &listing,
                  QWidget *parent = nullptr);
    ~HistoryDialog() override;

    // The record whose configuration "Wczytaj" took; set once the dialog is accepted.
    const std::optional<HistoryRecord> &Chosen() const { return m_chosen; }

private:
    void Fill(const HistoryLocation &location, const DeviceListing &listing);
    void SelectionChanged();
    void LoadClick();

    std::unique_ptr<Ui::HistoryDialog> m_ui;
    HistoryTableModel m_model;
    std::optional<HistoryRecord> m_chosen;
};
