// Printer destinations and the queue of labels: a raw printer on 127.0.0.1 that gets exactly
// the bytes, one connection per label; a printer down, then up; a printer that stays down; a
// folder of label files; a print server's `lp` (a script of the test's own on PATH).

#include "labels/LabelQueue.h"
#include "labels/LabelTemplate.h"
#include "labels/PrinterDestination.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <thread>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace std::chrono_literals;

namespace {

// A raw printer: keeps what each connection sent, in the order the connections came.
class RawPrinter : public QObject {
public:
    // A printer that takes connections and never reads them.
    bool Deaf = false;
    // At least this many bytes read, the next connection is cut (-1: none is).
    qint64 CloseAfter = -1;

    RawPrinter() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] { Accept(); });
    }

    bool Listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    void Close() { m_server.close(); }
    quint16 Port() const { return m_server.serverPort(); }

    QList<QByteArray> Labels;
    int Connections = 0;
    // Connections that ended: their labels are whole.
    int Closed = 0;

private:
    void Accept() {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            const qsizetype index = Labels.size();
            Labels.append(QByteArray());
            ++Connections;
            if (Deaf) {
                // Qt would read on its own into an unlimited buffer: this one stays full.
                socket->setReadBufferSize(1024);
                continue;
            }
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] {
                Labels[index].append(socket->readAll());
                if (CloseAfter >= 0 && Labels[index].size() >= CloseAfter) {
                    CloseAfter = -1;
                    socket->abort();
                }
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, index] {
                if (socket->isOpen()) {
                    Labels[index].append(socket->readAll());
                }
                ++Closed;
                socket->deleteLater();
            });
        }
    }

    QTcpServer m_server;
};

// A port nothing listens on (it was free a moment ago).
quint16 FreePort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return server.serverPort();
}

PrinterDestination Socket(quint16 port) {
    return PrinterDestination::Parse(QStringLiteral("socket://127.0.0.1:%1").arg(port));
}

QByteArray Bytes(int size, char seed) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(seed + i % 251);
    }
    return bytes;
}

} // namespace

class LabelQueueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void destinationParsed_data();
    void destinationParsed();
    void destinationRefused_data();
    void destinationRefused();
    void socketGetsEachLabelOnceOnItsOwnConnection();
    void printerDownThenUpGetsTheLabelOnce();
    void printerDownTooLongGivesUp();
    void connectionCutMidLabelIsRetried();
    void printerThatNeverReadsTimesOut();
    void folderGetsOneSafelyNamedFilePerLabel();
    void fileGetsLabelsAppended();
    void unwritableFolderWaitsThenGivesUp();
    void blockedDeviceWaitsWithoutBlocking();
    void lpGetsTheLabelOnStandardInput_data();
    void lpGetsTheLabelOnStandardInput();
    void lpRefusingIsRetried();

private:
    // A folder with a fake `lp` put first on PATH for the cups tests.
    QTemporaryDir m_bin;
    QByteArray m_path;
    void InstallLp(const QByteArray &script);
};

void LabelQueueTest::destinationParsed_data() {
    QTest::addColumn<QString>("dest");
    QTest::addColumn<PrinterDestination::Kind>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("port");
    using K = PrinterDestination::Kind;
    QTest::newRow("file") << "file:/var/spool/labels" << K::File << "/var/spool/labels" << 0;
    QTest::newRow("relative file") << "file:out/a.zpl" << K::File << "out/a.zpl" << 0;
    QTest::newRow("device node") << "file:/dev/usb/lp0" << K::File << "/dev/usb/lp0" << 0;
    QTest::newRow("socket by address")
        << "socket://127.0.0.1:9100" << K::Socket << "127.0.0.1" << 9100;
    QTest::newRow("socket by name")
        << "socket://zebra-1.local:6101" << K::Socket << "zebra-1.local" << 6101;
    QTest::newRow("socket IPv6") << "socket://[::1]:9100" << K::Socket << "::1" << 9100;
    QTest::newRow("socket trailing slash")
        << "socket://10.0.0.5:9100/" << K::Socket << "10.0.0.5" << 9100;
    QTest::newRow("cups") << "cups:Zebra_GK420d.hala-2" << K::Cups << "Zebra_GK420d.hala-2" << 0;
}

