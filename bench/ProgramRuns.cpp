#include "ProgramRuns.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

ProgramRun RunProgram(const QString &program, const QStringList &arguments,
                      const QProcessEnvironment &env, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(env);
    ProgramRun run;
    QElapsedTimer clock;
    run.started = QDateTime::currentDateTime();
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.wallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    run.exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray ChangedProfile(int variant) {
    return QJsonDocument(
               QJsonObject{{QStringLiteral("programator-profile"), 1},
                           {QStringLiteral("encoder"),
                            QJsonObject{{QStringLiteral("Base1InputRepeats"), 7 + variant}}},
                           {QStringLiteral("master"),
                            QJsonObject{{QStringLiteral("NetTestInterval"), 40 + variant}}},
                           {QStringLiteral("slave"),
                            QJsonObject{{QStringLiteral("GprsApn"),
                                         QStringLiteral("bench%1.apn").arg(variant)}}}})
        .toJson();
}

std::optional<std::array<QString, 2>> WriteChangedProfiles(const QTemporaryDir &dir) {
    const std::array<QString, 2> paths{dir.filePath(QStringLiteral("a.json")),
                                       dir.filePath(QStringLiteral("b.json"))};
    for (int variant = 0; variant < 2; ++variant) {
        QFile file(paths[variant]);
        if (!file.open(QIODevice::WriteOnly) || file.write(ChangedProfile(variant)) < 0) {
            return std::nullopt;
        }
    }
    return paths;
}
