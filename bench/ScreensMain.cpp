// programator-screens: pictures of every window as the technician sees it after reading all
// three blocks from the simulated device, for checking captions, letters and layout by eye.
//
// Writes <folder>/<NN>-<name>.png for each of the ten windows and for the programming history
// of those reads (kept in a temporary store, not the user's), and <folder>/windows.txt, which
// lists every window's title, place and client size and every named control's class, place,
// text and state, marking captions wider than their control and controls that stick out of
// their parent.

#include "BoxCloser.h"
#include "DevSim.h"

#include "app/Application.h"
#include "app/HistoryDialog.h"
#include "app/Unit1.h"
#include "app/Unit9.h"
#include "link/PortNaming.h"
#include "ui/encoder/Unit2.h"
#include "ui/encoder/Unit3.h"
#include "ui/encoder/Unit4.h"
#include "ui/encoder/Unit5.h"
#include "ui/master/Unit6.h"
#include "ui/master/Unit8.h"
#include "ui/slave/Unit10.h"
#include "ui/slave/Unit7.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolTip>

#include <vector>

namespace {

struct Shot {
    const char *file;
    QWidget *window;
};

QString Quoted(const QString &text) {
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

QString Rect(const QRect &r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Width the control's caption needs beyond what it has, 0 when it fits.
int CaptionOverflow(QWidget *widget) {
    const QFontMetrics metrics = widget->fontMetrics();
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        return label->wordWrap() ? 0 : std::max(0, label->sizeHint().width() - label->width());
    }
    if (qobject_cast<QCheckBox *>(widget) != nullptr ||
        qobject_cast<QRadioButton *>(widget) != nullptr) {
        return std::max(0, widget->sizeHint().width() - widget->width());
    }
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        // A push button's hint has a generous minimum; the text itself with a small margin is
        // what must fit.
        const int needed = metrics.horizontalAdvance(button->text()) + 6;
        return std::max(0, needed - button->width());
    }
    if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        const int needed = metrics.horizontalAdvance(group->title()) + 16;
        return group->title().isEmpty() ? 0 : std::max(0, needed - group->width());
    }
    return 0;
}

bool IsCaption(const QWidget *widget) {
    return qobject_cast<const QLabel *>(widget) != nullptr ||
           qobject_cast<const QCheckBox *>(widget) != nullptr ||
           qobject_cast<const QRadioButton *>(widget) != nullptr;
}

// Controls whose area a caption's text runs into: the caption is drawn under them and looks
// cut off.
QStringList TextRunsUnder(QWidget *caption) {
    QStringList names;
    QWidget *parent = caption->parentWidget();
    if (parent == nullptr || !IsCaption(caption)) {
        return names;
    }
    const QRect text(caption->pos(), QSize(std::min(caption->sizeHint().width(), caption->width()),
                                           caption->height()));
    for (QWidget *sibling : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (sibling != caption && !IsCaption(sibling) && sibling->isVisibleTo(parent) &&
            !sibling->isWindow() && sibling->geometry().intersects(text)) {
            names.append(sibling->objectName());
        }
    }
    return names;
}

// How far a control inside a group box reaches above the box's frame line, 0 when it does
// not.
int AboveGroupFrame(QWidget *widget) {
    auto *group = qobject_cast<QGroupBox *>(widget->parentWidget());
    if (group == nullptr) {
        return 0;
    }
    // The style draws the frame's top line where the contents area begins, under the title.
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame;
    if (!group->title().isEmpty()) {
        option.subControls |= QStyle::SC_GroupBoxLabel;
    }
    const QRect contents = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                          QStyle::SC_GroupBoxContents, group);
    return std::max(0, contents.top() - widget->geometry().top());
}