void LabelQueueTest::destinationParsed() {
    QFETCH(QString, dest);
    QFETCH(PrinterDestination::Kind, kind);
    QFETCH(QString, value);
    QFETCH(int, port);
    const PrinterDestination destination = PrinterDestination::Parse(dest);
    QCOMPARE(destination.Type, kind);
    switch (kind) {
    case PrinterDestination::Kind::File:
        QCOMPARE(destination.Path, value);
        break;
    case PrinterDestination::Kind::Socket:
        QCOMPARE(destination.Host, value);
        QCOMPARE(int(destination.Port), port);
        break;
    case PrinterDestination::Kind::Cups:
        QCOMPARE(destination.Queue, value);
        break;
    }
    // Described, it reads back the same.
    const PrinterDestination again = PrinterDestination::Parse(destination.Describe());
    QCOMPARE(again.Describe(), destination.Describe());
    QCOMPARE(again.Host, destination.Host);
    QCOMPARE(again.Port, destination.Port);
}

void LabelQueueTest::destinationRefused_data() {
    QTest::addColumn<QString>("dest");
    QTest::addColumn<LabelError::Kind>("kind");
    using K = LabelError::Kind;
    QTest::newRow("empty") << "" << K::BadDestination;
    QTest::newRow("bare path") << "/tmp/labels" << K::BadDestination;
    QTest::newRow("other scheme") << "http://printer:631/" << K::BadDestination;
    QTest::newRow("file without path") << "file:" << K::BadDestination;
    QTest::newRow("socket without port") << "socket://printer" << K::BadSocketAddress;
    QTest::newRow("socket port zero") << "socket://printer:0" << K::BadSocketAddress;
    QTest::newRow("socket port too big") << "socket://printer:65536" << K::BadSocketAddress;
    QTest::newRow("socket without host") << "socket://:9100" << K::BadSocketAddress;
    QTest::newRow("socket with user") << "socket://u@printer:9100" << K::BadSocketAddress;
    QTest::newRow("socket with path") << "socket://printer:9100/x" << K::BadSocketAddress;
    QTest::newRow("cups without queue") << "cups:" << K::BadQueueName;
    // A queue name that lp would take for an option, or that a shell would split.
    QTest::newRow("cups option") << "cups:-oraw" << K::BadQueueName;
    QTest::newRow("cups space") << "cups:a b" << K::BadQueueName;
    QTest::newRow("cups semicolon") << "cups:a;rm -rf x" << K::BadQueueName;
    QTest::newRow("cups slash") << "cups:a/b" << K::BadQueueName;
    QTest::newRow("cups letter beyond ASCII") << "cups:drukarkaŁ" << K::BadQueueName;
}

void LabelQueueTest::destinationRefused() {
    QFETCH(QString, dest);
    QFETCH(LabelError::Kind, kind);
    try {
        PrinterDestination::Parse(dest);
        QFAIL("the destination was taken");
    } catch (const LabelError &error) {
        QCOMPARE(error.What, kind);
        QCOMPARE(error.Source, dest);
    }
}

