#pragma once

// Reading a profile file, and what a file may hold for each member.

#include "ProfileTypes.h"

#include <QByteArray>
#include <QString>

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
