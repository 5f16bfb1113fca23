#pragma once

// Writing a profile: blocks from records just read, the file's bytes, and the file itself.

#include "ProfileTypes.h"

#include <QByteArray>
#include <QString>

// A whole block as a write carries it, for saving what was just read from a device.
ProfileBlock<EncoderSettings> EncoderProfileBlock(const EncoderSettings &settings);
ProfileBlock<MasterSettings> MasterProfileBlock(const MasterSettings &settings);
// The slave block depends on the layout of the device it was read from ("Wersja: FF" is the
// odometer layout). The basic layout leaves out the four odometer numbers, which a write there
// does not carry. Each text is cut to what the write carries, which also drops what a read
// picks up past a full field (the bytes after a six-character PIN, the odometer bytes after
// the password's one byte in the odometer layout).
ProfileBlock<SlaveSettings> SlaveProfileBlock(const SlaveSettings &settings, bool odometerLayout);

// The profile as a file: keys in the record's member order, four-space indent, UTF-8,
// trailing newline; the same profile always gives the same bytes. GprsPassword and SimPin
// only with includeSecrets. Throws ProfileError, naming the key, when a number field holds a
// text that is not an integer (a dialog accepts any text): a write would refuse it too.
QByteArray ProfileToJson(const Profile &profile, bool includeSecrets);

// Writes a profile file whole or not at all: a failed save never leaves half a file behind.
// A file holding the password and PIN (`secrets`) is readable by its owner alone from its first
// byte. False with `error` set when it could not be written.
bool SaveProfileFile(const QString &path, const QByteArray &bytes, bool secrets, QString *error);