void LabelQueueTest::socketGetsEachLabelOnceOnItsOwnConnection() {
    RawPrinter printer;
    QVERIFY(printer.Listen());
    LabelQueue queue(Socket(printer.Port()), QStringLiteral("zpl"));
    QSignalSpy printed(&queue, &LabelQueue::Printed);
    QSignalSpy waiting(&queue, &LabelQueue::Waiting);
    QSignalSpy gaveUp(&queue, &LabelQueue::GaveUp);
    // The middle label is larger than a socket's buffers, so it goes in many writes.
    const QList<QByteArray> labels{"^XA^FDUNIT-1^FS^XZ", Bytes(3 * 1024 * 1024, 'a'),
                                   "^XA^FDUNIT-3^FS^XZ"};
    QStringList ids;
    for (const QByteArray &label : labels) {
        ids.append(queue.Submit(QStringLiteral("unit"), label));
    }
    // Nothing is reported from within Submit.
    QCOMPARE(printed.size(), 0);
    QCOMPARE(queue.Pending(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 3, 20000);
    QStringList printedIds;
    for (const auto &signal : std::as_const(printed)) {
        printedIds.append(signal.at(0).toString());
    }
    QCOMPARE(printedIds, ids);
    QCOMPARE(ids.size(), QSet<QString>(ids.begin(), ids.end()).size());
    QCOMPARE(queue.Pending(), 0);
    QTRY_COMPARE(printer.Closed, 3);
    QCOMPARE(printer.Connections, 3);
    QCOMPARE(printer.Labels, labels);
    QCOMPARE(waiting.size(), 0);
    QCOMPARE(gaveUp.size(), 0);
}

void LabelQueueTest::printerDownThenUpGetsTheLabelOnce() {
    const quint16 port = FreePort();
    QVERIFY(port != 0);
    LabelQueue queue(Socket(port), QStringLiteral("zpl"));
    queue.SetRetryInterval(100ms);
    QCOMPARE(queue.RetryFor(), 60000ms);
    QSignalSpy printed(&queue, &LabelQueue::Printed);
    QSignalSpy waiting(&queue, &LabelQueue::Waiting);
    QSignalSpy gaveUp(&queue, &LabelQueue::GaveUp);
    const QString first = queue.Submit(QStringLiteral("UNIT-1"), "^XA^FDUNIT-1^FS^XZ");
    const QString second = queue.Submit(QStringLiteral("UNIT-2"), "^XA^FDUNIT-2^FS^XZ");
    QTRY_COMPARE(waiting.size(), 2);
    QCOMPARE(waiting.at(0).at(0).toString(), first);
    QCOMPARE(waiting.at(1).at(0).toString(), second);
    QVERIFY(!waiting.at(0).at(1).toString().isEmpty());
    // A few more failed tries: the reason stays the same, so nothing new is said.
    QTest::qWait(400);
    QCOMPARE(waiting.size(), 2);
    QCOMPARE(printed.size(), 0);
    QCOMPARE(queue.Pending(), 2);

    RawPrinter printer;
    QVERIFY(printer.Listen(port));
    QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 2, 10000);
    QCOMPARE(printed.at(0).at(0).toString(), first);
    QCOMPARE(printed.at(1).at(0).toString(), second);
    QTRY_COMPARE(printer.Closed, 2);
    // Several more retry intervals: nothing arrives twice.
    QTest::qWait(500);
    QCOMPARE(printer.Connections, 2);
    QCOMPARE(printer.Labels, (QList<QByteArray>{"^XA^FDUNIT-1^FS^XZ", "^XA^FDUNIT-2^FS^XZ"}));
    QCOMPARE(gaveUp.size(), 0);
    QCOMPARE(queue.Pending(), 0);
}

