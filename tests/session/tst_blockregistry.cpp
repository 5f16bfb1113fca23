// The block registry: every block is visited once and in the device's order, a block's key and
// identity map both ways, a block handed over by identity reaches its own record in the program
// state and in a profile, and the steps on one block leave the others alone.

#include "profile/Profile.h"
#include "session/AllBlocks.h"
#include "session/ProgramState.h"

#include <QTest>

#include <typeinfo>
#include <vector>

Q_DECLARE_METATYPE(BlockId)

namespace {

// A state whose three records all differ from a default one and from each other's values.
ProgramState FilledState(const QString &mark) {
    ProgramState state;
    state.Encoder.Base1Address = QStringLiteral("0x1") + mark;
    state.Encoder.GpsMode = 1;
    state.Master.NetTestAddress = QStringLiteral("10.0.0.") + mark;
    state.Master.RoutePort.at(3) = QStringLiteral("200") + mark;
    state.Slave.GprsApn = QStringLiteral("apn") + mark;
    state.Slave.Odometer = QStringLiteral("1") + mark;
    return state;
}

// Which record of the state a call reached, by its address.
const void *RecordAddress(BlockId block, const ProgramState &state) {
    return ForBlock(
        block, [&](auto tag) -> const void * { return &Get<SettingsOf<decltype(tag)>>(state); });
}

} // namespace

class BlockRegistryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachBlockIsVisitedOnceInTheDevicesOrder();
    void keyAndIdentityMapBothWays_data();
    void keyAndIdentityMapBothWays();
    void unknownKeyIsRefused_data();
    void unknownKeyIsRefused();
    void numberThatNamesNoBlockHasNoKey();
    void blockReachesItsOwnRecord_data();
    void blockReachesItsOwnRecord();
    void numberThatNamesNoBlockIsTakenAsTheFirst();
    void stepsOnOneBlockLeaveTheOthers_data();
    void stepsOnOneBlockLeaveTheOthers();
    void slaveComparisonFollowsTheLayout();
};

void BlockRegistryTest::eachBlockIsVisitedOnceInTheDevicesOrder() {
    std::vector<BlockId> visited;
    std::vector<const std::type_info *> records;
    ForEachBlock([&](auto tag) {
        using S = SettingsOf<decltype(tag)>;
        visited.push_back(BlockIdOf<S>());
        records.push_back(&typeid(S));
    });
    QCOMPARE(visited, std::vector<BlockId>(kAllBlocks.begin(), kAllBlocks.end()));
    // Each visit is a record of its own: a list naming one record twice would still give three
    // visits.
    const std::vector<const std::type_info *> expected = {
        &typeid(EncoderSettings), &typeid(MasterSettings), &typeid(SlaveSettings)};
    QCOMPARE(records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QVERIFY2(*records.at(i) == *expected.at(i), qPrintable(BlockKey(visited.at(i))));
    }
}

void BlockRegistryTest::keyAndIdentityMapBothWays_data() {
    QTest::addColumn<BlockId>("block");
    QTest::addColumn<QString>("key");
    QTest::newRow("encoder") << BlockId::Encoder << QStringLiteral("encoder");
    QTest::newRow("master") << BlockId::Master << QStringLiteral("master");
    QTest::newRow("slave") << BlockId::Slave << QStringLiteral("slave");
}

void BlockRegistryTest::keyAndIdentityMapBothWays() {
    QFETCH(BlockId, block);
    QFETCH(QString, key);
    QCOMPARE(BlockKey(block), key);
    QCOMPARE(BlockFromKey(key), std::optional<BlockId>(block));
    // The rows and the profile files say the same key.
    QCOMPARE(
        ForBlock(block, [](auto tag) { return BlockKey(BlockIdOf<SettingsOf<decltype(tag)>>()); }),
        key);
}

void BlockRegistryTest::unknownKeyIsRefused_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("empty") << QString();
    QTest::newRow("capitalised") << QStringLiteral("Encoder");
    QTest::newRow("upper case") << QStringLiteral("SLAVE");
    QTest::newRow("trailing space") << QStringLiteral("master ");
    QTest::newRow("the unit's name") << QStringLiteral("encoder/GPS");
    QTest::newRow("a field key") << QStringLiteral("slave.GprsApn");
    QTest::newRow("a prefix") << QStringLiteral("mast");
    QTest::newRow("the version key") << QStringLiteral("programator-profile");
}

void BlockRegistryTest::unknownKeyIsRefused() {
    QFETCH(QString, key);
    QCOMPARE(BlockFromKey(key), std::optional<BlockId>());
}

void BlockRegistryTest::numberThatNamesNoBlockHasNoKey() {
    // A damaged history record may carry any number; it has no key rather than another
    // block's.
    for (const int number : {0, 4, -1}) {
        QVERIFY2(BlockKey(static_cast<BlockId>(number)).isEmpty(),
                 qPrintable(QString::number(number)));
    }
}

