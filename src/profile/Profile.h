#pragma once

// Profiles: a device's configuration as a JSON file, so one device's settings can be kept,
// compared and written to another device. Widget-free; the command line and the programming
// window decide how to show what these functions report.
//
// The file is one UTF-8 JSON object:
//   "programator-profile": 1            the format's version, required
//   "encoder", "master", "slave"        one object per block, each optional
// Inside a block the keys are the settings records' member names. A number field is a JSON
// number, a text field a string, a check box a boolean, a choice its item index in the
// dialog's order; the eight-entry tables (RouteAddress, RoutePort, InputUsed,
// InputNormallyOpen) are arrays of exactly 8. A block may hold any subset of its keys.
//
// What a profile never holds: access codes (they are not part of any record), and the slave's
// PreservedBytes, EncoderVersion and DeviceCode (they belong to the device that was read; a
// profile written to another device must not give it someone else's identity). GprsPassword
// and SimPin are written only when asked for.

#include "encoder/EncoderSettings.h"
#include "master/MasterSettings.h"
#include "slave/SlaveSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

// The format version this program reads and writes.
constexpr int kProfileVersion = 1;

// A profile that cannot be used. Key() names where: "slave.GprsApn", "master.RoutePort[3]",
// "programator-profile", or empty when the file as a whole is wrong (not JSON, not an object).
// The reason never repeats the value of GprsPassword or SimPin.
class ProfileError : public std::exception {
public:
    ProfileError(QString key, QString reason);
    const QString &Key() const { return m_key; }
    const QString &Reason() const { return m_reason; }
    // "<key>: <reason>", or the reason alone when there is no key.
    QString Message() const;
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_key;
    QString m_reason;
    QByteArray m_utf8;
};

// One block of a profile: the values and the member names the profile holds for it, in the
// record's member order. Members not listed in Keys mean nothing and are never overlaid.
template <typename Settings> struct ProfileBlock {
    Settings Values;
    QStringList Keys;

    bool Holds(const QString &key) const { return Keys.contains(key); }
};

struct Profile {
    std::optional<ProfileBlock<EncoderSettings>> Encoder;
    std::optional<ProfileBlock<MasterSettings>> Master;
    std::optional<ProfileBlock<SlaveSettings>> Slave;
};

// A whole block as a write carries it, for saving what was just read from a device.
ProfileBlock<EncoderSettings> EncoderProfileBlock(const EncoderSettings &settings);
ProfileBlock<MasterSettings> MasterProfileBlock(const MasterSettings &settings);
// The slave block depends on the layout of the device it was read from ("Wersja: FF" is the
// odometer layout). The basic layout leaves out the four odometer numbers, which a write there
// does not carry. Each text is cut to what the write carries, which also drops what a read
// picks up past a full field (the bytes after a six-character PIN, the odometer bytes after
// the password's one byte in the odometer layout).
ProfileBlock<SlaveSettings> SlaveProfileBlock(const SlaveSettings &settings, bool odometerLayout);

// How a profile holds a member of a block ("encoder", "master" or "slave"): not at all (no
// such member, or bytes that belong to the device that was read), as one value, or as a table
// of eight. Lets a file of single values (the vars of a batch) check its columns by their
// names alone.
enum class ProfileKeyShape { None, Value, Table };
ProfileKeyShape ShapeOfProfileKey(const QString &block, const QString &member);

// Reads and checks a whole profile. Throws ProfileError, naming the key, for: text that is not
// JSON or not an object; a missing or unsupported "programator-profile"; an unknown block or
// key; a value of the wrong JSON type; a table that is not an array of 8; a choice index
// outside its dialog's items; a slave text longer than the device holds and gives back whole;
// and any value the block's codec would refuse in a write (ranges, bad addresses, a NUL or
// another character a read would not give back). Every value is checked on its own, so the
// check needs no device.
Profile ProfileFromJson(const QByteArray &utf8);

// The profile as a file: keys in the record's member order, four-space indent, UTF-8,
// trailing newline; the same profile always gives the same bytes. GprsPassword and SimPin
// only with includeSecrets. Throws ProfileError, naming the key, when a number field holds a
// text that is not an integer (a dialog accepts any text): a write would refuse it too.
QByteArray ProfileToJson(const Profile &profile, bool includeSecrets);

// Overlays the keys the profile holds for a block onto a record just read from the device;
// every other member keeps the device's value. A profile without that block changes nothing.
void Overlay(const Profile &profile, EncoderSettings &settings);
void Overlay(const Profile &profile, MasterSettings &settings);
void Overlay(const Profile &profile, SlaveSettings &settings);

// One field that differs between two records. Key is the full key ("encoder.GpsMode",
// "master.RoutePort[3]"); the texts are the values as a profile holds them (numbers and
// indices in decimal, check boxes "true"/"false"). Secret is set for GprsPassword and SimPin:
// the caller must not show their texts.
struct FieldDifference {
    QString Key;
    QString Old;
    QString New;
    bool Secret = false;

    bool operator==(const FieldDifference &other) const {
        return Key == other.Key && Old == other.Old && New == other.New && Secret == other.Secret;
    }
};

// The fields whose bytes in a write would differ, in the record's member order, one entry per
// table element. Two texts that a write turns into the same bytes ("010" and "10", choice -1
// and item 0, two PINs that agree in the six characters written) are equal; a text the codec
// would refuse is compared as it stands.
QList<FieldDifference> Compare(const EncoderSettings &before, const EncoderSettings &after);
QList<FieldDifference> Compare(const MasterSettings &before, const MasterSettings &after);
// Only what a write in the given layout carries and a profile can change: the six texts (the
// password's first character alone in the odometer layout), and in the odometer layout the
// four numbers. PreservedBytes, EncoderVersion and DeviceCode are left out: each device keeps
// its own.
QList<FieldDifference> Compare(const SlaveSettings &before, const SlaveSettings &after,
                               bool odometerLayout);

// Writes a profile file whole or not at all: a failed save never leaves half a file behind.
// A file holding the password and PIN (`secrets`) is readable by its owner alone from its first
// byte. False with `error` set when it could not be written.
bool SaveProfileFile(const QString &path, const QByteArray &bytes, bool secrets, QString *error);