void LabelQueueTest::printerDownTooLongGivesUp() {
    const quint16 port = FreePort();
    QVERIFY(port != 0);
    LabelQueue queue(Socket(port), QStringLiteral("zpl"));
    queue.SetRetryFor(600ms);
    queue.SetRetryInterval(100ms);
    QSignalSpy printed(&queue, &LabelQueue::Printed);
    QSignalSpy gaveUp(&queue, &LabelQueue::GaveUp);
    QElapsedTimer clock;
    clock.start();
    const QString id = queue.Submit(QStringLiteral("UNIT-1"), "^XA^XZ");
    QTRY_COMPARE_WITH_TIMEOUT(gaveUp.size(), 1, 10000);
    // Given up only once its whole retry window has passed.
    QVERIFY2(clock.elapsed() >= 600, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(gaveUp.at(0).at(0).toString(), id);
    QVERIFY(!gaveUp.at(0).at(1).toString().isEmpty());
    QCOMPARE(queue.Pending(), 0);
    // The printer back later changes nothing: the label is not sent after it was given up.
    RawPrinter printer;
    QVERIFY(printer.Listen(port));
    QTest::qWait(400);
    QCOMPARE(printer.Connections, 0);
    QCOMPARE(printed.size(), 0);
    QCOMPARE(gaveUp.size(), 1);
}

void LabelQueueTest::connectionCutMidLabelIsRetried() {
    // A printer that drops the first connection part way through: the label is not counted as
    // printed then, and is sent whole on a new connection.
    RawPrinter printer;
    printer.CloseAfter = 1000;
    QVERIFY(printer.Listen());
    LabelQueue queue(Socket(printer.Port()), QStringLiteral("zpl"));
    queue.SetRetryInterval(100ms);
    QSignalSpy printed(&queue, &LabelQueue::Printed);
    QSignalSpy waiting(&queue, &LabelQueue::Waiting);
    const QByteArray label = Bytes(8 * 1024 * 1024, 'z');
    queue.Submit(QStringLiteral("UNIT-1"), label);
    QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 1, 30000);
    QCOMPARE(waiting.size(), 1);
    QTRY_COMPARE(printer.Closed, 2);
    QVERIFY(printer.Labels.at(0).size() < label.size());
    QCOMPARE(printer.Labels.at(1), label);
}

void LabelQueueTest::printerThatNeverReadsTimesOut() {
    // A printer that takes the connection and never reads it: each try ends at its timeout
    // and the label is tried again, then given up, instead of hanging on the first try.
    RawPrinter printer;
    printer.Deaf = true;
    QVERIFY(printer.Listen());
    LabelQueue queue(Socket(printer.Port()), QStringLiteral("zpl"));
    queue.SetAttemptTimeout(300ms);
    queue.SetRetryInterval(100ms);
    queue.SetRetryFor(1000ms);
    QSignalSpy printed(&queue, &LabelQueue::Printed);
    QSignalSpy waiting(&queue, &LabelQueue::Waiting);
    QSignalSpy gaveUp(&queue, &LabelQueue::GaveUp);
    // More than the kernel's buffers hold, so the writing stalls.
    queue.Submit(QStringLiteral("UNIT-1"), Bytes(16 * 1024 * 1024, 'd'));
    QTRY_COMPARE_WITH_TIMEOUT(gaveUp.size(), 1, 10000);
    QCOMPARE(waiting.size(), 1);
    QVERIFY2(printer.Connections >= 2, qPrintable(QString::number(printer.Connections)));
    QCOMPARE(printed.size(), 0);
}

void LabelQueueTest::folderGetsOneSafelyNamedFilePerLabel() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LabelQueue queue(PrinterDestination::Parse(QStringLiteral("file:") + dir.path()),
                     QStringLiteral("pdf"));
    QSignalSpy printed(&queue, &LabelQueue::Printed);
    // The same name twice in the same second, and names that would climb out of the folder
    // or hide the file.
    const QList<std::pair<QString, QByteArray>> labels{
        {QStringLiteral("UNIT-1"), "first"},           {QStringLiteral("UNIT-1"), "second"},
        {QStringLiteral("../../etc/passwd"), "third"}, {QStringLiteral("/dev/ttyUSB0"), "fourth"},
        {QStringLiteral(".hidden"), "fifth"},          {QString(), "sixth"},
    };
    for (const auto &[name, bytes] : labels) {
        queue.Submit(name, bytes);
    }
    QTRY_COMPARE(printed.size(), labels.size());
    const QStringList files =
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QCOMPARE(files.size(), labels.size());
    QSet<QByteArray> contents;
    const QRegularExpression safe(
        QStringLiteral("\\A[A-Za-z0-9_-]+-\\d{8}T\\d{6}Z(-\\d+)?\\.pdf\\z"));
    for (const QString &file : files) {
        QVERIFY2(safe.match(file).hasMatch(), qPrintable(file));
        QFile label(dir.filePath(file));
        QVERIFY(label.open(QIODevice::ReadOnly));
        contents.insert(label.readAll());
    }
    QCOMPARE(contents.size(), labels.size());
    QCOMPARE(files.filter(QStringLiteral("UNIT-1-")).size(), 2);
    QCOMPARE(files.filter(QStringLiteral("_dev_ttyUSB0-")).size(), 1);
    QCOMPARE(files.filter(QRegularExpression(QStringLiteral("^label-"))).size(), 1);
}