QString Describe(QWidget *widget) {
    QString text;
    if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        text = QStringLiteral("title ") + Quoted(group->title());
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        text = QStringLiteral("text ") + Quoted(button->text());
        if (button->isCheckable()) {
            text += button->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
        }
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        text = QStringLiteral("text ") + Quoted(label->text());
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        const bool masked = edit->echoMode() != QLineEdit::Normal;
        text = QStringLiteral("text ") +
               (masked ? QStringLiteral("(%1 characters, masked)").arg(edit->text().size())
                       : Quoted(edit->text()));
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) {
            items.append(combo->itemText(i));
        }
        text = QStringLiteral("text %1 editable %2 items [%3]")
                   .arg(Quoted(combo->currentText()))
                   .arg(combo->isEditable() ? QStringLiteral("yes") : QStringLiteral("no"))
                   .arg(items.join(QLatin1Char(',')));
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget)) {
        text = QStringLiteral("text ") + Quoted(memo->toPlainText());
    }
    return text;
}

void DescribeWindow(QTextStream &out, const QString &file, QWidget *window) {
    out << file << ": title " << Quoted(window->windowTitle()) << ", at " << window->pos().x()
        << ',' << window->pos().y() << ", client " << window->width() << 'x' << window->height()
        << ", focus on "
        << (window->focusWidget() != nullptr ? window->focusWidget()->objectName()
                                             : QStringLiteral("nothing"))
        << '\n';
    for (QWidget *child : window->findChildren<QWidget *>()) {
        const QString name = child->objectName();
        // Other windows (the dialogs are children of the programming window) get their own
        // entry.
        if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) || child->window() != window) {
            continue;
        }
        QWidget *parent = child->parentWidget();
        QStringList notes;
        if (!child->isVisibleTo(window)) {
            notes.append(QStringLiteral("hidden"));
        }
        if (!child->isEnabled()) {
            notes.append(QStringLiteral("disabled"));
        }
        if (auto *button = qobject_cast<QPushButton *>(child);
            button != nullptr && (button->isDefault() || button->autoDefault())) {
            // A default button is pressed by Enter anywhere in its window.
            notes.append(button->isDefault() ? QStringLiteral("default")
                                             : QStringLiteral("auto-default"));
        }
        if (child->hasFocus()) {
            notes.append(QStringLiteral("focus"));
        }
        if (const int overflow = CaptionOverflow(child); overflow > 0) {
            notes.append(QStringLiteral("CAPTION NEEDS %1 PX MORE").arg(overflow));
        }
        if (const QStringList under = TextRunsUnder(child); !under.isEmpty()) {
            notes.append(QStringLiteral("TEXT RUNS UNDER ") + under.join(QLatin1Char(' ')));
        }
        if (const int above = AboveGroupFrame(child); above > 0 && child->isVisibleTo(window)) {
            notes.append(QStringLiteral("STARTS %1 PX ABOVE THE FRAME LINE").arg(above));
        }
        if (parent != nullptr && child->isVisibleTo(window) &&
            !parent->rect().contains(child->geometry())) {
            notes.append(QStringLiteral("OUTSIDE ITS PARENT"));
        }
        out << "  " << child->metaObject()->className() << ' ' << name << " in "
            << (parent != nullptr ? parent->objectName() : QString()) << " at "
            << Rect(child->geometry()) << ' ' << Describe(child);
        if (!notes.isEmpty()) {
            out << " [" << notes.join(QStringLiteral(", ")) << ']';
        }
        out << '\n';
    }
    out << '\n';
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("programator-screens"));
    ApplyLookAndFeel(app);
    QTextStream err(stderr);

    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        err << "usage: programator-screens <folder for the pictures>\n";
        return 2;
    }
    const QDir folder(arguments.at(1));
    if (!folder.mkpath(QStringLiteral("."))) {
        err << "cannot create " << folder.path() << '\n';
        return 1;
    }

    // The reads made for the pictures are nobody's history but the pictures' own.
    QTemporaryDir history;
    if (!history.isValid()) {
        err << "cannot make a temporary folder\n";
        return 1;
    }
    qputenv("PROGRAMATOR_HISTORY",
            QFile::encodeName(history.filePath(QStringLiteral("history.sqlite"))));

    DevSim sim;
    if (!sim.Start()) {
        err << "cannot start the simulated device\n";
        return 1;
    }
    BoxCloser boxes;
    Programator programator;
    TForm1 &form1 = programator.Form1();

    // All three reads, so every button is enabled and the dialogs hold what the device holds.
    form1.Button1Click();
    form1.Button8Click();
    form1.Button14Click();
    QStringList disabled;
    for (QPushButton *button : form1.findChildren<QPushButton *>()) {
        if (!button->isEnabled()) {
            disabled.append(button->objectName());
        }
    }
    if (!disabled.isEmpty() || !boxes.texts.isEmpty()) {
        err << "the reads did not all succeed; disabled: " << disabled.join(QLatin1Char(' '))
            << "; boxes: " << boxes.texts.join(QStringLiteral(" / ")) << '\n';
        return 1;
    }

    std::vector<Shot> shots{
        {"01-port-komunikacyjny", &programator.Form9()},
        {"02-programator", &form1},
        {"03-baza", &programator.Form2()},
        {"04-gps", &programator.Form3()},
        {"05-wejscia-i-wyjscia", &programator.Form4()},
        {"06-pakiet-informacyjny", &programator.Form5()},
        {"07-rs485-gprs", &programator.Form6()},
        {"08-siec-gprs", &programator.Form7()},
        {"09-test", &programator.Form8()},
        {"10-licznik-km", &programator.Form10()},
    };
    // What "Historia…" shows after the three reads.
    programator.History().WaitForWriter();
    HistoryDialog historyDialog(programator.History().Location(),
                                programator.History().Listing(PortDeviceName(0)), &form1);
    shots.push_back({"11-historia", &historyDialog});

    QFile listing(folder.filePath(QStringLiteral("windows.txt")));
    if (!listing.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        err << "cannot write " << listing.fileName() << '\n';
        return 1;
    }
    QTextStream out(&listing);
    int failures = 0;
    for (const Shot &shot : shots) {
        const QString file = QString::fromLatin1(shot.file) + QStringLiteral(".png");
        QWidget *window = shot.window;
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) {
            err << file << ": the window was never exposed\n";
            ++failures;
            window->hide();
            continue;
        }
        // Let pending layout and paint events run before the picture is taken.
        QTest::qWait(150);
        DescribeWindow(out, file, window);
        if (!window->grab().save(folder.filePath(file))) {
            err << file << ": cannot save\n";
            ++failures;
        }
        window->hide();
        QTest::qWait(50);
    }
    out.flush();

    // The port window once more with COM 2's tooltip up, as a technician sees it on hovering:
    // a tooltip is a window of its own, so the picture is taken from the screen.
    {
        const QString file = QStringLiteral("01-port-komunikacyjny-podpowiedz.png");
        TForm9 &form9 = programator.Form9();
        form9.show();
        if (QTest::qWaitForWindowExposed(&form9)) {
            auto *item = form9.findChild<QRadioButton *>(QStringLiteral("RadioButton2"));
            QToolTip::showText(item->mapToGlobal(QPoint(item->width() / 2, item->height())),
                               item->toolTip(), item);
            QTest::qWait(400);
            const QRect area = form9.frameGeometry().adjusted(0, 0, 360, 40);
            if (!QGuiApplication::primaryScreen()
                     ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                     .save(folder.filePath(file))) {
                err << file << ": cannot save\n";
                ++failures;
            }
            QToolTip::hideText();
        } else {
            err << file << ": the window was never exposed\n";
            ++failures;
        }
        form9.hide();
    }
    if (!boxes.texts.isEmpty()) {
        err << "message boxes shown: " << boxes.texts.join(QStringLiteral(" / ")) << '\n';
        ++failures;
    }
    QTextStream(stdout) << "pictures and windows.txt in " << folder.absolutePath() << '\n';
    return failures == 0 ? 0 : 1;
}
