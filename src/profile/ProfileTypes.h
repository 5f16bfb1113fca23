#pragma once

// What a profile is in memory: one optional block per settings record, each with the members it
// holds, and the one error every profile step raises.

#include "encoder/EncoderSettings.h"
#include "link/FieldError.h"
#include "master/MasterSettings.h"
#include "slave/SlaveSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <type_traits>

// The format version this program reads and writes.
constexpr int kProfileVersion = 1;

// A profile that cannot be used. Key() names where: "slave.GprsApn", "master.RoutePort[3]",
// "programator-profile", or empty when the file as a whole is wrong (not JSON, not an object).
// The reason never repeats the value of GprsPassword or SimPin.
class ProfileError : public std::exception {
public:
    ProfileError(QString key, QString reason, RefusalKind kind = RefusalKind::Other);
    const QString &Key() const { return m_key; }
    const QString &Reason() const { return m_reason; }
    // What kind of refusal it is, for code that must tell them apart (a value of the wrong JSON
    // type from one out of range, say); the reason's words are for people.
    RefusalKind Kind() const { return m_kind; }
    // "<key>: <reason>", or the reason alone when there is no key.
    QString Message() const;
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_key;
    QString m_reason;
    RefusalKind m_kind = RefusalKind::Other;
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

namespace ProfileDetail {

// The member of `profile` (a Profile, const or not) that holds the block of record S.
template <typename S, typename P> auto &BlockIn(P &profile) {
    if constexpr (std::is_same_v<S, EncoderSettings>) {
        return profile.Encoder;
    } else if constexpr (std::is_same_v<S, MasterSettings>) {
        return profile.Master;
    } else {
        static_assert(std::is_same_v<S, SlaveSettings>, "not a block's settings record");
        return profile.Slave;
    }
}

} // namespace ProfileDetail

// The profile's block of record S, present or not: Get<SlaveSettings>(profile) is
// profile.Slave.
template <typename S> std::optional<ProfileBlock<S>> &Get(Profile &profile) {
    return ProfileDetail::BlockIn<S>(profile);
}
template <typename S> const std::optional<ProfileBlock<S>> &Get(const Profile &profile) {
    return ProfileDetail::BlockIn<S>(profile);
}