void LabelQueueTest::fileGetsLabelsAppended() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("printer.zpl"));
    LabelQueue queue(PrinterDestination::Parse(QStringLiteral("file:") + path),
                     QStringLiteral("zpl"));
    QSignalSpy printed(&queue, &LabelQueue::Printed);
    queue.Submit(QStringLiteral("UNIT-1"), "^XA^FD1^FS^XZ\n");
    queue.Submit(QStringLiteral("UNIT-2"), "^XA^FD2^FS^XZ\n");
    QTRY_COMPARE(printed.size(), 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("^XA^FD1^FS^XZ\n^XA^FD2^FS^XZ\n"));
}

void LabelQueueTest::unwritableFolderWaitsThenGivesUp() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LabelQueue queue(
        PrinterDestination::Parse(QStringLiteral("file:") + dir.filePath(QStringLiteral("no/x"))),
        QStringLiteral("zpl"));
    queue.SetRetryFor(300ms);
    queue.SetRetryInterval(50ms);
    QSignalSpy printed(&queue, &LabelQueue::Printed);
    QSignalSpy waiting(&queue, &LabelQueue::Waiting);
    QSignalSpy gaveUp(&queue, &LabelQueue::GaveUp);
    queue.Submit(QStringLiteral("UNIT-1"), "^XA^XZ");
    QTRY_COMPARE(gaveUp.size(), 1);
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(printed.size(), 0);
    QCOMPARE(queue.Pending(), 0);
}

void LabelQueueTest::blockedDeviceWaitsWithoutBlocking() {
#ifndef Q_OS_UNIX
    QSKIP("needs a named pipe");
#else
    // A named pipe nobody reads stands for a printer's device node while the printer is off:
    // opening it blocks. The queue's loop keeps running, the label is said to wait, and it is
    // neither given up nor written twice once the printer reads.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("lp0"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    LabelQueue queue(PrinterDestination::Parse(QStringLiteral("file:") + pipe),
                     QStringLiteral("zpl"));
    queue.SetAttemptTimeout(200ms);
    queue.SetRetryFor(300ms);
    queue.SetRetryInterval(50ms);
    QSignalSpy printed(&queue, &LabelQueue::Printed);
    QSignalSpy waiting(&queue, &LabelQueue::Waiting);
    QSignalSpy gaveUp(&queue, &LabelQueue::GaveUp);
    const QByteArray label = "^XA^FDUNIT-1^FS^XZ";
    queue.Submit(QStringLiteral("UNIT-1"), label);
    QTRY_COMPARE(waiting.size(), 1);
    // Well past the retry window: the write is still under way, so nothing is given up.
    QTest::qWait(500);
    QCOMPARE(gaveUp.size(), 0);
    QCOMPARE(printed.size(), 0);
    QCOMPARE(queue.Pending(), 1);

    QByteArray received;
    std::thread printer([&pipe, &received] {
        QFile device(pipe);
        if (device.open(QIODevice::ReadOnly)) {
            received = device.readAll();
        }
    });
    QTRY_COMPARE(printed.size(), 1);
    printer.join();
    QCOMPARE(received, label);
    QCOMPARE(gaveUp.size(), 0);
    QCOMPARE(queue.Pending(), 0);