void BlockRegistryTest::blockReachesItsOwnRecord_data() {
    QTest::addColumn<BlockId>("block");
    for (const BlockId block : kAllBlocks) {
        QTest::newRow(qPrintable(BlockKey(block))) << block;
    }
}

void BlockRegistryTest::blockReachesItsOwnRecord() {
    QFETCH(BlockId, block);
    ProgramState state;
    const ProgramState &constState = state;
    Profile profile;
    const Profile &constProfile = profile;
    const void *stateRecord = nullptr;
    const void *profileBlock = nullptr;
    switch (block) {
    case BlockId::Encoder:
        stateRecord = &state.Encoder;
        profileBlock = &profile.Encoder;
        break;
    case BlockId::Master:
        stateRecord = &state.Master;
        profileBlock = &profile.Master;
        break;
    case BlockId::Slave:
        stateRecord = &state.Slave;
        profileBlock = &profile.Slave;
        break;
    }
    QCOMPARE(RecordAddress(block, state), stateRecord);
    ForBlock(block, [&](auto tag) {
        using S = SettingsOf<decltype(tag)>;
        QCOMPARE(static_cast<const void *>(&Get<S>(state)), stateRecord);
        QCOMPARE(static_cast<const void *>(&Get<S>(constState)), stateRecord);
        QCOMPARE(static_cast<const void *>(&Get<S>(profile)), profileBlock);
        QCOMPARE(static_cast<const void *>(&Get<S>(constProfile)), profileBlock);
    });
}

void BlockRegistryTest::numberThatNamesNoBlockIsTakenAsTheFirst() {
    const ProgramState state;
    for (const int number : {0, 4, -1}) {
        QCOMPARE(RecordAddress(static_cast<BlockId>(number), state),
                 RecordAddress(kAllBlocks.front(), state));
    }
}

void BlockRegistryTest::stepsOnOneBlockLeaveTheOthers_data() {
    blockReachesItsOwnRecord_data();
}

void BlockRegistryTest::stepsOnOneBlockLeaveTheOthers() {
    QFETCH(BlockId, block);
    const ProgramState from = FilledState(QStringLiteral("7"));
    const ProgramState untouched = FilledState(QStringLiteral("3"));

    // A copy takes the block's record and nothing else.
    ProgramState to = untouched;
    CopyStateBlock(block, from, to);
    QCOMPARE(to.Encoder == from.Encoder, block == BlockId::Encoder);
    QCOMPARE(to.Master == from.Master, block == BlockId::Master);
    QCOMPARE(to.Slave == from.Slave, block == BlockId::Slave);
    QCOMPARE(to.Encoder == untouched.Encoder, block != BlockId::Encoder);
    QCOMPARE(to.Master == untouched.Master, block != BlockId::Master);
    QCOMPARE(to.Slave == untouched.Slave, block != BlockId::Slave);

    // Differences are those of the block alone, under its own key.
    const QList<FieldDifference> changes = CompareStateBlock(block, untouched, from, true);
    QVERIFY(!changes.isEmpty());
    for (const FieldDifference &change : changes) {
        QVERIFY2(change.Key.startsWith(BlockKey(block) + QLatin1Char('.')), qPrintable(change.Key));
    }
    QVERIFY(CompareStateBlock(block, from, to, true).isEmpty());

    // A profile gets the block alone, and laying it over a state changes that block alone.
    Profile profile;
    PutStateBlock(block, from, true, profile);
    for (const BlockId other : kAllBlocks) {
        QCOMPARE(ProfileHasBlock(profile, other), other == block);
    }
    ProgramState overlaid = untouched;
    for (const BlockId other : kAllBlocks) {
        OverlayStateBlock(other, profile, overlaid);
    }
    QVERIFY(CompareStateBlock(block, from, overlaid, true).isEmpty());
    for (const BlockId other : kAllBlocks) {
        if (other != block) {
            QVERIFY(CompareStateBlock(other, untouched, overlaid, true).isEmpty());
        }
    }
}

void BlockRegistryTest::slaveComparisonFollowsTheLayout() {
    // The odometer number is written only in the odometer layout, so only there does it differ.
    ProgramState before;
    ProgramState after;
    after.Slave.Odometer = QStringLiteral("12");
    QVERIFY(CompareStateBlock(BlockId::Slave, before, after, false).isEmpty());
    const QList<FieldDifference> changes = CompareStateBlock(BlockId::Slave, before, after, true);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).Key, QStringLiteral("slave.Odometer"));

    Profile basic;
    Profile odometer;
    PutStateBlock(BlockId::Slave, after, false, basic);
    PutStateBlock(BlockId::Slave, after, true, odometer);
    QVERIFY(!basic.Slave->Holds(QStringLiteral("Odometer")));
    QVERIFY(odometer.Slave->Holds(QStringLiteral("Odometer")));
}

QTEST_APPLESS_MAIN(BlockRegistryTest)
#include "tst_blockregistry.moc"
