#pragma once

// What every window of the tool shares, and what every settings dialog adds to it.

#include <QDialog>

class QAbstractButton;
class QKeyEvent;
class QPoint;
class QShowEvent;

// Captions size themselves to their text, as on the system the windows were drawn for: the
// substitute font may be a little wider, and a caption must never be cut off. Captions grow
// to the right and never shrink.
void FitCaptions(QWidget &window);
void FitCaption(QWidget *caption);

// A fixed-size window at its own place on the screen, with the captions fitted and no default
// button.
void PlaceWindow(QWidget &window, const QPoint &position);

// A settings dialog: filled from its record each time it is opened, the given control focused
// the first time, "Akceptuj" copying the controls back and "Anuluj" leaving the record alone,
// and no key that closes it behind the user's back (neither button is a default or cancel
// button, so Enter and Escape do nothing by themselves).
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget *parent = nullptr);

    // Copies the record into the controls; runs each time the dialog is opened.
    virtual void FormActivate() = 0;
    // Copies the controls into the record; runs only when the user accepts.
    virtual void ControlsToSettings() = 0;

    void Button1Click(); // "Akceptuj": copies the controls back and closes
    void Button2Click(); // "Anuluj": closes without copying

protected:
    // Call after setupUi, with the dialog's "Akceptuj" and "Anuluj" buttons.
    void FinishSetup(const QPoint &position, QWidget *firstFocus, QAbstractButton *acceptButton,
                     QAbstractButton *cancelButton);
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