#endif
}

void LabelQueueTest::InstallLp(const QByteArray &script) {
    QVERIFY(m_bin.isValid());
    const QString path = m_bin.filePath(QStringLiteral("lp"));
    QFile::remove(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nout='" + m_bin.path().toUtf8() + "'\n" + script);
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (m_path.isEmpty()) {
        m_path = qgetenv("PATH");
        qputenv("PATH", m_bin.path().toUtf8() + ':' + m_path);
    }
    QFile::remove(m_bin.filePath(QStringLiteral("args")));
    QFile::remove(m_bin.filePath(QStringLiteral("stdin")));
    QFile::remove(m_bin.filePath(QStringLiteral("runs")));
}

void LabelQueueTest::lpGetsTheLabelOnStandardInput_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("arguments");
    // ZPL goes raw, past the server's filters; a PDF goes through them.
    QTest::newRow("zpl") << "zpl"
                         << QStringList{"-d", "Zebra_1", "-t", "UNIT 7; x", "-o", "raw", "--"};
    QTest::newRow("pdf") << "pdf" << QStringList{"-d", "Zebra_1", "-t", "UNIT 7; x", "--"};
}

void LabelQueueTest::lpGetsTheLabelOnStandardInput() {
    QFETCH(QString, suffix);
    QFETCH(QStringList, arguments);
    InstallLp("for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out/args\"; done\n"
              "cat > \"$out/stdin\"\n");
    LabelQueue queue(PrinterDestination::Parse(QStringLiteral("cups:Zebra_1")), suffix);
    QSignalSpy printed(&queue, &LabelQueue::Printed);
    const QByteArray label = "^XA^FDUNIT 7; x $(rm -rf /)^FS^XZ";
    queue.Submit(QStringLiteral("UNIT 7; x"), label);
    QTRY_COMPARE(printed.size(), 1);
    QFile args(m_bin.filePath(QStringLiteral("args")));
    QVERIFY(args.open(QIODevice::ReadOnly));
    // One argument each, as given: no shell split the title.
    QCOMPARE(QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             arguments);
    QFile input(m_bin.filePath(QStringLiteral("stdin")));
    QVERIFY(input.open(QIODevice::ReadOnly));
    QCOMPARE(input.readAll(), label);
}

void LabelQueueTest::lpRefusingIsRetried() {
    // The first run refuses, as lp does when the queue is disabled; the second takes it.
    InstallLp("echo run >> \"$out/runs\"\n"
              "if [ \"$(wc -l < \"$out/runs\")\" -lt 2 ]; then\n"
              "  echo 'lp: The printer or class is not shared.' >&2; exit 1\n"
              "fi\n"
              "cat >> \"$out/stdin\"\n");
    LabelQueue queue(PrinterDestination::Parse(QStringLiteral("cups:Zebra_1")),
                     QStringLiteral("zpl"));
    queue.SetRetryInterval(100ms);
    QSignalSpy printed(&queue, &LabelQueue::Printed);
    QSignalSpy waiting(&queue, &LabelQueue::Waiting);
    queue.Submit(QStringLiteral("UNIT-1"), "^XA^XZ");
    QTRY_COMPARE(printed.size(), 1);
    QCOMPARE(waiting.size(), 1);
    // The reason carries what lp said.
    QVERIFY2(waiting.at(0).at(1).toString().contains(QStringLiteral("not shared")),
             qPrintable(waiting.at(0).at(1).toString()));
    QFile input(m_bin.filePath(QStringLiteral("stdin")));
    QVERIFY(input.open(QIODevice::ReadOnly));
    QCOMPARE(input.readAll(), QByteArray("^XA^XZ"));
}

QTEST_GUILESS_MAIN(LabelQueueTest)
#include "tst_labelqueue.moc"
