#include "commands/DiffCommand.h"

#include "Output.h"
#include "session/AllBlocks.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <variant>

namespace {

// One field the two files hold differently; a value the file does not hold is absent.
struct FileDifference {
    QString Key;
    std::optional<QString> A;
    std::optional<QString> B;
    bool Secret = false;
};

// The member a key names: "RoutePort" of "master.RoutePort[3]".
QString MemberOf(const QString &key) {
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    const qsizetype bracket = key.indexOf(QLatin1Char('['));
    return key.mid(dot + 1, bracket < 0 ? -1 : bracket - dot - 1);
}

QList<FieldDifference> Differences(const EncoderSettings &a, const EncoderSettings &b) {
    return Compare(a, b);
}
QList<FieldDifference> Differences(const MasterSettings &a, const MasterSettings &b) {
    return Compare(a, b);
}
// A file is for a device of either layout: each field as the layout that carries it writes
// it, the password whole as the basic layout keeps it.
QList<FieldDifference> Differences(const SlaveSettings &a, const SlaveSettings &b) {
    QList<FieldDifference> differences = Compare(a, b, false);
    const QStringList basic = SlaveProfileBlock(SlaveSettings{}, false).Keys;
    for (const FieldDifference &difference : Compare(a, b, true)) {
        if (!basic.contains(MemberOf(difference.Key))) {
            differences.append(difference);
        }
    }
    return differences;
}

QString CellText(const QString &text) {
    return text;
}
QString CellText(int choice) {
    return QString::number(choice);
}
QString CellText(bool flag) {
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// The texts of one member of a record as a profile holds them, by key ("master.RoutePort[3]"),
// found through the member's row; secrets too, which the caller never shows.
template <typename S>
QList<std::pair<QString, QString>> MemberTexts(const S &record, const QString &member) {
    QList<std::pair<QString, QString>> texts;
    const FieldRow<S> *row = FindRow<S>(member);
    if (row == nullptr) {
        return texts;
    }
    const QString key = BlockKey(BlockFields<S>::Info().Id) + QLatin1Char('.') + member;
    std::visit(
        [&](auto where) {
            const auto &value = record.*where;
            if constexpr (std::is_class_v<std::decay_t<decltype(value)>> &&
                          !std::is_same_v<std::decay_t<decltype(value)>, QString>) {
                for (std::size_t i = 0; i < value.size(); ++i) {
                    texts.append({key + QStringLiteral("[%1]").arg(i), CellText(value[i])});
                }
            } else {
                texts.append({key, CellText(value)});
            }
        },
        row->Member);
    return texts;
}

// Where two files differ in one block: the members both hold as Compare sees them, and every
// member one holds and the other does not.
template <typename S>
void DiffBlock(const std::optional<ProfileBlock<S>> &a, const std::optional<ProfileBlock<S>> &b,
               QList<FileDifference> &out) {
    if (!a && !b) {
        return;
    }
    const ProfileBlock<S> left = a.value_or(ProfileBlock<S>{});
    const ProfileBlock<S> right = b.value_or(ProfileBlock<S>{});
    for (const FieldDifference &difference : Differences(left.Values, right.Values)) {
        const QString member = MemberOf(difference.Key);
        if (left.Holds(member) && right.Holds(member)) {
            out.append({difference.Key, difference.Old, difference.New, difference.Secret});
        }
    }
    const auto oneSided = [&](const ProfileBlock<S> &holder, const ProfileBlock<S> &other,
                              bool holderIsA) {
        for (const QString &member : holder.Keys) {
            if (other.Holds(member)) {
                continue;
            }
            for (const auto &[key, text] : MemberTexts(holder.Values, member)) {
                FileDifference difference;
                difference.Key = key;
                (holderIsA ? difference.A : difference.B) = text;
                difference.Secret = IsSecretField({BlockFields<S>::Info().Id, member, -1});
                out.append(difference);
            }
        }
    };
    oneSided(left, right, true);
    oneSided(right, left, false);
}

} // namespace

DiffOptions DiffCommand::ParseOptions(const CommandLine &line) const {
    DiffOptions options;
    options.Files = TakeFiles(line, Files());
    options.Json = line.Parser.isSet(line.Options.Json);
    return options;
}

int DiffCommand::Run(const DiffOptions &options) const {
    QList<Profile> files;
    try {
        for (const QString &path : options.Files) {
            files.append(LoadProfile(path));
        }
    } catch (const FileFailure &failure) {
        PrintErr(failure.Message);
        return failure.Exit;
    }
    QList<FileDifference> differences;
    DiffBlock(files.at(0).Encoder, files.at(1).Encoder, differences);
    DiffBlock(files.at(0).Master, files.at(1).Master, differences);
    DiffBlock(files.at(0).Slave, files.at(1).Slave, differences);
    // By key, whatever order the files hold them in. The order is sorted, the records stay where
    // they are: a record's absent values are empty optionals, and moving those through a sort
    // is what GCC 12 at -O3 takes for reading an uninitialised text.
    QList<const FileDifference *> sorted;
    sorted.reserve(differences.size());
    for (const FileDifference &d : std::as_const(differences)) {
        sorted.append(&d);
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const FileDifference *x, const FileDifference *y) { return x->Key < y->Key; });

    if (options.Json) {
        // "(absent)" for scripts, whatever the run's language.
        const QString absent = QStringLiteral("(absent)");
        QJsonArray list;
        for (const FileDifference *d : std::as_const(sorted)) {
            QJsonObject entry{{QStringLiteral("field"), d->Key}};
            if (d->Secret) {
                entry.insert(QStringLiteral("secret"), true);
            } else {
                entry.insert(QStringLiteral("a"), d->A.value_or(absent));
                entry.insert(QStringLiteral("b"), d->B.value_or(absent));
            }
            list.append(entry);
        }
        PrintOut(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("differs"), !differences.isEmpty()},
                                      {QStringLiteral("fields"), list}})
                .toJson(QJsonDocument::Compact)));
    } else {
        const QString absent = QCoreApplication::translate("Commands", "(absent)");
        for (const FileDifference *d : std::as_const(sorted)) {
            PrintOut(
                DifferenceText({d->Key, d->A.value_or(absent), d->B.value_or(absent), d->Secret}));
        }
    }
    return differences.isEmpty() ? kExitOk : kExitDiffers;
}
